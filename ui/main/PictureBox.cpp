#include "ui/main/PictureBox.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

PictureBox::PictureBox(QWidget* parent) : QWidget(parent), font_(QWidget::font()) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setFontName(const QString& family) {
    font_.setFamily(family);
    font_.setFamilies({family});
}

QFont PictureBox::gridFont() const {
    // Measuring a few sizes costs more than a redraw, so the answer is kept per size.
    if (fitted_.size != size() || fitted_.base != font_ ||
        fitted_.defaultPicture != defaultPicture_)
        fitted_ = {size(), font_, defaultPicture_,
                   fittedGridFont(font_, QSizeF(size()), QSizeF(defaultPicture_), this)};
    return fitted_.font;
}

float PictureBox::TextHeight(const QString& text) const {
    Q_UNUSED(text); // every line of a font is equally high
    return float(QFontMetrics(gridFont(), this).height());
}

void PictureBox::setPlan(MonthPlan plan) {
    // Only the cells drawn differently are painted again; a key changes one or two.
    const QRegion changed = changedArea(plan_, plan);
    plan_ = std::move(plan);
    ++drawings_;
    update(changed);
}

bool PictureBox::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const DayCell* cell = cellAt(plan_, help->pos()))
            QToolTip::showText(help->globalPos(), cell->tooltip, this, cell->rect);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    paintMonth(painter, plan_, event->region());
}

void PictureBox::keyPressEvent(QKeyEvent* event) {
    emit keyDown(event->key());
    event->accept();
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    emit mouseDown(event->button(), event->position());
    event->accept();
}
