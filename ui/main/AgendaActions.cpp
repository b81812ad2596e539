#include "ui/main/AgendaActions.h"

#include "ui/info/DayInfo.h"
#include "ui/main/DialogFit.h"
#include "ui/main/EventEditor.h"
#include "ui/main/PictureBox.h"
#include "ui/model/AgendaBook.h"
#include "ui/model/EventForm.h"
#include "ui/model/MonthModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTextBlock>

#include <algorithm>
#include <set>
#include <functional>

namespace {

// The user's documents, or the home folder where there are none; never the folder the
// program happened to be started in, whose files the dialogs could rename or delete.
QString startFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

// An event's line as a menu item's text: without the day information's "日程：", and
// with its "&" shown rather than taken as an access key.
QString eventItemText(const AgendaLine& line) {
    QString text = line.text;
    if (text.startsWith(QStringLiteral("日程：")))
        text.remove(0, 3);
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Turns Shift+F10 and the Menu key into the widget's context menu, as desktops expect of
// every control; the Menu key's own context-menu request then finds the menu open and
// goes to it, so the menu opens once.
class ContextMenuKeys final : public QObject {
public:
    ContextMenuKeys(QWidget& widget, std::function<void(const QPoint&, bool)> open,
                    std::function<QPoint()> keyboardPlace)
        : QObject(&widget), open_(std::move(open)), keyboardPlace_(std::move(keyboardPlace)) {
        widget.installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
            const bool menuKey = key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier;
            const bool shiftF10 = key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier;
            if (!menuKey && !shiftF10)
                return false;
            if (!QApplication::activePopupWidget())
                open_(keyboardPlace_(), true);
            return true;
        }
        if (event->type() == QEvent::ContextMenu) {
            const auto* request = static_cast<QContextMenuEvent*>(event);
            if (QApplication::activePopupWidget())
                return true;
            if (request->reason() == QContextMenuEvent::Mouse)
                open_(request->pos(), false);
            else
                open_(keyboardPlace_(), true);
            return true;
        }
        return false;
    }

private:
    std::function<void(const QPoint&, bool)> open_;
    std::function<QPoint()> keyboardPlace_;
};

} // namespace

// The window becomes the parent and deletes this object with itself. The book is held by reference
// and has to outlive it.
AgendaActions::AgendaActions(AgendaBook& book, QWidget& window)
    : QObject(&window), book_(book), window_(window) {}

// A new event is an all-day one on the day until the user says otherwise.
void AgendaActions::newEvent(QDate day) {
    agenda::Event base;
    base.uid = AgendaBook::newUid();
    const int64_t number = dayNumberOf(day);
    // The end is exclusive: day number 100 gives a start of {100, 0} and an end of {101, 0}, one
    // whole day.
    base.details.start = {number, 0};
    base.details.end = {number + 1, 0};
    openEditor(base, true);
}

void AgendaActions::editEvent(const std::string& uid) {
    if (const agenda::Event* event = book_.find(uid))
        openEditor(*event, false);
}

// One editor at a time: asked again, the open one comes to the front.
void AgendaActions::openEditor(const agenda::Event& base, bool isNew) {
    if (editor_) {
        editor_->raise();
        editor_->activateWindow();
        return;
    }
    const bool recurring = !isNew && base.recurrence.kind != agenda::Recurrence::Kind::None;
    editor_ = new EventEditor(EventForm::fieldsOf(base), isNew, recurring, &window_);
    editor_->setAttribute(Qt::WA_DeleteOnClose);
    // A save that fails leaves the editor open with what was typed, saying why.
    editor_->setSaver([this, base](const EventForm::Fields& fields) {
        QString error;
        return book_.save(EventForm::eventOf(fields, base), &error) ? QString() : error;
    });
    editor_->show();
}

void AgendaActions::closeDialogs() {
    // Rejecting means nothing is saved, as saving hangs on the accepted signal.
    if (editor_)
        editor_->reject();
}

