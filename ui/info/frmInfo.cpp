#include "ui/info/frmInfo.h"

#include <QCloseEvent>
#include <QFont>
#include <QPlainTextEdit>
#include <QScreen>

#include <cmath>

namespace {
// Design client size, in 1/1440 inch.
constexpr double kClientWidthTwips = 3555;
constexpr double kClientHeightTwips = 5970;

int toPixels(double twips, double dpi) {
    return int(std::lround(twips * dpi / 1440));
}
} // namespace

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
    text1_->setFont(QFont(QStringLiteral("宋体"), 9));
    text1_->setGeometry(rect());
    setText(QStringLiteral("Text1"));
}

void frmInfo::setText(const QString& text) {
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
