#include "ui/info/frmInfo.h"

#include <QCloseEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>

#include <cmath>

namespace {
// Design client size, in 1/1440 inch.
constexpr double kClientWidthTwips = 3555;
constexpr double kClientHeightTwips = 5970;

int toPixels(double twips, double dpi) {
    return int(std::lround(twips * dpi / 1440));
}

constexpr qreal kInfoPointSize = 9;
constexpr qreal kSmallestPointSize = 6;
} // namespace

QStringList halfWidthChineseFaces() {
    // Chinese faces whose Latin, "=" included, is half the width of a Chinese character.
    return {QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Sans Mono CJK SC"),
            QStringLiteral("WenQuanYi Zen Hei Mono"), QStringLiteral("WenQuanYi Micro Hei Mono")};
}

QFont fittingFont(const QString& line, int width, const QStringList& fallbacks) {
    const auto fits = [&line, width](const QFont& font) {
        return QFontMetrics(font).horizontalAdvance(line) <= width;
    };
    QFont songti(QStringLiteral("宋体"));
    songti.setPointSizeF(kInfoPointSize);
    if (fits(songti))
        return songti;
    for (const QString& family : fallbacks) {
        if (!QFontDatabase::hasFamily(family))
            continue; // Qt would quietly take another face
        QFont font(family);
        font.setPointSizeF(kInfoPointSize);
        if (fits(font))
            return font;
    }
    while (!fits(songti) && songti.pointSizeF() - 0.5 >= kSmallestPointSize)
        songti.setPointSizeF(songti.pointSizeF() - 0.5);
    return songti;
}

frmInfo::frmInfo(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      text1_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("frmInfo"));
    setWindowTitle(QStringLiteral("日程信息"));
    // Docking shows it again and again; it must not take the focus from the grid.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(toPixels(kClientWidthTwips, logicalDpiX()),
                 toPixels(kClientHeightTwips, logicalDpiY()));

    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setReadOnly(true);
    text1_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text1_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text1_->setGeometry(rect());
    // The day text's "=" rules are 35 characters long and must each stay on one line.
    text1_->ensurePolished();
    const int lineWidth = width() - 2 * text1_->frameWidth() -
                          style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, text1_) -
                          2 * int(std::ceil(text1_->document()->documentMargin()));
    text1_->setFont(fittingFont(QString(35, QLatin1Char('=')), lineWidth, halfWidthChineseFaces()));
    setText(QStringLiteral("Text1"));
}

void frmInfo::setText(const QString& text) {
    // The same day's text again (a key that moves nothing) costs no new layout.
    if (text == text_)
        return;
    text_ = text;
    QString shown = text;
    // The box breaks lines at LF; a CR left in would show as a stray mark.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text1_->setPlainText(shown);
}

void frmInfo::unload() {
    unloading_ = true;
    close();
}

void frmInfo::closeEvent(QCloseEvent* event) {
    // Requests from the window system (Alt+F4, the window manager's close) come from
    // the user; only the program's own unload closes the window.
    if (unloading_)
        event->accept();
    else
        event->ignore();
}

void frmInfo::resizeEvent(QResizeEvent* event) {
    text1_->setGeometry(rect());
    QWidget::resizeEvent(event);
}
