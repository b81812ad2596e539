// The main window's pictures at the screen's scale factor (run at 1 and at 2): each label
// shows the drawing made for that factor, NAME.png or NAME@2x.png, not a scaled copy.
#include "ui/main/frmMain.h"

#include <QLabel>
#include <QTest>

class PicturesTest : public QObject {
    Q_OBJECT
private slots:
    void picturesMatchTheScaleFactor();
};

void PicturesTest::picturesMatchTheScaleFactor() {
    frmMain window;
    const qreal ratio = window.devicePixelRatioF();
    QVERIFY(ratio == 1.0 || ratio == 2.0);
    const QString suffix = ratio == 2.0 ? QStringLiteral("@2x") : QString();

    QList<std::pair<QLabel*, QString>> shown;
    shown.append({window.findChild<QLabel*>(QStringLiteral("Image1")), QStringLiteral("emblem")});
    static const char* const toolbar[] = {"up", "left", "right", "down", "today"};
    for (QLabel* image : window.findChildren<QLabel*>(QStringLiteral("Image2")))
        shown.append({image, QLatin1StringView(toolbar[image->property("index").toInt()])});
    QCOMPARE(shown.size(), 6);

    for (const auto& [label, name] : shown) {
        QVERIFY(label);
        const QPixmap pixmap = label->pixmap();
        QCOMPARE(pixmap.devicePixelRatio(), ratio);
        QCOMPARE(pixmap.size(), label->size() * ratio);
        // Compared premultiplied, as a pixmap keeps them, so soft edges compare exactly.
        const QImage drawn(QStringLiteral(":/pictures/%1%2.png").arg(name, suffix));
        QVERIFY2(!drawn.isNull(), qPrintable(name + suffix));
        QVERIFY2(pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
                     drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 qPrintable(name + suffix));
    }
}

QTEST_MAIN(PicturesTest)
#include "pictures_test.moc"