void AgendaActions::removeEvent(const std::string& uid) {
    const agenda::Event* event = book_.find(uid);
    if (!event)
        return;
    // The question is asked over the window the user is in, and the keys go back where
    // they were afterwards: a reader of the day information stays in it.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    QWidget* over = focus ? focus->window() : &window_;
    const auto giveFocusBack = qScopeGuard([focus] {
        if (!focus)
            return;
        focus->window()->activateWindow();
        focus->setFocus(Qt::OtherFocusReason);
    });
    QString question =
        QStringLiteral("删除日程“%1”？").arg(QString::fromStdString(event->details.title));
    if (event->recurrence.kind != agenda::Recurrence::Kind::None)
        question += QStringLiteral("\n这是重复日程，它的每一次都将删除。");
    if (QMessageBox::question(over, QStringLiteral("删除日程"), question,
                              QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes)
        return;
    QString error;
    if (!book_.remove(uid, &error))
        QMessageBox::warning(&window_, QStringLiteral("删除日程"),
                             QStringLiteral("无法删除日程：%1").arg(error));
}

// Shows the summary, if there is one, and then each problem on its own line. The status alone
// picks the kind of box, so a transfer with status 0 is shown as information even if it lists
// problems.
void AgendaActions::tell(const QString& title, const TransferReport& report) {
    QStringList lines;
    if (!report.summary.isEmpty())
        lines << report.summary;
    lines << report.problems;
    const QString text = lines.join(u'\n');
    if (report.status == 0)
        QMessageBox::information(&window_, title, text);
    else
        QMessageBox::warning(&window_, title, text);
}

// The file dialog of an import or an export, sized to the screen: Qt's own dialog asks
// for more than a small or scaled screen holds. A desktop's native dialog (through its
// portal) sizes itself.
QString AgendaActions::askFile(QFileDialog::AcceptMode mode, const QString& title,
                               const QString& start, const QString& filter) {
    QFileDialog dialog(&window_, title, start, filter);
    dialog.setObjectName(mode == QFileDialog::AcceptOpen ? QStringLiteral("importFile")
                                                         : QStringLiteral("exportFile"));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    fitDialogToScreen(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void AgendaActions::importFile() {
    const QString path = askFile(QFileDialog::AcceptOpen, QStringLiteral("导入日程"), startFolder(),
                                 QStringLiteral("iCalendar 文件 (*.ics);;所有文件 (*)"));
    if (!path.isEmpty())
        tell(QStringLiteral("导入日程"), book_.importFile(path));
}

void AgendaActions::exportFile() {
    const QString path =
        askFile(QFileDialog::AcceptSave, QStringLiteral("导出日程"),
                QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                    QStringLiteral("/日程.ics"),
                QStringLiteral("iCalendar 文件 (*.ics)"));
    if (!path.isEmpty())
        tell(QStringLiteral("导出日程"), book_.exportFile(path));
}

void AgendaActions::reportUnreadable() {
    const QString message = book_.unreadableMessage();
    // The same trouble is told once, however often this is called. An empty message is remembered
    // too, so trouble that goes away and comes back is told again: "A", "A", "", "A" opens two
    // boxes.
    if (message == reported_)
        return;
    reported_ = message;
    if (message.isEmpty())
        return;
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("日程"), message,
                                QMessageBox::Ok, &window_);
    box->setObjectName(QStringLiteral("agendaUnreadable"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void AgendaActions::showInfoMenu(QPlainTextEdit& text, const QPoint& position,
                                 const std::vector<AgendaLine>& lines, bool fromKeys) {
    QMenu* menu = text.createStandardContextMenu(position);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const int index = text.cursorForPosition(position).blockNumber() - kFirstAgendaLine;
    if (index >= 0 && size_t(index) < lines.size()) {
        const std::string uid = lines[size_t(index)].uid;
        QAction* first = menu->actions().value(0);
        auto* edit = new QAction(QStringLiteral("编辑日程(&E)…"), menu);
        auto* remove = new QAction(QStringLiteral("删除日程(&D)…"), menu);
        connect(edit, &QAction::triggered, this, [this, uid] { editEvent(uid); });
        connect(remove, &QAction::triggered, this, [this, uid] { removeEvent(uid); });
        menu->insertAction(first, edit);
        menu->insertAction(first, remove);
        menu->insertSeparator(first);
    } else if (fromKeys && !dayLines_.empty()) {
        // From the keys elsewhere in the text, where the caret usually is: the day's events.
        QMenu day;
        addEventItems(day);
        QAction* first = menu->actions().value(0);
        for (QAction* action : day.actions()) {
            if (QMenu* events = action->menu())
                events->setParent(menu, events->windowFlags());
            action->setParent(menu);
            menu->insertAction(first, action);
        }
        menu->insertSeparator(first);
    }
    menu->popup(text.viewport()->mapToGlobal(position));
}

void AgendaActions::setDay(QDate day, const std::vector<AgendaLine>& lines) {
    const auto same = [](const AgendaLine& a, const AgendaLine& b) {
        return a.uid == b.uid && a.text == b.text;
    };
    // Every key redraws the day: the items are made again only when its events differ.
    const bool changed =
        !std::equal(lines.begin(), lines.end(), dayLines_.begin(), dayLines_.end(), same);
    day_ = day;
    if (!changed)
        return;
    dayLines_ = lines;
    updateDayItems();
}

void AgendaActions::addEventItems(QMenu& menu) {
    // One item per event, however often it comes that day (a rule every minute gives 1,440
    // lines), and a bounded menu.
    constexpr std::size_t kMostEvents = 30;
    std::vector<const AgendaLine*> events;
    std::set<std::string> seen;
    std::size_t more = 0;
    for (const AgendaLine& line : dayLines_) {
        if (!seen.insert(line.uid).second)
            continue;
        if (events.size() < kMostEvents)
            events.push_back(&line);
        else
            ++more;
    }
    const auto add = [this, &menu, &events, more](const QString& verb, const QString& key, auto act) {
        if (events.size() == 1) {
            const std::string uid = events.front()->uid;
            QAction* item = menu.addAction(
                QStringLiteral("%1“%2”(&%3)…").arg(verb, eventItemText(*events.front()), key));
            connect(item, &QAction::triggered, this, [this, uid, act] { (this->*act)(uid); });
            return;
        }
        QMenu* submenu = menu.addMenu(QStringLiteral("%1(&%2)").arg(verb, key));
        int number = 0;
        for (const AgendaLine* line : events) {
            ++number;
            // Numbered, so each can be picked with one key.
            const QString access = number < 10 ? QStringLiteral("&%1 ").arg(number) : QString();
            QAction* item = submenu->addAction(access + eventItemText(*line) + QStringLiteral("…"));
            connect(item, &QAction::triggered, this,
                    [this, uid = line->uid, act] { (this->*act)(uid); });
        }
        if (more > 0)
            submenu->addAction(QStringLiteral("还有 %1 个日程，见日程信息").arg(more))->setEnabled(false);
    };
    if (events.empty())
        return;
    add(QStringLiteral("编辑日程"), QStringLiteral("E"), &AgendaActions::editEvent);
    add(QStringLiteral("删除日程"), QStringLiteral("D"), &AgendaActions::removeEvent);
}

void AgendaActions::addDayItems(QMenu& agendaMenu, QAction* before) {
    editItem_ = new QAction(&agendaMenu);
    editItem_->setObjectName(QStringLiteral("mnuAgendaEdit"));
    removeItem_ = new QAction(&agendaMenu);
    removeItem_->setObjectName(QStringLiteral("mnuAgendaDelete"));
    agendaMenu.insertAction(before, editItem_);
    agendaMenu.insertAction(before, removeItem_);
    updateDayItems();
}

// The two items of the menu 日程 follow the selected day: made again from its events.
void AgendaActions::updateDayItems() {
    if (!editItem_ || !removeItem_)
        return;
    QMenu made;
    if (!dayLines_.empty())
        addEventItems(made);
    const QList<QAction*> madeItems = made.actions();
    const struct {
        QAction* item;
        const char16_t* text;
        void (AgendaActions::*act)(const std::string&);
    } items[] = {{editItem_, u"编辑日程(&E)…", &AgendaActions::editEvent},
                 {removeItem_, u"删除日程(&D)…", &AgendaActions::removeEvent}};
    for (size_t i = 0; i < std::size(items); ++i) {
        QAction* item = items[i].item;
        // The previous day's submenu and connection go.
        if (QMenu* old = item->menu()) {
            item->setMenu(static_cast<QMenu*>(nullptr));
            old->deleteLater();
        }
        item->disconnect(this);
        item->setEnabled(!dayLines_.empty());
        // One event (however many of its lines the day has): an item; several: a submenu.
        if (madeItems.isEmpty() || !madeItems.at(qsizetype(i))->menu()) {
            item->setText(madeItems.isEmpty() ? QString::fromUtf16(items[i].text)
                                              : madeItems.at(qsizetype(i))->text());
            if (!dayLines_.empty())
                connect(
                    item, &QAction::triggered, this,
                    [this, uid = dayLines_.front().uid, act = items[i].act] { (this->*act)(uid); });
            continue;
        }
        QMenu* events = madeItems.at(qsizetype(i))->menu();
        events->setParent(qobject_cast<QWidget*>(item->parent()), events->windowFlags());
        item->setText(events->title());
        item->setMenu(events);
    }
}

void AgendaActions::showDayMenu(QWidget& widget, const QPoint& position) {
    auto* menu = new QMenu(&widget);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QDate day = day_;
    QAction* create = menu->addAction(QStringLiteral("新建日程(&N)…"));
    connect(create, &QAction::triggered, this, [this, day] { newEvent(day); });
    if (!dayLines_.empty()) {
        menu->addSeparator();
        addEventItems(*menu);
    }
    menu->popup(widget.mapToGlobal(position));
}

void AgendaActions::offerDayMenus(PictureBox& grid, QPlainTextEdit& text) {
    new ContextMenuKeys(
        grid, [this, &grid](const QPoint& at, bool) { showDayMenu(grid, at); },
        [&grid] {
            const auto& cells = grid.plan().cells;
            const int index = grid.model().selectedDay() - 1;
            return index >= 0 && index < cells.size() ? cells.at(index).rect.center() : QPoint();
        });
    // The mouse's requests go to the text's viewport and its own menu (showInfoMenu from
    // the owner); only the keys' requests reach the text itself.
    new ContextMenuKeys(
        text,
        [this, &text](const QPoint& at, bool fromKeys) {
            showInfoMenu(text, at, dayLines_, fromKeys);
        },
        [&text] { return text.cursorRect().center(); });
}
