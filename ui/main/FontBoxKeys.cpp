#include "ui/main/FontBoxKeys.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>

ClosedBoxKey closedBoxKey(int qtKey, Qt::KeyboardModifiers modifiers, bool typesText) {
    // Alt and Ctrl keys are the menus' and shortcuts', and Alt+Down opens the list.
    if (modifiers & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))
        return ClosedBoxKey::Pass;
    switch (qtKey) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return ClosedBoxKey::Open;
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return ClosedBoxKey::Nothing;
    case Qt::Key_Space:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        return ClosedBoxKey::Pass;
    default:
        // A typed letter would pick the next name that starts with it.
        return typesText ? ClosedBoxKey::Nothing : ClosedBoxKey::Pass;
    }
}

void guardFontChooserKeys(QComboBox* box) {
    box->installEventFilter(new FontBoxKeys(box));
}

FontBoxKeys::FontBoxKeys(QComboBox* box) : QObject(box), box_(box) {}

bool FontBoxKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != box_)
        return false;
    switch (event->type()) {
    case QEvent::Wheel:
        // A turn of the wheel while passing over the box is no choice either.
        return true;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const ClosedBoxKey rule = closedBoxKey(
            key->key(), key->modifiers(), !key->text().isEmpty() && key->text().at(0).isPrint());
        if (rule == ClosedBoxKey::Pass)
            return false;
        // Taken before the window's shortcuts (Home is the today key elsewhere): a key in
        // the focused box belongs to the box.
        event->accept();
        if (event->type() == QEvent::KeyPress && rule == ClosedBoxKey::Open)
            box_->showPopup();
        return event->type() == QEvent::KeyPress;
    }
    default:
        return false;
    }
}
