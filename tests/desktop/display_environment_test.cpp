// Qt's scale and font-resolution variables bounded before Qt reads them: usable values
// stay as they are, absurd ones give 1 (or the screen's resolution) and one warning.
#include "ui/DisplayEnvironment.h"

#include <QTest>

// Sets one display variable at a time, runs boundDisplayEnvironment and checks both the
// environment and the warnings it returns. The data rows give a value and what must be left of it,
// and the test derives from these two whether a warning is due. The environment belongs to the
// whole process, so each row clears the three variables before it sets its own.
class DisplayEnvironmentTest : public QObject {
    Q_OBJECT
private slots:
    void bounds_data();
    void bounds();
};

void DisplayEnvironmentTest::bounds_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("after");  // "<unset>": removed
    QTest::newRow("scale 2") << QByteArray("QT_SCALE_FACTOR") << QByteArray("2") << QByteArray("2");
    // A usable value is left exactly as written, with its spaces.
    QTest::newRow("scale 1.25") << QByteArray("QT_SCALE_FACTOR") << QByteArray(" 1.25 ") << QByteArray(" 1.25 ");
    QTest::newRow("scale at the bounds") << QByteArray("QT_SCALE_FACTOR") << QByteArray("8") << QByteArray("8");
    QTest::newRow("scale 0") << QByteArray("QT_SCALE_FACTOR") << QByteArray("0") << QByteArray("1");
    QTest::newRow("scale -1") << QByteArray("QT_SCALE_FACTOR") << QByteArray("-1") << QByteArray("1");
    QTest::newRow("scale 1e9") << QByteArray("QT_SCALE_FACTOR") << QByteArray("1e9") << QByteArray("1");
    // NaN compares false with every number, so a plain check for too small or too large would let
    // it through.
    QTest::newRow("scale nan") << QByteArray("QT_SCALE_FACTOR") << QByteArray("nan") << QByteArray("1");
    QTest::newRow("scale inf") << QByteArray("QT_SCALE_FACTOR") << QByteArray("inf") << QByteArray("1");
    QTest::newRow("scale words") << QByteArray("QT_SCALE_FACTOR") << QByteArray("big") << QByteArray("1");
    QTest::newRow("scale empty") << QByteArray("QT_SCALE_FACTOR") << QByteArray("") << QByteArray("1");
    QTest::newRow("screens plain") << QByteArray("QT_SCREEN_SCALE_FACTORS") << QByteArray("2;1.5")
                                   << QByteArray("2;1.5");
    // Only the bad entries become 1, and the screen names stay. Two bad entries still give one
    // warning, since warnings count variables.
    QTest::newRow("screens by name") << QByteArray("QT_SCREEN_SCALE_FACTORS")
                                     << QByteArray("HDMI-1=2;DP-1=0;VGA=1e300")
                                     << QByteArray("HDMI-1=2;DP-1=1;VGA=1");
    // The empty entry after the last semicolon is kept, not turned into a 1.
    QTest::newRow("screens one bad") << QByteArray("QT_SCREEN_SCALE_FACTORS") << QByteArray("0;2;")
                                     << QByteArray("1;2;");
    QTest::newRow("font dpi 144") << QByteArray("QT_FONT_DPI") << QByteArray("144") << QByteArray("144");
    // A bad resolution is removed rather than replaced, so that the screen's own applies.
    QTest::newRow("font dpi 0") << QByteArray("QT_FONT_DPI") << QByteArray("0") << QByteArray("<unset>");
    QTest::newRow("font dpi huge") << QByteArray("QT_FONT_DPI") << QByteArray("99999999999")
                                   << QByteArray("<unset>");
    // Digits at the front are not enough; the whole value must be a number.
    QTest::newRow("font dpi words") << QByteArray("QT_FONT_DPI") << QByteArray("96dpi") << QByteArray("<unset>");
}

void DisplayEnvironmentTest::bounds() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, after);
    // A failed check returns before the cleanup at the end, so the row before may have left its
    // variable set.
    for (const char* other : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI"})
        qunsetenv(other);
    qputenv(name.constData(), value);
    const QStringList warnings = boundDisplayEnvironment();
    // Rows whose two values are equal expect silence, the others exactly one warning that names
    // the variable.
    const bool changed = after != value;
    QCOMPARE(warnings.size(), changed ? 1 : 0);
    if (changed)
        QVERIFY2(warnings.first().contains(QString::fromLatin1(name)), qPrintable(warnings.first()));
    if (after == "<unset>")
        QVERIFY(!qEnvironmentVariableIsSet(name.constData()));
    else
        QCOMPARE(qgetenv(name.constData()), after);
    // Bounded once, it stays: a second look changes nothing.
    QVERIFY(boundDisplayEnvironment().isEmpty());
    qunsetenv(name.constData());
}

// Without a GUI application Qt does not act on these variables during the test, and no display is
// needed.
QTEST_GUILESS_MAIN(DisplayEnvironmentTest)
#include "display_environment_test.moc"
