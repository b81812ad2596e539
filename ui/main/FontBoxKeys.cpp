#include "ui/main/FontBoxKeys.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>

ClosedBoxKey closedBoxKey(int qtKey, Qt::KeyboardModifiers modifiers, bool typesText) {
    // Alt keys are the menus' access keys, and Alt+Down opens the list. With Ctrl the
    // box still takes Home, End and the arrows as a choice, so they are ruled alike.
    if (modifiers & Qt::AltModifier)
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

namespace {

class FontBoxKeys final : public QObject {
public:
    explicit FontBoxKeys(QComboBox* box) : QObject(box), box_(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* box_;
};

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
        if (event->type() == QEvent::ShortcutOverride) {
            // A plain key is taken before the window's shortcuts (Home is the today key
            // elsewhere): in the focused box it belongs to the box. A chord with Ctrl stays
            // the window's (Ctrl+Page Up moves the year).
            if (!(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
                event->accept();
            return false;
        }
        if (rule == ClosedBoxKey::Open)
            box_->showPopup();
        return true;
    }
    default:
        return false;
    }
}

} // namespace

void guardFontChooserKeys(QComboBox* box) {
    box->installEventFilter(new FontBoxKeys(box));
}
