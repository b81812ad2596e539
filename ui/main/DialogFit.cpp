#include "ui/main/DialogFit.h"

#include "ui/main/WindowLayout.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// The frame the window manager gives the parent's window; a dialog gets the same one.
// Before any window is shown, a title bar's worth of guess.
QMargins frameOf(const QWidget* parent) {
    if (parent && parent->window()->isVisible()) {
        const QWidget* window = parent->window();
        const QRect outer = window->frameGeometry(), inner = window->geometry();
        return {inner.left() - outer.left(), inner.top() - outer.top(),
                outer.right() - inner.right(), outer.bottom() - inner.bottom()};
    }
    return {4, 32, 4, 8};
}

} // namespace

void fitDialogToScreen(QWidget& dialog, QSize wanted) {
    const QWidget* parent = dialog.parentWidget();
    QScreen* screen = parent ? parent->window()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize available = screen->availableGeometry().size();
    const QMargins frame = frameOf(parent);
    const QSize room = dialogSizeOnScreen(available, {}, available, frame);
    dialog.setMinimumSize(dialog.minimumSizeHint().boundedTo(room));
    dialog.resize(dialogSizeOnScreen(wanted.isValid() ? wanted : dialog.sizeHint(),
                                     dialog.minimumSize(), available, frame));
}
