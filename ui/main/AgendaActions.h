// What the user does with the agenda from the windows: a new event (menu, Ctrl+N, a
// double click on a day), editing and deleting one from the day information's lines,
// importing and exporting files, and hearing of the files that could not be read. The
// dialogs are opened here; the events themselves change only through the AgendaBook.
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

    // The context menu of the day information's text at `position`: on one of the day's
    // event lines (`lines`, from kFirstAgendaLine) editing and deleting it come first.
    void showInfoMenu(QPlainTextEdit& text, const QPoint& position,
                      const std::vector<AgendaLine>& lines);

    EventEditor* editor() const { return editor_; }
    // The editor closed unsaved, as the program ends.
    void closeDialogs();

private:
    void openEditor(const agenda::Event& base, bool isNew);
    void tell(const QString& title, const TransferReport& report);
    QString askFile(QFileDialog::AcceptMode mode, const QString& title, const QString& start,
                    const QString& filter);

    AgendaBook& book_;
    QWidget& window_;
    QPointer<EventEditor> editor_;
    QString reported_;
};
