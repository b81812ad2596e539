// The agenda in the windows, driven as a user drives them on the offscreen platform: a
// new event from Ctrl+N and from a double click, the editor's lunar lists, the day's lines
// in the day information and their context menu, the corner mark and its colour, and the
// unreadable files named once.
#include "ui/info/DayInfo.h"
#include "ui/info/frmInfo.h"
#include "ui/main/AgendaActions.h"
#include "ui/main/EventEditor.h"
#include "ui/main/MonthPainter.h"
#include "ui/main/MonthPlan.h"
#include "ui/main/PictureBox.h"
#include "ui/main/frmMain.h"
#include "ui/model/AgendaBook.h"
#include "ui/model/Clock.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// The window on a fixed today (2024-09-10, 八月初八) over an agenda folder of the test's.
struct Shown {
    // Members are destroyed in reverse order, so the window goes first and the temporary folder is
    // removed only after nothing uses it. Keep home declared above window.
    QTemporaryDir home;
    std::unique_ptr<frmMain> window;

    // The agenda path is only named here, not created. Load() returns before the agenda is read,
    // which is why tests wait for revision() > 0 before they save events or press keys.
    explicit Shown(QDate today = QDate(2024, 9, 10)) {
        frmMain::Services services;
        services.clock = std::make_shared<FixedClock>(today);
        services.agendaDirectory = home.path() + QStringLiteral("/agenda");
        window = std::make_unique<frmMain>(services);
        window->Load();
    }
    AgendaBook& book() const { return *window->agenda(); }
    // Null while no editor is open, so tests ask again after each opening or closing instead of
    // keeping an old pointer, which is no longer valid once the editor is gone.
    EventEditor* editor() const { return window->agendaActions()->editor(); }
    // Days count from 1 and the list from 0, so day 17 is cells.at(16). The day belongs to the
    // month the grid shows now, so after showDate(2025, 10, 1) the same call means October.
    const DayCell& cell(int day) const { return window->grid()->plan().cells.at(day - 1); }
};

// The cell's rectangle is in the grid's own coordinates, so the point can go straight into mouse
// events sent to the grid. Screen positions still need mapToGlobal.
QPoint centreOf(const DayCell& cell) {
    return cell.rect.center();
}

