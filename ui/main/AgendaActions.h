// What the user does with the agenda from the windows: a new event (menu, Ctrl+N, a
// double click on a day), editing and deleting one from the day information's lines, from
// the menu 日程 and from the day's context menu on the grid (also by Shift+F10 and the Menu
// key), importing and exporting files, and hearing of the files that could not be read.
// The dialogs are opened here; the events themselves change only through the AgendaBook.
#pragma once

#include "agenda/store/Transfer.h"
#include "ui/main/EventEditor.h"
#include "ui/model/AgendaText.h"

#include <QDate>
#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <QString>

#include <string>
#include <vector>

class AgendaBook;
class PictureBox;
class QAction;
class QMenu;
class QPlainTextEdit;
class QPoint;
class QWidget;

class AgendaActions : public QObject {
    Q_OBJECT
public:
    // Dialogs open over `window`; both outlive this.
    AgendaActions(AgendaBook& book, QWidget& window);

    void newEvent(QDate day);
    void editEvent(const std::string& uid);
    // Asks first; the whole event goes, every occurrence of it.
    void removeEvent(const std::string& uid);
    void importFile();
    void exportFile();
    // Tells of the store's unreadable files, once for each different list.
    void reportUnreadable();

    // The context menu of the day information's text at `position` (in its viewport): on
    // one of the day's event lines (`lines`, from kFirstAgendaLine) editing and deleting it
    // come first; opened from the keys elsewhere, the day's events to edit or delete.
    void showInfoMenu(QPlainTextEdit& text, const QPoint& position,
                      const std::vector<AgendaLine>& lines, bool fromKeys = false);

    // The selected day and its events, as the day information lists them: what 日程 →
    // 编辑日程…/删除日程… and the day's context menus offer.
    void setDay(QDate day, const std::vector<AgendaLine>& lines);
    // Adds 编辑日程…/删除日程… to the menu 日程, before `before`. With one event they act on
    // it; with several each is a submenu of the events; with none they are disabled.
    void addDayItems(QMenu& agendaMenu, QAction* before);
    // The day's context menu over `widget` at `position` (in its coordinates): 新建日程…
    // and the day's events to edit or delete.
    void showDayMenu(QWidget& widget, const QPoint& position);
    // The day's menus from Shift+F10 and the Menu key: on the grid over the selected day's
    // cell (a right click there opens it at the pointer), on the day text at its caret.
    void offerDayMenus(PictureBox& grid, QPlainTextEdit& text);

    EventEditor* editor() const { return editor_; }
    // The editor closed unsaved, as the program ends.
    void closeDialogs();

private:
    void openEditor(const agenda::Event& base, bool isNew);
    void tell(const QString& title, const TransferReport& report);
    QString askFile(QFileDialog::AcceptMode mode, const QString& title, const QString& start,
                    const QString& filter);
    // Edit and delete items for the day's events into `menu`: an item each for one
    // event, a submenu of the events each for several, nothing for none.
    void addEventItems(QMenu& menu);
    void updateDayItems();

    AgendaBook& book_;
    QWidget& window_;
    QPointer<EventEditor> editor_;
    QString reported_;
    QDate day_;
    std::vector<AgendaLine> dayLines_;
    QPointer<QAction> editItem_;   // 日程 → 编辑日程…
    QPointer<QAction> removeItem_; // 日程 → 删除日程…
};
