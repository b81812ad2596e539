// The windows as a screen reader is given them, asked through Qt's accessibility interfaces
// on the offscreen platform: the day text's characters and lines, the grid's column headers
// and the cells around the month, the objects of the main window's client area, the
// information window's role, the program's name and what F11 says.
#include "ui/info/frmInfo.h"
#include "ui/main/AccessibleControls.h"
#include "ui/main/PictureBox.h"
#include "ui/main/frmMain.h"
#include "ui/model/Clock.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include <memory>

namespace {

// Fixture for the tests below: a loaded main window whose clock stands still at the given day, so
// what the window shows doesn't depend on the day the test runs. The window is loaded but not
// shown; a test that needs lines laid out, visibility or activation calls show() itself.
struct Shown {
    std::unique_ptr<frmMain> window;
    explicit Shown(QDate today = QDate(2024, 2, 9)) {
        frmMain::Services services;
        services.clock = std::make_shared<FixedClock>(today);
        window = std::make_unique<frmMain>(services);
        window->Load();
    }
    QAccessibleInterface* of(QObject* object) const {
        QAccessibleInterface* found = QAccessible::queryAccessibleInterface(object);
        // Ends the whole run instead of failing one test: QVERIFY returns from a void function and
        // can't be used here. Callers may therefore use the result without a null check.
        if (!found)
            qFatal("no accessible interface");
        return found;
    }
};

} // namespace

class ReadingTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so each window is built with QLocale() already Chinese,
    // whatever the machine's own locale is.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }

    void spokenTextNamesTheRules_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spoken");
        // The spoken name is padded to the length of the rule: five equals signs become three
        // characters and two spaces. Every offset after the rule stays the same, so rules need no
        // offset map of their own.
        QTest::newRow("a rule between lines") << QStringLiteral("日程信息\n=====\n年份")
                                              << QStringLiteral("日程信息\n分隔线  \n年份");
        // Three equals signs are the shortest rule, exactly as long as its spoken name, so no
        // padding follows. The first and last lines count as rules too, with or without a break
        // after them.
        QTest::newRow("rules first and last, no break after")
            << QStringLiteral("===\n公历：\n===") << QStringLiteral("分隔线\n公历：\n分隔线");
        QTest::newRow("equals inside a line stay")
            << QStringLiteral("a == b\n==x==") << QStringLiteral("a == b\n==x==");
        QTest::newRow("two equals are no rule") << QStringLiteral("==\n") << QStringLiteral("==\n");
        QTest::newRow("empty lines") << QStringLiteral("\n\n") << QStringLiteral("\n\n");
    }
    void spokenTextNamesTheRules() {
        QFETCH(QString, text);
        QFETCH(QString, spoken);
        QCOMPARE(spokenDayText(text), spoken);
    }

    void joinerOffsetsBothWays() {
        // "宜⁠：祭⁠祀 安": joiners at box offsets 1 and 4; the reader sees "宜：祭祀 安".
        const QString box = QStringLiteral("宜\u2060：祭\u2060祀 安");
        const JoinerOffsets map(box);
        const struct {
            int box, reader;
        } pairs[] = {{0, 0}, {2, 1}, {3, 2}, {5, 3}, {6, 4}, {7, 5}, {8, 6}};
        // Box offsets 1 and 4 are missing from the table because a joiner has no reader offset of
        // its own. The pair 8 and 6 is the end of the text: eight characters in the box less two
        // joiners.
        for (const auto& p : pairs) {
            QCOMPARE(map.toReader(p.box), p.reader);
            QCOMPARE(map.toBox(p.reader), p.box);
            // Checks the table itself: no box offset in it rests on a joiner, so toBox has to land
            // on the visible character after one. Offset 8 is past the last character, so the one
            // before it is looked at instead of indexing out of range.
            QCOMPARE(box[p.box == box.size() ? p.box - 1 : p.box] == QChar(0x2060), false);
        }
        // Box offsets 1 and 2 both give reader offset 1, while toBox(1) gives 2, so going to the
        // reader and back moves a caret off a joiner.
        QCOMPARE(map.toReader(1), 1); // on a joiner: the character after it
        const JoinerOffsets none(QStringLiteral("abc"));
        QCOMPARE(none.toBox(2), 2);
        QCOMPARE(none.toReader(3), 3);
    }

    void logicalLines_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        // "ab\ncde\n\nf": lines [0,3) [3,7) [7,8) [8,9)
        QTest::newRow("first character") << 0 << 0 << 3;
        // A break belongs to the line it ends, so offset 2 still gives the first line and the next
        // one starts at 3.
        QTest::newRow("on the first line's break") << 2 << 0 << 3;
        QTest::newRow("start of the second") << 3 << 3 << 7;
        QTest::newRow("inside the second") << 5 << 3 << 7;
        // An empty line is one character long, its own break: 7 to 8.
        QTest::newRow("the empty line") << 7 << 7 << 8;
        QTest::newRow("the last line, no break") << 8 << 8 << 9;
        // The end of the text, where a caret can stand, lies outside the half-open range 8 to 9
        // but still gives the last line. Offsets beyond either end are clamped in the same way by
        // the next two rows.
        QTest::newRow("the end") << 9 << 8 << 9;
        QTest::newRow("past the end") << 40 << 8 << 9;
        QTest::newRow("before the start") << -3 << 0 << 3;
    }
    void logicalLines() {
        QFETCH(int, offset);
        QFETCH(int, start);
        QFETCH(int, end);
        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(logicalLineAt(QStringLiteral("ab\ncde\n\nf"), offset), (TextRange{start, end}));
    }

    // The box's own text through its interface: each logical line whole (the long ones
    // wrap on screen), the rules as 分隔线, the list words' joiners left out, the offsets
    // those of the box's caret less the joiners before it.
    void theDayTextIsReadByLogicalLines() {
        Shown shown;
        shown.window->show();
        QPlainTextEdit* box = shown.window->info()->Text1();
        QAccessibleTextInterface* text = shown.of(box)->textInterface();
        QVERIFY(text);
        const QString boxText = box->document()->toPlainText();
        QVERIFY(boxText.contains(QChar(kWordJoiner))); // the test covers the list lines
        const JoinerOffsets map(boxText);
        // remove() edits the string in place, hence the copy of the constant boxText.
        const QString plain = QString(boxText).remove(QChar(kWordJoiner));
        QCOMPARE(text->characterCount(), int(plain.size()));
        const QString spoken = text->text(0, -1);
        QVERIFY(!spoken.contains(QLatin1Char('=')));
        // Equal sizes show that naming the rules shifted nothing; only the joiners make reader and
        // box offsets differ.
        QCOMPARE(spoken.size(), plain.size());
        int wrapped = 0;
        for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
            // Adds one for each block laid out on more than one screen line; the layout exists
            // because the window was shown.
            wrapped += block.layout()->lineCount() > 1;
            // Builds the expected line from the block: a rule of 20 characters becomes the name
            // and 17 spaces.
            const bool rule = block.text().startsWith(QStringLiteral("=="));
            const QString line =
                rule ? QStringLiteral("分隔线") + QString(block.text().size() - 3, QLatin1Char(' '))
                     : block.text().remove(QChar(kWordJoiner));
            const QString withBreak = block.next().isValid() ? line + QLatin1Char('\n') : line;
            // The first, middle and last offsets of the block must all give the same whole line,
            // which a line taken from the screen's wrapping would not. length() counts the block's
            // separator, so length() - 1 is the break itself, or the end of the text in the last
            // block. For an empty block all three are 0.
            for (const int inside : {0, int(block.length()) / 2, int(block.length()) - 1}) {
                int start = -1;
                int end = -1;
                QCOMPARE(text->textAtOffset(map.toReader(block.position() + inside),
                                            QAccessible::LineBoundary, &start, &end),
                         withBreak);
                QCOMPARE(start, map.toReader(block.position()));
            }
        }
        QVERIFY(wrapped > 0); // the test covers lines the box wraps
        // The line before and after, and the caret moved by the reader.
        const QTextBlock second = box->document()->findBlockByNumber(1);
        int start = -1;
        int end = -1;
        // The first block is expected to be a rule. Its length() includes the separator, so the
        // padding is length() - 4: a rule of 10 characters has length 11 and 7 spaces. Box
        // positions are passed here without the map, which holds only while no joiner stands this
        // early in the text.
        QCOMPARE(
            text->textBeforeOffset(second.position() + 2, QAccessible::LineBoundary, &start, &end),
            QStringLiteral("分隔线") +
                QString(box->document()->begin().length() - 4, QLatin1Char(' ')) +
                QLatin1Char('\n'));
        QCOMPARE(text->textAfterOffset(0, QAccessible::LineBoundary, &start, &end),
                 second.text() + QLatin1Char('\n'));
        text->setCursorPosition(second.position() + 3);
        QCOMPARE(box->textCursor().position(), second.position() + 3);
        QCOMPARE(text->cursorPosition(), second.position() + 3);
        QVERIFY(shown.of(box)->state().readOnly);
        QVERIFY(shown.of(box)->state().multiLine);
    }

    void theGridsHeadersAndTheCellsAroundTheMonth_data() {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<int>("cell");
        QTest::addColumn<QString>("starts");
        QTest::addColumn<QString>("ends");
        // Cells count from 0 at the top left, Sunday first. 1 February 2024 is a Thursday, so it
        // is cell 4; the 29 days fill cells 4 to 32, and 1 March is cell 33.
        QTest::newRow("February 2024's first cell")
            << QDate(2024, 2, 9) << 0 << QStringLiteral("2024年1月28日 星期日，")
            << QStringLiteral("，上个月");
        QTest::newRow("its day before the 1st")
            << QDate(2024, 2, 9) << 3 << QStringLiteral("2024年1月31日 星期三，")
            << QStringLiteral("，上个月");
        // An empty ending marks a day of the shown month: its name must mention neither
        // neighbouring month, and its cell must be selectable.
        QTest::newRow("a day of the month")
            << QDate(2024, 2, 9) << 4 << QStringLiteral("2024年2月1日 星期四，")
            << QStringLiteral("");
        QTest::newRow("its day after the last")
            << QDate(2024, 2, 9) << 33 << QStringLiteral("2024年3月1日 星期五，")
            << QStringLiteral("，下个月");
        QTest::newRow("its last cell")
            << QDate(2024, 2, 9) << 41 << QStringLiteral("2024年3月9日 星期六，")
            << QStringLiteral("，下个月");
        QTest::newRow("February 2015 starts on a Sunday: its row 4 is March")
            << QDate(2015, 2, 1) << 28 << QStringLiteral("2015年3月1日 星期日，")
            << QStringLiteral("，下个月");
        // Cell 41 is 8 January 2101, but the row asks only for the year and month at the start of
        // the name.
        QTest::newRow("after the last month shown, beyond the lunar tables")
            << QDate(2100, 12, 1) << 41 << QStringLiteral("2101年1月")
            << QStringLiteral("，下个月");
    }
    void theGridsHeadersAndTheCellsAroundTheMonth() {
        QFETCH(QDate, month);
        QFETCH(int, cell);
        QFETCH(QString, starts);
        QFETCH(QString, ends);
        Shown shown(QDate(2024, 2, 9));
        shown.window->showDate(month.year(), month.month(), month.day());
        QAccessibleInterface* grid = shown.of(shown.window->grid());
        // Six weeks of seven days whatever the month. The column headers name the grid as their
        // parent below, yet are not counted among its children.
        QCOMPARE(grid->childCount(), 42);
        QAccessibleInterface* item = grid->child(cell);
        const QString name = item->text(QAccessible::Name);
        QVERIFY2(name.startsWith(starts), qPrintable(name));
        QVERIFY2(ends.isEmpty() ? !name.contains(QStringLiteral("个月")) : name.endsWith(ends),
                 qPrintable(name));
        // The day's own cells are the ones that can be chosen.
        QCOMPARE(item->state().selectable, ends.isEmpty());
        const QList<QAccessibleInterface*> headers =
            item->tableCellInterface()->columnHeaderCells();
        QCOMPARE(headers.size(), 1);
        static const char16_t* const weekdays[] = {u"星期日", u"星期一", u"星期二", u"星期三",
                                                   u"星期四", u"星期五", u"星期六"};
        QCOMPARE(headers[0]->role(), QAccessible::ColumnHeader);
        // The column is the cell's remainder by 7: cell 33 gives 5, Friday, which agrees with the
        // weekday in that row's date.
        QCOMPARE(headers[0]->text(QAccessible::Name), QString::fromUtf16(weekdays[cell % 7]));
        QCOMPARE(headers[0]->parent(), grid);
        QVERIFY(grid->rect().contains(headers[0]->rect()));
    }

    // The client area reads the title once and names the logo; the information window is a
    // frame; the program has its own name.
    void theWindowsObjects() {
        Shown shown;
        shown.window->show();
        QAccessibleInterface* client = shown.of(shown.window->centralWidget());
        QStringList labels;
        QList<QObject*> objects;
        for (int i = 0; i < client->childCount(); ++i) {
            QAccessibleInterface* child = client->child(i);
            // child() and indexOfChild() must be inverses, or a reader walking the siblings would
            // lose its place.
            QCOMPARE(client->indexOfChild(child), i);
            objects << child->object();
            if (child->role() == QAccessible::StaticText)
                labels << child->text(QAccessible::Name);
        }
        auto* title = shown.window->findChild<QLabel*>(QStringLiteral("Label1"));
        auto* shadow = shown.window->findChild<QLabel*>(QStringLiteral("Label2"));
        QVERIFY(objects.contains(title));
        QVERIFY(!objects.contains(shadow));
        QCOMPARE(labels.count(title->text()), 1);
        // The shadow label is left out in both directions: the walk above doesn't reach it and it
        // has no index. Its own interface can still be asked for, and then reports itself
        // invisible.
        QCOMPARE(client->indexOfChild(shown.of(shadow)), -1);
        QVERIFY(shown.of(shadow)->state().invisible);

        QAccessibleInterface* logo =
            shown.of(shown.window->findChild<QLabel*>(QStringLiteral("Image1")));
        QCOMPARE(logo->role(), QAccessible::Graphic);
        QVERIFY(logo->text(QAccessible::Name).startsWith(QStringLiteral("澄星万年历")));

        QAccessibleInterface* info = shown.of(shown.window->info());
        QCOMPARE(info->role(), QAccessible::Window);
        QCOMPARE(info->text(QAccessible::Name), shown.window->info()->windowTitle());

        QAccessibleInterface* program = shown.of(qApp);
        QCOMPARE(program->text(QAccessible::Name), QStringLiteral("澄星万年历"));
    }

    // F11 shows a notification of the new size each time (the offscreen platform has no
    // accessibility bridge to carry the events: the end-to-end run hears them).
    void f11SaysTheNewSize() {
        Shown shown;
        shown.window->show();
        QApplication::setActiveWindow(shown.window.get());
        QVERIFY(QTest::qWaitForWindowActive(shown.window.get()));
        // None at start, though the start may enlarge the window.
        QVERIFY(!shown.window->findChild<QWidget*>(QStringLiteral("announcement")));
        // Three presses enlarge, restore and enlarge again, so the third shows that a text already
        // said is said again. The notice is looked up after each press, so the test holds whether
        // the widget is reused or replaced.
        for (const char16_t* said : {u"放大窗口", u"恢复窗口", u"放大窗口"}) {
            QTest::keySequence(shown.window->grid(), QKeySequence(Qt::Key_F11));
            auto* notice = shown.window->findChild<QWidget*>(QStringLiteral("announcement"));
            QVERIFY(notice);
            QCOMPARE(shown.of(notice)->role(), QAccessible::Notification);
            QCOMPARE(shown.of(notice)->text(QAccessible::Name), QString::fromUtf16(said));
            QVERIFY(notice->isVisible());
            QVERIFY(!shown.of(notice)->state().focusable);
        }
        // Showing the information window again says nothing of the size.
        auto* notice = shown.window->findChild<QWidget*>(QStringLiteral("announcement"));
        // Hidden by hand, so that if it is visible at the end, one of the two steps that follow
        // must have shown it.
        notice->hide();
        QTest::keyClick(shown.window->grid(), Qt::Key_Right);
        shown.window->findChild<QAction*>(QStringLiteral("mnuViewShowInfo"))->trigger();
        QVERIFY(!notice->isVisible());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(ReadingTest)
#include "reading_test.moc"
