#include "ui/main/AgendaActions.h"

#include "ui/info/DayInfo.h"
#include "ui/main/EventEditor.h"
#include "ui/model/AgendaBook.h"
#include "ui/model/EventForm.h"

#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTextBlock>

namespace {

// The user's documents, or the home folder where there are none; never the folder the
// program happened to be started in, whose files the dialogs could rename or delete.
QString startFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

AgendaActions::AgendaActions(AgendaBook& book, QWidget& window)
    : QObject(&window), book_(book), window_(window) {}

// A new event is an all-day one on the day until the user says otherwise.
void AgendaActions::newEvent(QDate day) {
    agenda::Event base;
    base.uid = AgendaBook::newUid();
    const int64_t number = dayNumberOf(day);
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
    if (editor_)
        editor_->reject();
}

void AgendaActions::removeEvent(const std::string& uid) {
    const agenda::Event* event = book_.find(uid);
    if (!event)
        return;
    QString question =
        QStringLiteral("删除日程“%1”？").arg(QString::fromStdString(event->details.title));
    if (event->recurrence.kind != agenda::Recurrence::Kind::None)
        question += QStringLiteral("\n这是重复日程，它的每一次都将删除。");
    if (QMessageBox::question(&window_, QStringLiteral("删除日程"), question,
                              QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes)
        return;
    QString error;
    if (!book_.remove(uid, &error))
        QMessageBox::warning(&window_, QStringLiteral("删除日程"),
                             QStringLiteral("无法删除日程：%1").arg(error));
}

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

void AgendaActions::importFile() {
    const QString path = QFileDialog::getOpenFileName(
        &window_, QStringLiteral("导入日程"), startFolder(),
        QStringLiteral("iCalendar 文件 (*.ics);;所有文件 (*)"));
    if (!path.isEmpty())
        tell(QStringLiteral("导入日程"), book_.importFile(path));
}

void AgendaActions::exportFile() {
    const QString path = QFileDialog::getSaveFileName(
        &window_, QStringLiteral("导出日程"),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
            QStringLiteral("/日程.ics"),
        QStringLiteral("iCalendar 文件 (*.ics)"));
    if (!path.isEmpty())
        tell(QStringLiteral("导出日程"), book_.exportFile(path));
}

void AgendaActions::reportUnreadable() {
    const QString message = book_.unreadableMessage();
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
                                 const std::vector<AgendaLine>& lines) {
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
    }
    menu->popup(text.viewport()->mapToGlobal(position));
}