// Searches the whole tree below parent. A missing child ends the test program at once: the QVERIFY
// macros return without a value and so can't be used in a function that returns a pointer, and a
// null result would crash later with no name to go by.
template <typename T> T* child(QWidget* parent, const char* name) {
    T* found = parent->findChild<T*>(QLatin1StringView(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

// Answers the next message box that opens with `button`, and keeps its text.
void answerNextBox(QMessageBox::StandardButton button, QString* text = nullptr) {
    // The zero timer fires when an event loop next runs, which for a blocking box is the box's own
    // loop. So this must be called before the action that opens the box, and the string behind
    // text must still exist when the timer fires.
    QTimer::singleShot(0, [button, text] {
        // The list also holds hidden windows, so a box that was closed but not yet deleted is
        // passed over by the visibility check.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                // The text is copied before the click, because the box may be gone afterwards.
                if (text)
                    *text = box->text();
                box->button(button)->click();
                // Leaving at once matters twice: the click can change the set of windows being
                // walked, and falling out of the loop would reach the fatal message.
                return;
            }
        qFatal("no message box");
    });
}

// The menu popped up last, or null when none is open.
QMenu* openMenu() {
    // The cast also gives null when the popup on top is something other than a menu, such as a
    // combo box's list.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Access key marks stay in the texts, so expected strings are written with them, as in 编辑日程(&E)….
// Separators are left out, so a position in this list can differ from the one in menu.actions().
QStringList textsOf(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

// An event on 2024-09-10 from `minute` of the day for an hour.
agenda::Event eventAt(const char* uid, const char* title, int minute) {
    // Both ends lie on the same day and nothing carries over midnight, so minute must leave room
    // for the hour. 9 * 60 = 540 gives an end of 600, shown as 09:00–10:00.
    agenda::Event event;
    event.uid = uid;
    event.details.title = title;
    event.details.allDay = false;
    event.details.start = {dayNumberOf(QDate(2024, 9, 10)), minute};
    event.details.end = {event.details.start.day, minute + 60};
    return event;
}

// A loop, because a submenu lies on top of the menu that opened it and each pass closes only the
// topmost one.
void closeMenus() {
    while (QMenu* menu = openMenu())
        menu->close();
}

} // namespace

// Each test builds its own windows or editors, and those that use an agenda folder get a fresh
// temporary one, so no events pass from one test to the next. QTRY_ checks are for results that
// need the event loop, such as an editor opening or going away; plain checks are for what must
// hold as soon as the call returns. A slot ending in _data supplies the rows for the test of the
// same name.
class AgendaWindowsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test, so the windows built later don't take their
    // default locale from the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }

    void ctrlNTypesALunarYearlyEventIn() {
        Shown shown;
        QTRY_VERIFY(shown.book().revision() > 0); // read after the first paint
        QTest::keyClick(shown.window->grid(), Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(shown.editor());
        EventEditor* editor = shown.editor();
        // No day was chosen, so the new event falls on the selected day, which is still the fixed
        // clock's today.
        QCOMPARE(child<QDateEdit>(editor, "eventDate")->date(), QDate(2024, 9, 10));
        // Without a title it stays open and says why.
        editor->accept();
        // The refused accept() must leave the same editor in place, since the pointer taken above
        // is used for the rest of the input.
        QVERIFY(shown.editor());
        QCOMPARE(child<QLabel>(editor, "eventProblem")->text(), QStringLiteral("请填写标题。"));
        child<QLineEdit>(editor, "eventTitle")->setText(QStringLiteral("妈妈生日"));
        // 农历每年 shows the lunar date the rule follows: 2024 八月初八
        auto* repeat = child<QComboBox>(editor, "eventRepeat");
        // Chosen by text, so the test doesn't depend on the order of the rules. A text that isn't
        // in the list gives -1, which would clear the choice and make the next check fail.
        repeat->setCurrentIndex(repeat->findText(QStringLiteral("农历每年")));
        QCOMPARE(child<QComboBox>(editor, "eventCalendar")->currentText(), QStringLiteral("农历"));
        auto* month = child<QComboBox>(editor, "eventLunarMonth");
        auto* day = child<QComboBox>(editor, "eventLunarDay");
        QCOMPARE(month->currentText(), QStringLiteral("八月"));
        QCOMPARE(day->currentText(), QStringLiteral("初八"));
        // The item's data carries the Skip value as an int. Backward is what the editor proposes
        // with this rule before the user touches the list.
        QCOMPARE(child<QComboBox>(editor, "eventSkip")->currentData().toInt(),
                 int(lunar_calendar::Skip::Backward));
        // Going from 初八 to 十五 moves the date 7 days on, from 10 to 17 September 2024. The stored
        // start is checked against that day below.
        day->setCurrentIndex(day->findText(QStringLiteral("十五")));
        // The note belongs to the editing of an event that already repeats. A new one has none,
        // even with a repeat rule chosen.
        QVERIFY(!editor->findChild<QLabel*>(QStringLiteral("eventSeriesNote")));
        // Saving goes through the real button here, not through accept(). From this line on the
        // editor pointer must not be used, as the editor goes away.
        child<QDialogButtonBox>(editor, "")->button(QDialogButtonBox::Save)->click();
        QTRY_VERIFY(!shown.editor());

        QCOMPARE(shown.book().events().size(), size_t(1));
        const agenda::Event& event = shown.book().events().front();
        QCOMPARE(event.recurrence.kind, agenda::Recurrence::Kind::LunarYearly);
        // The start is stored as a plain day number of the Gregorian date, although the day was
        // picked from the lunar lists.
        QCOMPARE(event.details.start.day, dayNumberOf(QDate(2024, 9, 17)));
        // The grid marks 中秋 at once, and the next year's too.
        QVERIFY(!shown.cell(17).agendaMark.isEmpty());
        // The 10th was the day first offered. No mark there shows that the event was saved on the
        // day picked later.
        QVERIFY(shown.cell(10).agendaMark.isEmpty());
        shown.window->showDate(2024, 9, 17);
        QVERIFY(
            shown.window->info()->text().contains(QStringLiteral("\r\n日程：全天 妈妈生日\r\n")));
        // The lunar date wanders in the Gregorian calendar: 八月十五 is 17 September in 2024 but 6
        // October in 2025, so the grid has to show October before day 6 is looked at.
        shown.window->showDate(2025, 10, 1);
        QVERIFY(!shown.cell(6).agendaMark.isEmpty());
        QVERIFY(shown.window->grid()->model().dayFacts(6).tooltip().contains(
            QStringLiteral("日程：全天 妈妈生日")));
    }

    void theEditorsLunarListsFollowTheYear() {
        // The start lies in a leap month, so the month list has to hold both 二月 and 闰二月 and tell
        // them apart.
        EventForm::Fields fields = EventForm::newOn(QDate(2023, 3, 22)); // 闰二月初一
        fields.lunarDate = true;
        EventEditor editor(fields, true, false);
        auto* month = child<QComboBox>(&editor, "eventLunarMonth");
        auto* day = child<QComboBox>(&editor, "eventLunarDay");
        QCOMPARE(month->currentText(), QStringLiteral("闰二月"));
        // Twelve regular months and the leap month of lunar 2023.
        QCOMPARE(month->count(), 13);
        child<QSpinBox>(&editor, "eventLunarYear")->setValue(2024);
        // 2024 has no leap month: the regular month takes its place.
        QCOMPARE(month->count(), 12);
        QCOMPARE(month->currentText(), QStringLiteral("二月"));
        // 腊月 of lunar 2025 has 29 days; 三十 chosen elsewhere becomes 廿九 there.
        child<QSpinBox>(&editor, "eventLunarYear")->setValue(2023);
        // 腊月 of lunar 2023 has 30 days, so its last item, at index 29, is 三十.
        month->setCurrentIndex(month->findText(QStringLiteral("腊月")));
        QCOMPARE(day->count(), 30);
        day->setCurrentIndex(29);
        // QComboBox sends activated only for a user's choice, not for setCurrentIndex. The test
        // sends it by hand so that the editor takes 三十 as the day the user wants.
        emit day->activated(29);
        child<QSpinBox>(&editor, "eventLunarYear")->setValue(2025);
        QCOMPARE(day->count(), 29);
        QCOMPARE(day->currentText(), QStringLiteral("廿九"));
        // The fields carry the day that exists in the chosen month, 29, and not the 30 the user
        // picked.
        QCOMPARE(editor.fields().lunarDay, 29);
        // Back in a year with 30 days the picked 三十 returns, so the shortening to 廿九 must not
        // overwrite the user's choice.
        child<QSpinBox>(&editor, "eventLunarYear")->setValue(2023);
        QCOMPARE(day->currentText(), QStringLiteral("三十"));
    }

    // Each drop-down is heard with its label and its value and labelled by its label, also
    // one the program changes; every label and button has an access key; 保存 without a
    // title keeps the editor open with the reason shown. (What reaches the screen reader
    // is read from the bus by the end-to-end run: offscreen has no accessibility bridge.)
    void theEditorsControlsAreNamedAndKeyed() {
        EventForm::Fields fields = EventForm::newOn(QDate(2024, 9, 10));
        EventEditor editor(fields, true, false);
        editor.show();
        // Access keys and focus work only in the active window, so no key may be sent before this
        // wait succeeds.
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        child<QComboBox>(&editor, "eventCalendar")->setCurrentIndex(1); // the lunar fields
        child<QComboBox>(&editor, "eventReminder")->setCurrentIndex(2); // 提前: its unit
        const struct {
            const char* box;
            const char* label;
        } boxes[] = {{"eventCalendar", "日期"},
                     {"eventLunarMonth", "月"},
                     {"eventLunarDay", "日"},
                     {"eventRepeat", "重复"},
                     {"eventSkip", "当年无此日"},
                     {"eventReminder", "提醒"},
                     {"eventReminderUnit", "提前的单位"}};
        for (const auto& c : boxes) {
            auto* box = child<QComboBox>(&editor, c.box);
            // Qt keeps and owns the interface, so the test must not delete it. Null would mean
            // that the box can't be reached by assistive tools.
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
            QVERIFY(iface);
            const QString label = QString::fromUtf8(c.label);
            QCOMPARE(iface->role(), QAccessible::ComboBox);
            // The name is the label's words without their access key, a space, and the current
            // value. The value is part of it, so the name has to change with every new choice.
            QCOMPARE(iface->text(QAccessible::Name), label + u' ' + box->currentText());
            QCOMPARE(iface->text(QAccessible::Value), box->currentText());
            // Each relation is a pair of an interface and its kind. The box counts as labelled
            // only if one of these objects is a QLabel whose buddy is this very box.
            const auto labels = iface->relations(QAccessible::Label);
            const bool labelled = std::any_of(labels.begin(), labels.end(), [&](const auto& r) {
                auto* by = qobject_cast<QLabel*>(r.first->object());
                return by && by->buddy() == box;
            });
            // The reminder's unit is the one box without a label pointing at it, though its name
            // is still checked above. QByteArray makes this a comparison of the text; two plain
            // char pointers would be compared by address.
            QCOMPARE(labelled, QByteArray(c.box) != "eventReminderUnit");
        }
        auto* repeat = child<QComboBox>(&editor, "eventRepeat");
        QTest::keyClick(&editor, Qt::Key_R, Qt::AltModifier);
        QTRY_VERIFY(repeat->hasFocus());
        // Down on a closed combo box picks the next item, here from index 0 to 1, and the
        // accessible name must follow without the box being opened.
        QTest::keyClick(repeat, Qt::Key_Down);
        QCOMPARE(QAccessible::queryAccessibleInterface(repeat)->text(QAccessible::Name),
                 QStringLiteral("重复 ") + repeat->itemText(1));
        // Access keys: every label that points at a field, every button.
        for (QLabel* label : editor.findChildren<QLabel*>())
            if (label->buddy())
                QVERIFY2(!QKeySequence::mnemonic(label->text()).isEmpty(),
                         qPrintable(label->text()));
        // mnemonic() gives an empty sequence for a text without an access key. The search takes in
        // every kind of button, so one added to the editor later is checked as well.
        for (QAbstractButton* button : editor.findChildren<QAbstractButton*>())
            QVERIFY2(!QKeySequence::mnemonic(button->text()).isEmpty(), qPrintable(button->text()));
        // These two keys only reach fields that are visible, so they depend on the lunar calendar
        // having been chosen at the start.
        QTest::keyClick(&editor, Qt::Key_O, Qt::AltModifier);
        QTRY_VERIFY(child<QComboBox>(&editor, "eventLunarMonth")->hasFocus());
        QTest::keyClick(&editor, Qt::Key_Y, Qt::AltModifier);
        QTRY_VERIFY(child<QComboBox>(&editor, "eventLunarDay")->hasFocus());
        // 保存 by its key, without a title: the reason shows, as a notification.
        QTest::keyClick(&editor, Qt::Key_S, Qt::AltModifier);
        auto* problem = child<QLabel>(&editor, "eventProblem");
        QTRY_VERIFY(problem->isVisible()); // a button's access key clicks it a moment later
        QVERIFY(editor.isVisible());
        QAccessibleInterface* message = QAccessible::queryAccessibleInterface(problem);
        QCOMPARE(message->role(), QAccessible::Notification);
        QCOMPARE(message->text(QAccessible::Name), QStringLiteral("请填写标题。"));
    }

    void aDoubleClickSelectsTheDayAndOpensANewEventThere() {
        Shown shown;
        QTRY_VERIFY(shown.book().revision() > 0);
        // The day must be selected by the click itself and is checked at once, while the editor
        // may open a moment later and is waited for.
        QTest::mouseDClick(shown.window->grid(), Qt::LeftButton, {}, centreOf(shown.cell(20)));
        QCOMPARE(shown.window->model().selectedDate(), QDate(2024, 9, 20));
        QTRY_VERIFY(shown.editor());
        QCOMPARE(child<QDateEdit>(shown.editor(), "eventDate")->date(), QDate(2024, 9, 20));
        // Cancelling must leave the book empty: opening the editor on a day saves nothing by
        // itself.
        shown.editor()->reject();
        QTRY_VERIFY(!shown.editor());
        QVERIFY(shown.book().events().empty());
    }

    void theDaysLinesAreEditedAndDeletedFromTheirContextMenu() {
        Shown shown;
        QTRY_VERIFY(shown.book().revision() > 0);
        agenda::Event event;
        event.uid = "weekly";
        event.details.title = "例会";
        event.details.allDay = false;
        // The series starts a week before the day shown, so the 10th is its second occurrence and
        // the 17th its third. Edits made on the 10th therefore have to reach the whole series.
        event.details.start = {dayNumberOf(QDate(2024, 9, 3)), 9 * 60};
        event.details.end = {event.details.start.day, 10 * 60};
        event.recurrence.kind = agenda::Recurrence::Kind::Gregorian;
        event.recurrence.frequency = agenda::Frequency::Weekly;
        QString error;
        QVERIFY(shown.book().save(event, &error));
        shown.window->showDate(2024, 9, 10);
        QPlainTextEdit* text = shown.window->info()->Text1();
        const QTextBlock block = text->document()->findBlockByNumber(kFirstAgendaLine);
        QCOMPARE(block.text(), QStringLiteral("日程：09:00–10:00 例会"));
        // The caret's rectangle at the start of the block is narrow, so 20 pixels to the right
        // lands on the line's own text. Both points are worked out once and used again after the
        // edit, which leaves the line in the same place.
        const QPoint onLine = text->cursorRect(QTextCursor(block)).center() + QPoint(20, 0);
        const QPoint elsewhere =
            text->cursorRect(QTextCursor(text->document()->findBlockByNumber(1))).center();

        // Sends the request signal directly and returns the menu it opened, or null. With several
        // visible menus the last one found wins, so each menu has to be closed before the next
        // call.
        const auto menuFor = [&](QPoint position) {
            emit text->customContextMenuRequested(position);
            QMenu* menu = nullptr;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<QMenu*>(widget); m && m->isVisible())
                    menu = m;
            return menu;
        };
        QMenu* plain = menuFor(elsewhere);
        QVERIFY(plain);
        QVERIFY(!plain->actions().front()->text().contains(QStringLiteral("日程")));
        plain->close();

        QMenu* menu = menuFor(onLine);
        QVERIFY(menu);
        QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("编辑日程(&E)…"));
        // trigger() runs the action but leaves the menu open, hence the close() that follows each
        // one.
        menu->actions().at(0)->trigger();
        menu->close();
        QTRY_VERIFY(shown.editor());
        // The event repeats, so the editor shows the note about the series.
        QVERIFY(shown.editor()->findChild<QLabel*>(QStringLiteral("eventSeriesNote")));
        child<QLineEdit>(shown.editor(), "eventTitle")->setText(QStringLiteral("周会"));
        shown.editor()->accept();
        QTRY_VERIFY(!shown.editor());
        // The block is looked up again, because a changed day text can make the block found
        // earlier invalid.
        QCOMPARE(text->document()->findBlockByNumber(kFirstAgendaLine).text(),
                 QStringLiteral("日程：09:00–10:00 周会"));
        QCOMPARE(shown.book().events().front().recurrence, event.recurrence); // the whole series

        // Deleting asks; No keeps it, Yes removes every occurrence.
        menu = menuFor(onLine);
        QString question;
        // The answer is set up before the trigger, which doesn't return until the question has
        // been answered. The checks below can therefore follow without a wait.
        answerNextBox(QMessageBox::No, &question);
        menu->actions().at(1)->trigger();
        menu->close();
        QVERIFY(question.contains(QStringLiteral("周会")));
        QCOMPARE(shown.book().events().size(), size_t(1));
        menu = menuFor(onLine);
        answerNextBox(QMessageBox::Yes);
        menu->actions().at(1)->trigger();
        menu->close();
        QVERIFY(shown.book().events().empty());
        QVERIFY(!shown.window->info()->text().contains(QStringLiteral("日程：")));
        // The 17th was a later occurrence of the same series, so an empty mark there shows that
        // more than the selected day was deleted.
        QVERIFY(shown.cell(17).agendaMark.isEmpty());
    }

    // 日程 → 编辑日程…/删除日程… and the grid's menu follow the selected day's events: none,
    // one (named in the item), several (a submenu of them, numbered).
    void theDaysEventsInTheMenus_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("editItems"); // the item, then its submenu's items
        QTest::addColumn<QStringList>("gridMenu");
        QTest::newRow("none") << 0 << QStringList{QStringLiteral("编辑日程(&E)…")}
                              << QStringList{QStringLiteral("新建日程(&N)…")};
        QTest::newRow("one") << 1 << QStringList{QStringLiteral("编辑日程“09:00–10:00 晨会”(&E)…")}
                             << QStringList{QStringLiteral("新建日程(&N)…"),
                                            QStringLiteral("编辑日程“09:00–10:00 晨会”(&E)…"),
                                            QStringLiteral("删除日程“09:00–10:00 晨会”(&D)…")};
        // An ampersand in a menu text marks an access key, so the title A&B must appear as A&&B to
        // be shown as written. The numbers &1 and &2 are access keys themselves.
        QTest::newRow("two, one with an ampersand")
            << 2
            << QStringList{QStringLiteral("编辑日程(&E)"), QStringLiteral("&1 09:00–10:00 晨会…"),
                           QStringLiteral("&2 14:00–15:00 A&&B…")}
            << QStringList{QStringLiteral("新建日程(&N)…"), QStringLiteral("编辑日程(&E)"),
                           QStringLiteral("删除日程(&D)")};
    }
    void theDaysEventsInTheMenus() {
        QFETCH(int, count);
        QFETCH(QStringList, editItems);
        QFETCH(QStringList, gridMenu);
        Shown shown;
        QTRY_VERIFY(shown.book().revision() > 0);
        QString error;
        // Each row saves the first count of these two events, so a row with a higher count needs
        // another event here.
        const agenda::Event events[] = {eventAt("a", "晨会", 9 * 60), eventAt("b", "A&B", 14 * 60)};
        for (int i = 0; i < count; ++i)
            QVERIFY(shown.book().save(events[i], &error));
        auto* edit = shown.window->findChild<QAction*>(QStringLiteral("mnuAgendaEdit"));
        auto* remove = shown.window->findChild<QAction*>(QStringLiteral("mnuAgendaDelete"));
        QVERIFY(edit && remove);
        // Right under 新建 in the menu 日程.
        auto* agendaMenu = shown.window->findChild<QMenu*>(QStringLiteral("mnuAgenda"));
        // Index 0 is 新建, so the two items have to stand at 1 and 2 whatever the number of events.
        QCOMPARE(agendaMenu->actions().indexOf(edit), 1);
        QCOMPARE(agendaMenu->actions().indexOf(remove), 2);
        QCOMPARE(edit->isEnabled(), count > 0);
        QCOMPARE(remove->isEnabled(), count > 0);
        // With no event or one the action has no submenu and the list stays at one text. With two
        // events it grows to three: the item and its two numbered entries.
        QStringList items{edit->text()};
        if (edit->menu())
            items << textsOf(*edit->menu());
        QCOMPARE(items, editItems);

        QTest::keyClick(shown.window->grid(), Qt::Key_F10, Qt::ShiftModifier);
        QMenu* menu = openMenu();
        QVERIFY(menu);
        QCOMPARE(textsOf(*menu), gridMenu);
        closeMenus();

        // Another day without events disables the items again.
        shown.window->showDate(2024, 9, 11);
        QVERIFY(!edit->isEnabled() && !remove->isEnabled());
        // The submenu must go as well, or the disabled item would still hold another day's events.
        QVERIFY(!edit->menu());
    }

    // Shift+F10 and the Menu key open the selected day's menu once, over its cell; its
    // 新建日程 opens the editor on that day, its events the editor on the event.
    void keysOpenTheGridsMenu_data() {
        // Key and modifiers travel as plain ints and are cast back to Qt's types when the key is
        // sent.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    }
    void keysOpenTheGridsMenu() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Shown shown;
        QTRY_VERIFY(shown.book().revision() > 0);
        QString error;
        QVERIFY(shown.book().save(eventAt("a", "晨会", 9 * 60), &error));
        PictureBox* grid = shown.window->grid();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Right); // the 11th, no events
        QTest::keyClick(grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QMenu* menu = openMenu();
        QVERIFY(menu);
        QCOMPARE(textsOf(*menu), QStringList{QStringLiteral("新建日程(&N)…")});
        // A menu's position is in screen coordinates and the cell's in the grid's, so the cell is
        // mapped before the two are compared.
        QVERIFY(QRect(grid->mapToGlobal(shown.cell(11).rect.topLeft()), shown.cell(11).rect.size())
                    .contains(menu->pos()));
        // Again while it is open (the Menu key's own request): still one menu.
        QTest::keyClick(grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The request names the grid's corner and not the cell, so a menu opened for it would be a
        // second one.
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(1, 1),
                                  grid->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(grid, &request);
        // Closed menus can live on as children of the window, so the visible ones are counted, not
        // the objects.
        int visible = 0;
        for (const QMenu* open : shown.window->findChildren<QMenu*>())
            visible += open->isVisible();
        QCOMPARE(visible, 1);
        menu->actions().front()->trigger();
        closeMenus();
        QTRY_VERIFY(shown.editor());
        QCOMPARE(child<QDateEdit>(shown.editor(), "eventDate")->date(), QDate(2024, 9, 11));
        shown.editor()->reject();
        // Without this wait the check for the next editor could succeed on the one just cancelled.
        QTRY_VERIFY(!shown.editor());

        QTest::keyClick(grid, Qt::Key_Left);
        QTest::keyClick(grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The old menu is closed, so the pointer is fetched anew. The doubled parentheses mark the
        // assignment inside the check as intended.
        QVERIFY((menu = openMenu()));
        // Index 2 and not 1, because a separator stands between 新建 and the event items. textsOf
        // leaves it out, but actions() counts it.
        menu->actions().at(2)->trigger(); // 编辑日程“09:00–10:00 晨会”…
        closeMenus();
        QTRY_VERIFY(shown.editor());
        QCOMPARE(child<QLineEdit>(shown.editor(), "eventTitle")->text(), QStringLiteral("晨会"));
        shown.editor()->reject();
    }

    // From the day text's menu away from an event line (where the keys' caret is), the
    // day's events; after a delete the keys are still in the day text.
    void deletingFromTheDayTextKeepsItsFocus_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }
    void deletingFromTheDayTextKeepsItsFocus() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Shown shown;
        QTRY_VERIFY(shown.book().revision() > 0);
        QString error;
        QVERIFY(shown.book().save(eventAt("a", "晨会", 9 * 60), &error));
        QVERIFY(shown.book().save(eventAt("b", "午会", 13 * 60), &error));
        shown.window->show();
        QPlainTextEdit* text = shown.window->info()->Text1();
        // F6 takes the keys from the grid to the day text. The caret then stands in the first
        // block, which is no event line, so the menu has to offer all the day's events.
        QTest::keyClick(shown.window->grid(), Qt::Key_F6);
        QTRY_VERIFY(text->hasFocus());
        QCOMPARE(text->textCursor().blockNumber(), 0);
        QTest::keyClick(text, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QMenu* menu = openMenu();
        QVERIFY(menu);
        const QStringList texts = textsOf(*menu);
        // Only the first two texts are compared; the items that may follow them are of no concern
        // here.
        QCOMPARE(texts.mid(0, 2),
                 (QStringList{QStringLiteral("编辑日程(&E)"), QStringLiteral("删除日程(&D)")}));
        QMenu* deletions = menu->actions().at(1)->menu();
        QCOMPARE(textsOf(*deletions), (QStringList{QStringLiteral("&1 09:00–10:00 晨会…"),
                                                   QStringLiteral("&2 13:00–14:00 午会…")}));
        QString question;
        answerNextBox(QMessageBox::Yes, &question);
        // The second entry is 午会. Deleting it and not the first shows that each entry acts on its
        // own event, and the uid left in the book confirms it.
        deletions->actions().at(1)->trigger();
        closeMenus();
        QVERIFY(question.contains(QStringLiteral("午会")));
        QCOMPARE(shown.book().events().size(), size_t(1));
        QCOMPARE(shown.book().events().front().uid, std::string("a"));
        // Both a menu and a message box have taken the focus in between, so its return to the day
        // text is waited for.
        QTRY_VERIFY(text->hasFocus());
        QVERIFY(!shown.window->grid()->hasFocus());
        // The menu 日程 now has the one left.
        QCOMPARE(shown.window->findChild<QAction*>(QStringLiteral("mnuAgendaDelete"))->text(),
                 QStringLiteral("删除日程“09:00–10:00 晨会”(&D)…"));
    }

    // A right click selects the day under it and opens its menu there.
    void aRightClickOpensTheDaysMenuAtThePointer() {
        Shown shown;
        QTRY_VERIFY(shown.book().revision() > 0);
        PictureBox* grid = shown.window->grid();
        const QPoint at = centreOf(shown.cell(20));
        QTest::mousePress(grid, Qt::RightButton, {}, at);
        // The request is sent by hand between press and release, with the same point in the grid's
        // coordinates and in the screen's.
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, grid->mapToGlobal(at));
        QApplication::sendEvent(grid, &request);
        QTest::mouseRelease(grid, Qt::RightButton, {}, at);
        QCOMPARE(shown.window->model().selectedDate(), QDate(2024, 9, 20));
        QMenu* menu = openMenu();
        QVERIFY(menu);
        QCOMPARE(menu->pos(), grid->mapToGlobal(at));
        menu->actions().front()->trigger();
        closeMenus();
        QTRY_VERIFY(shown.editor());
        QCOMPARE(child<QDateEdit>(shown.editor(), "eventDate")->date(), QDate(2024, 9, 20));
        shown.editor()->reject();
    }

    // The mark is drawn in its colour set's colour in the cell's corner, and nothing else
    // of the cell moves.
    void theMarkIsDrawnInTheCornerAndTheLinesKeepTheirPlace() {
        Shown shown;
        QTRY_VERIFY(shown.book().revision() > 0);
        // A copy, not a reference: saving the event changes the plan, and the old rectangles are
        // needed for the comparison.
        const DayCell before = shown.cell(17);
        agenda::Event event;
        event.uid = "moon";
        event.details.title = "赏月";
        event.details.start = {dayNumberOf(QDate(2024, 9, 17)), 0};
        // The event fills the 17th: it runs from minute 0 of that day to minute 0 of the next.
        event.details.end = {event.details.start.day + 1, 0};
        QString error;
        QVERIFY(shown.book().save(event, &error));
        const DayCell& after = shown.cell(17);
        // Equal sizes are checked first, since the loop uses one index for both lists.
        QCOMPARE(after.drawn.size(), before.drawn.size());
        for (qsizetype i = 0; i < after.drawn.size(); ++i)
            QCOMPARE(after.drawn[i].rect, before.drawn[i].rect);
        QVERIFY(after.rect.contains(after.agendaMark));
        const QImage picture = shown.window->grid()->grab().toImage();
        const QRect mark = after.agendaMark;
        // The mark is a triangle with its right angle at the bottom right. Both lower corners
        // carry its colour, while the top left lies outside it. QRect's corner points are inside
        // the rectangle, so these are real pixels of the mark.
        QCOMPARE(picture.pixelColor(mark.bottomRight()), GridColours::light.agendaMark);
        QCOMPARE(picture.pixelColor(mark.bottomLeft()), GridColours::light.agendaMark);
        QCOMPARE(picture.pixelColor(mark.topLeft()),
                 GridColours::light.background); // above the diagonal
        // The same corner of a day without events is the grid's background.
        const QPoint corner =
            mark.bottomRight() - after.rect.topLeft() + shown.cell(16).rect.topLeft();
        // The point keeps its offset from the cell's top left and is moved to the 16th, so the
        // same spot is read in a cell without an event.
        QCOMPARE(picture.pixelColor(corner), GridColours::light.background);
    }

    // With no events the grid and the day information are exactly what they are without an
    // agenda at all.
    void anEmptyAgendaChangesNoPixel() {
        Shown withAgenda;
        QTRY_VERIFY(withAgenda.book().revision() > 0);
        // No agenda folder is set for this window; otherwise it has the same clock as the first.
        frmMain::Services services;
        services.clock = std::make_shared<FixedClock>(QDate(2024, 9, 10));
        frmMain without(services);
        without.Load();
        QCOMPARE(without.size(), withAgenda.window->size());
        // The three days lie in different months, so both windows lay out a new grid at every
        // step, and each must still match the other pixel for pixel.
        for (const QDate& day : {QDate(2024, 9, 10), QDate(2024, 2, 14), QDate(2023, 6, 22)}) {
            withAgenda.window->showDate(day.year(), day.month(), day.day());
            without.showDate(day.year(), day.month(), day.day());
            QCOMPARE(withAgenda.window->grid()->grab().toImage(), without.grid()->grab().toImage());
            QCOMPARE(withAgenda.window->info()->grab().toImage(), without.info()->grab().toImage());
        }
    }

    void theMarkFollowsTheDarkColourSet() {
        Shown shown;
        QTRY_VERIFY(shown.book().revision() > 0);
        agenda::Event event;
        event.uid = "dark";
        event.details.title = "夜";
        event.details.start = {dayNumberOf(QDate(2024, 9, 17)), 0};
        event.details.end = {event.details.start.day + 1, 0};
        QString error;
        QVERIFY(shown.book().save(event, &error));
        QPalette dark = shown.window->palette();
        dark.setColor(QPalette::Window, QColor(32, 32, 32));
        dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
        shown.window->setPalette(dark);
        // The palette set on the window has to reach the grid first. A picture taken earlier could
        // still show the light colours.
        QTRY_VERIFY(isDarkPalette(shown.window->grid()->palette()));
        const QImage picture = shown.window->grid()->grab().toImage();
        // The cell is asked for again after the change, so the pixel is read where the mark lies
        // now.
        QCOMPARE(picture.pixelColor(shown.cell(17).agendaMark.bottomRight()), GridColours::dark.agendaMark);
    }

    void unreadableFilesAreNamedOnce() {
        QTemporaryDir home;
        // Here the folder has to exist before the window does, because the bad file is put into it
        // first.
        QDir().mkpath(home.path() + QStringLiteral("/agenda"));
        QFile bad(home.path() + QStringLiteral("/agenda/bad.ics"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The event's start is no date and neither block is ended, so the file can't be read as a
        // calendar.
        bad.write("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:x\r\n");
        // Closing writes the buffered text to disk, so the window finds the whole file when it
        // reads the folder.
        bad.close();
        frmMain::Services services;
        services.clock = std::make_shared<FixedClock>(QDate(2024, 9, 10));
        services.agendaDirectory = home.path() + QStringLiteral("/agenda");
        frmMain window(services);
        window.Load();
        QMessageBox* box = nullptr;
        // Load() has returned by now, so the box doesn't hold up the program and can be found as a
        // child of the window by its name.
        QTRY_VERIFY((box = window.findChild<QMessageBox*>(QStringLiteral("agendaUnreadable"))));
        QVERIFY(box->text().contains(home.path() + QStringLiteral("/agenda/bad.ics")));
        box->accept();
        QTRY_VERIFY(!window.findChild<QMessageBox*>(QStringLiteral("agendaUnreadable")));
        window.agenda()->reload(); // the same list again is not told again
        // That something doesn't appear can't be waited for with QTRY_VERIFY, which would succeed
        // at once. The short wait gives a second box time to open.
        QTest::qWait(20);
        QVERIFY(!window.findChild<QMessageBox*>(QStringLiteral("agendaUnreadable")));
    }
};

// Makes the QApplication and runs the slots. The moc file is included below because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_MAIN(AgendaWindowsTest)
#include "agenda_windows_test.moc"
