#include "ui/main/PictureBox.h"

#include "ui/main/AccessibleControls.h"
#include "ui/main/DateMoves.h"
#include "ui/main/MonthPainter.h"
#include "ui/model/MonthModel.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <utility>

PictureBox::PictureBox(const MonthModel& model, QWidget* parent)
    : QWidget(parent), model_(model), font_(QWidget::font()) {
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

void PictureBox::redraw() {
    MonthPlan plan = planMonth(model_, QSizeF(size()), gridFont(), this, &layouts_);
    // Only the cells drawn differently are painted again; a key changes one or two.
    const QRegion changed = changedArea(plan_, plan);
    plan_ = std::move(plan);
    ++drawings_;
    update(changed);
    // Every change of the selection ends in a redraw: this is where it is told.
    if (model_.selectedDate() != announced_)
        announceGridSelection(*this, model_, std::exchange(announced_, model_.selectedDate()));
}

bool PictureBox::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const DayCell* cell = cellAt(plan_, help->pos()))
            QToolTip::showText(help->globalPos(), model_.dayFacts(cell->day).tooltip(), this,
                               cell->rect);
        else
            QToolTip::hideText();
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // The grid's own keys stay the grid's, though the menu shows Page Up and Page Down
        // as its month moves' shortcuts; with a modifier they are the menu's.
        auto* key = static_cast<QKeyEvent*>(event);
        if (gridKeyFromQt(key->key()) != GridKey::Other &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The palette picks the colour set; a new palette repaints the whole widget.
    paintMonth(painter, plan_, event->region(), gridColoursFor(palette()));
    if (!std::exchange(painted_, true))
        emit firstPainted();
}

void PictureBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    redraw();
}

void PictureBox::keyPressEvent(QKeyEvent* event) {
    emit keyDown(event->key());
    event->accept();
}

void PictureBox::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Once the grid as a whole has been told to have the focus, which comes after this
    // event: the last focus a screen reader hears is the selected day's.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (hasFocus())
                announceGridFocus(*this, model_);
        },
        Qt::QueuedConnection);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    emit mouseDown(event->button(), event->position());
    event->accept();
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press still selects, as a press does; then the double click is told.
    mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doubleClicked(event->position());
}

void PictureBox::wheelEvent(QWheelEvent* event) {
    if (const int months = wheel_.take(event->angleDelta().y()))
        emit wheelMonths(months);
    event->accept();
}
