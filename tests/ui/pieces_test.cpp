// The plain pieces of the main window, tested without a window: date moves and keys,
// month lengths, the font filter, the grid's plan and painting, hit-testing, layout
// arithmetic and the web-link check.
#include "holidays/Schedule.h"
#include "ui/Design.h"
#include "ui/FontFamilies.h"
#include "ui/Twips.h"
#include "ui/main/DateMoves.h"
#include "ui/main/FontBoxKeys.h"
#include "ui/main/FontFilter.h"
#include "ui/main/FontSource.h"
#include "ui/main/MainControls.h"
#include "ui/main/MonthPainter.h"
#include "ui/main/MonthPlan.h"
#include "ui/main/WebLinks.h"
#include "ui/main/WindowLayout.h"
#include "ui/model/Clock.h"
#include "ui/model/DayFacts.h"
#include "ui/model/MonthModel.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <QRawFont>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <variant>

namespace {
// The fields of DateState are 16-bit, so the arguments have to lie within -32768..32767. The
// largest year the tables below pass is 9999; years such as 40000 reach the code under test as a
// QDate instead.
DateState ymd(int y, int m, int d) {
    return {int16_t(y), int16_t(m), int16_t(d)};
}
// Comparing dates as text makes QCOMPARE print both of them when a row fails. The parts are not
// padded, so 1 February 2024 reads 2024-2-1 on both sides.
QString show(const DateState& s) {
    return QStringLiteral("%1-%2-%3").arg(s.iYear).arg(s.iMonth).arg(s.iDay);
}
// One step of the user's: a toolbar or menu move, or a grid key.
using Step = std::variant<Move, GridKey>;
} // namespace

// QTest::addColumn and QFETCH carry the values through Qt's meta-type system, which these
// declarations feed. The macro specialises a Qt template, so it has to stand at global scope,
// outside the unnamed namespace that holds Step, and before the first use.
Q_DECLARE_METATYPE(DateState)
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(std::optional<Move>)

class PiecesTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test function, so every test runs with the same
    // default locale whatever the machine's own language is.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }

    // Qt Test pairs a test with its table by name: navigation_data() fills the rows, then
    // navigation() runs once for each. Renaming one without the other leaves the test without
    // rows. The functions run in the order they are declared here.
    void navigation_data();
    void navigation();
    void toolbarIndex_data();
    void toolbarIndex();
    void stateOfClockDate_data();
    void stateOfClockDate();
    void qtKeys_data();
    void qtKeys();
    void wheelSteps_data();
    void wheelSteps();
    void closedFontBoxKeys_data();
    void closedFontBoxKeys();
    void fontFilter_data();
    void fontFilter();
    void shownFamily_data();
    void chineseSans_data();
    void chineseSans();
    void shownFamily();
    void installedFamilies_data();
    void installedFamilies();
    void songtiSubstitutes_data();
    void songtiSubstitutes();
    void cellOriginRoundsHalfToEven();
    void monthPlanReadsClockOnce();
    void crowdedMonthsFit_data();
    void crowdedMonthsFit();
    void todayAndSelectionMarks();
    void darkPalette_data();
    void darkPalette();
    void textContrast();
    void dockedInfoClientHeight_data();
    void dockedInfoClientHeight();
    void fontBoxPlace_data();
    void fontBoxPlace();
    void dialogSizeOnScreen_data();
    void dialogSizeOnScreen();
    void messageStyleSheets_data();
    void messageStyleSheets();
    void repaintOnlyWhatChanged_data();
    void repaintOnlyWhatChanged();
    // The same moves serve both tests. The table's column of expected cells stays unread in
    // keptLayoutIsTheFreshOne(), which fetches just the two dates and the size.
    void keptLayoutIsTheFreshOne_data() { repaintOnlyWhatChanged_data(); }
    void keptLayoutIsTheFreshOne();
    void fontGrowth_data();
    void fontGrowth();
    void grownTextStillFits();
    void shortGridKeepsTwoLines_data();
    void shortGridKeepsTwoLines();
    void planHitTest();
    void twips();
    void controlLayout();
    void gridGrowth_data();
    void gridGrowth();
    void docking();
    void infoOnScreen_data();
    void infoOnScreen();
    void pairModes_data();
    void pairModes();
    void embeddedPane_data();
    void embeddedPane();
    void centring_data();
    void centring();
    void enlargedSize_data();
    void enlargedSize();
    void clampedToScreen_data();
    void clampedToScreen();
    void webLinks_data();
    void webLinks();
    void webLinkSettingsAreOpenable();
    void titleAndButtonsNeedNoShaping();
    void titleAndButtonsArePlainFaceMadeBold();
};

// Every move and key, the year held at the table limits (1901, 2100) and at the ends of
// the engine's years (100, 9999), and a year set outside the tables.
void PiecesTest::navigation_data() {
    // The values streamed into a row must follow the order and the exact types of these columns;
    // Qt Test checks the type at run time and aborts on a mismatch.
    QTest::addColumn<DateState>("from");
    QTest::addColumn<Step>("step");
    QTest::addColumn<DateState>("to");
    // The typed parameter lets a plain Move or GridKey turn into a Step on the way in. Streamed
    // directly, the value would keep its own type and not match the Step column.
    const auto row = [](const char* name, DateState from, Step step, DateState to) {
        QTest::newRow(name) << from << step << to;
    };
    // Moves: the day becomes the 1st, year moves keep the month.
    row("previous year from 29 Feb", ymd(2024, 2, 29), Move::PreviousYear, ymd(2023, 2, 1));
    // The 15th is not carried over: a month move starts at the 1st, so there is no day that the
    // new month could lack.
    row("previous month", ymd(2024, 3, 15), Move::PreviousMonth, ymd(2024, 2, 1));
    row("previous month over the year", ymd(2024, 1, 20), Move::PreviousMonth, ymd(2023, 12, 1));
    // From 31 January a kept day would give 31 February; starting at the 1st avoids having to fit
    // the day.
    row("next month", ymd(2024, 1, 31), Move::NextMonth, ymd(2024, 2, 1));
    row("next month over the year", ymd(2023, 12, 5), Move::NextMonth, ymd(2024, 1, 1));
    row("next year", ymd(2024, 2, 29), Move::NextYear, ymd(2025, 2, 1));
    // The one move whose day is not the 1st: year, month and day all come from the date
    // navigation() hands to applyMove().
    row("today", ymd(1950, 7, 7), Move::Today, ymd(2024, 2, 14));
    // Keys: arrows that leave the month land on the 1st or the last day; Page Up and
    // Page Down are the month moves.
    row("Right within the month", ymd(2024, 2, 28), GridKey::Right, ymd(2024, 2, 29));
    row("Right on 31 Jan", ymd(2024, 1, 31), GridKey::Right, ymd(2024, 2, 1));
    row("Down within the month", ymd(2024, 1, 3), GridKey::Down, ymd(2024, 1, 10));
    // 28 + 7 = 35 runs past the 31 days of January. The selection stops at 1 February instead of
    // counting on to the 4th.
    row("Down past the end lands on the 1st", ymd(2024, 1, 28), GridKey::Down, ymd(2024, 2, 1));
    row("Left within the month", ymd(2024, 1, 5), GridKey::Left, ymd(2024, 1, 4));
    row("Left on 1 Mar of a leap year", ymd(2024, 3, 1), GridKey::Left, ymd(2024, 2, 29));
    // 3 - 7 is before the 1st, so the selection goes to the last day of February, the 28th in
    // 2023, and not to the 24th, a full week back.
    row("Up before the 1st lands on the last day", ymd(2023, 3, 3), GridKey::Up,
        ymd(2023, 2, 28));
    row("Up over the year", ymd(2024, 1, 5), GridKey::Up, ymd(2023, 12, 31));
    row("Page Up on 15 Mar", ymd(2024, 3, 15), GridKey::PageUp, ymd(2024, 2, 1));
    row("Page Down on 31 Jan", ymd(2024, 1, 31), GridKey::PageDown, ymd(2024, 2, 1));
    // A key without a meaning for the grid leaves the whole state alone, the day included; it must
    // not reset to the 1st as a month move does.
    row("any other key", ymd(2024, 7, 9), GridKey::Other, ymd(2024, 7, 9));
    // The table limits hold the year; the month still moves.
    row("previous year held at 1901", ymd(1901, 3, 3), Move::PreviousYear, ymd(1901, 3, 1));
    // Holding the year does not stop the month from wrapping, so a step back from January 1901
    // shows December 1901, a later month than before. The rows at 2100, 9999 and 100 follow the
    // same pattern.
    row("previous month from Jan 1901", ymd(1901, 1, 15), Move::PreviousMonth, ymd(1901, 12, 1));
    row("Left on 1 Jan 1901", ymd(1901, 1, 1), GridKey::Left, ymd(1901, 12, 31));
    row("next month from Dec 2100", ymd(2100, 12, 31), Move::NextMonth, ymd(2100, 1, 1));
    row("Page Down in Dec 2100", ymd(2100, 12, 9), GridKey::PageDown, ymd(2100, 1, 1));
    row("Page Up in Jan 1901", ymd(1901, 1, 9), GridKey::PageUp, ymd(1901, 12, 1));
    row("next year held at 2100", ymd(2100, 5, 5), Move::NextYear, ymd(2100, 5, 1));
    // The last day's successor would be 1 January 2101. The year is held, the month and day still
    // change, and the result is the first day of the same year.
    row("Right on 31 Dec 2100", ymd(2100, 12, 31), GridKey::Right, ymd(2100, 1, 1));
    row("Down on 28 Dec 2100", ymd(2100, 12, 28), GridKey::Down, ymd(2100, 1, 1));
    row("next year into 2100", ymd(2099, 12, 31), Move::NextYear, ymd(2100, 12, 1));
    // Guards the range of the tables: 2049 to 2050 has to be an ordinary change of year, with no
    // holding.
    row("Right on 31 Dec 2049, no longer an edge", ymd(2049, 12, 31), GridKey::Right,
        ymd(2050, 1, 1));
    // A year set outside the tables is not pulled back into them; only a step onto 1900
    // or 2101 is held.
    row("year moves freely above 2101", ymd(2110, 3, 3), Move::NextYear, ymd(2111, 3, 1));
    // The step stays within 2101 but goes forward, so the year is held to 2100 while the month
    // still advances from February to March.
    row("forward into 2101 is held", ymd(2101, 2, 9), Move::NextMonth, ymd(2100, 3, 1));
    // Direction matters: the same year 2101 that a forward step may not enter is reached when
    // stepping back from January 2102, so the hold must look at the move and not just at the
    // resulting year.
    row("back from 2102 reaches 2101", ymd(2102, 1, 9), Move::PreviousMonth, ymd(2101, 12, 1));
    // The lower side mirrors this: moving back from 1850 gives 1849, neither held nor lifted to
    // 1901.
    row("below 1900 moves freely", ymd(1850, 6, 6), Move::PreviousYear, ymd(1849, 6, 1));
    // The ends of the engine's years hold like the table limits.
    row("next year below the end", ymd(9998, 7, 7), Move::NextYear, ymd(9999, 7, 1));
    row("next year held at 9999", ymd(9999, 5, 5), Move::NextYear, ymd(9999, 5, 1));
    row("next month from Dec 9999", ymd(9999, 12, 31), Move::NextMonth, ymd(9999, 1, 1));
    row("Right on 31 Dec 9999", ymd(9999, 12, 31), GridKey::Right, ymd(9999, 1, 1));
    row("Down on 28 Dec 9999", ymd(9999, 12, 28), GridKey::Down, ymd(9999, 1, 1));
    row("previous year held at 100", ymd(100, 5, 5), Move::PreviousYear, ymd(100, 5, 1));
    row("previous month from Jan 100", ymd(100, 1, 9), Move::PreviousMonth, ymd(100, 12, 1));
    row("Left on 1 Jan 100", ymd(100, 1, 1), GridKey::Left, ymd(100, 12, 31));
    // Two rules meet here: 3 - 7 falls before the 1st, so the last day of the previous month is
    // wanted, and the year may not go below 100. The result is 31 December of year 100 itself.
    row("Up on 3 Jan 100", ymd(100, 1, 3), GridKey::Up, ymd(100, 12, 31));
}

// Applies one step to a copy of the starting date and compares the result. Moves and keys go
// through different functions; only applyMove() is given a date for today, fixed here so that the
// expected values never depend on the day the test runs.
void PiecesTest::navigation() {
    QFETCH(DateState, from);
    QFETCH(Step, step);
    QFETCH(DateState, to);
    DateState state = from;
    // get_if yields null when the step holds a key. A Step has just two alternatives, so std::get
    // in the other branch cannot throw.
    if (const Move* move = std::get_if<Move>(&step))
        applyMove(state, *move, QDate(2024, 2, 14));
    else
        applyKey(state, std::get<GridKey>(step));
    QCOMPARE(show(state), show(to));
}

// The index of a toolbar picture picks the move: 0 to 4 run from the previous year to today. An
// index on either side of that range, 5 or -1, has to give an empty optional and not a
// neighbouring move.
void PiecesTest::toolbarIndex_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<std::optional<Move>>("move");
    QTest::newRow("0") << 0 << std::optional(Move::PreviousYear);
    QTest::newRow("1") << 1 << std::optional(Move::PreviousMonth);
    QTest::newRow("2") << 2 << std::optional(Move::NextMonth);
    QTest::newRow("3") << 3 << std::optional(Move::NextYear);
    QTest::newRow("4") << 4 << std::optional(Move::Today);
    QTest::newRow("5, past the pictures") << 5 << std::optional<Move>();
    QTest::newRow("-1") << -1 << std::optional<Move>();
}

void PiecesTest::toolbarIndex() {
    QFETCH(int, index);
    QFETCH(std::optional<Move>, move);
    // An empty optional equals only another empty one, so the rows for 5 and -1 fail if any move
    // at all comes back.
    QVERIFY(toolbarMove(index) == move);
}

// A date's state within the engine's years, and the state the clock's date starts at,
// within the table years.
void PiecesTest::stateOfClockDate_data() {
    // The two expected columns differ in the range the year is fitted to: "state" allows 100 to
    // 9999, "start" allows 1901 to 2100. Month and day are kept unless the fitted year lacks the
    // day.
    QTest::addColumn<QDate>("today");
    QTest::addColumn<DateState>("state");
    QTest::addColumn<DateState>("start");
    const auto row = [](const char* name, QDate today, DateState state, DateState start) {
        QTest::newRow(name) << today << state << start;
    };
    row("inside the tables", QDate(2024, 2, 14), ymd(2024, 2, 14), ymd(2024, 2, 14));
    row("last day of the last year", QDate(2100, 12, 31), ymd(2100, 12, 31), ymd(2100, 12, 31));
    row("first day of the first year", QDate(1901, 1, 1), ymd(1901, 1, 1), ymd(1901, 1, 1));
    // 2101 is a year the engine can hold, so the state keeps it. The start is pulled to 2100 by
    // changing the year alone, which leaves 1 June.
    row("after the last year", QDate(2101, 6, 1), ymd(2101, 6, 1), ymd(2100, 6, 1));
    row("the last lunar day, in 2101", QDate(2101, 1, 28), ymd(2101, 1, 28), ymd(2100, 1, 28));
    // Only the year changes, so the last day of 1900 starts at the last day of 1901, not at the
    // nearest table day, 1 January 1901.
    row("before the first year", QDate(1900, 12, 31), ymd(1900, 12, 31), ymd(1901, 12, 31));
    // 2104 is a leap year and 2100 is not. Replacing the year alone would leave 29 February 2100,
    // a date that does not exist, so the day drops to the 28th.
    row("leap day onto 2100", QDate(2104, 2, 29), ymd(2104, 2, 29), ymd(2100, 2, 28));
    row("last year the engine holds", QDate(9999, 12, 31), ymd(9999, 12, 31), ymd(2100, 12, 31));
    row("first year the engine holds", QDate(100, 1, 1), ymd(100, 1, 1), ymd(1901, 1, 1));
    // 32767 still fits the 16-bit year, but the engine ends at 9999, so fitting by the field's own
    // range would not be enough.
    row("16-bit maximum", QDate(32767, 12, 31), ymd(9999, 12, 31), ymd(2100, 12, 31));
    // Cast straight to 16 bits, 40000 would become -25536 and then be fitted to the lower end. The
    // expected 9999 holds only if the year is fitted before it is narrowed.
    row("past 16 bits", QDate(40000, 6, 1), ymd(9999, 6, 1), ymd(2100, 6, 1));
    // Both fitted years, 9999 and 2100, are common years, so the leap day moves to the 28th in
    // each column.
    row("leap day fitted", QDate(40000, 2, 29), ymd(9999, 2, 28), ymd(2100, 2, 28));
    row("year 1", QDate(1, 3, 4), ymd(100, 3, 4), ymd(1901, 3, 4));
    row("before the common era", QDate(-5, 6, 7), ymd(100, 6, 7), ymd(1901, 6, 7));
    // An invalid QDate has no usable year, month or day; it gives 1 January of the first year of
    // each range.
    row("no date", QDate(), ymd(100, 1, 1), ymd(1901, 1, 1));
}

// Checks the two conversions and then the today move with the same date, so the button and the
// start of the program cannot come to disagree about a clock outside the tables.
void PiecesTest::stateOfClockDate() {
    QFETCH(QDate, today);
    QFETCH(DateState, state);
    QFETCH(DateState, start);
    QCOMPARE(show(dateStateOf(today)), show(state));
    QCOMPARE(show(clockStateOf(today)), show(start));
    // The today move takes the clock's state.
    DateState moved = ymd(2024, 5, 6);
    applyMove(moved, Move::Today, today);
    QCOMPARE(show(moved), show(start));
}

// Fixes the numeric values behind GridKey as well as the mapping: the four arrows give 37 to 40,
// the page keys 33 and 34. A letter, a modifier pressed alone and Home give 0.
void PiecesTest::qtKeys_data() {
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("code");
    QTest::newRow("Right") << int(Qt::Key_Right) << 39;
    QTest::newRow("Down") << int(Qt::Key_Down) << 40;
    QTest::newRow("Left") << int(Qt::Key_Left) << 37;
    QTest::newRow("Up") << int(Qt::Key_Up) << 38;
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 33;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 34;
    QTest::newRow("letter") << int(Qt::Key_A) << 0;
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << 0;
    QTest::newRow("Home") << int(Qt::Key_Home) << 0;
}

void PiecesTest::qtKeys() {
    QFETCH(int, qtKey);
    QFETCH(int, code);
    // Compared as numbers, so renumbering the enumerators fails here even when the mapping between
    // names is still right.
    QCOMPARE(int(gridKeyFromQt(qtKey)), code);
}

// The table goes from families with an allowed base name to prefixes, suffixes and names refused
// outright. Several rows come in pairs that differ only in case, because some rules ignore it and
// others do not.
void PiecesTest::fontFilter_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("listed");
    QTest::newRow("Times New Roman") << "Times New Roman" << true;
    // The plain family passes but longer names that begin with it do not; the same holds for Arial
    // and Courier New below.
    QTest::newRow("Times New Roman Baltic") << "Times New Roman Baltic" << false;
    QTest::newRow("Arial") << "Arial" << true;
    QTest::newRow("Arial Black") << "Arial Black" << false;
    QTest::newRow("Arial Narrow") << "Arial Narrow" << false;
    // The exemption for the plain name ignores case: without that, ARIAL would count as a longer
    // Arial and be dropped.
    QTest::newRow("ARIAL in capitals") << "ARIAL" << true;
    QTest::newRow("Courier New") << "Courier New" << true;
    QTest::newRow("Courier New CE") << "Courier New CE" << false;
    // Unlike Arial, here the bare name is refused too, together with all that begins with it, in
    // any case.
    QTest::newRow("MingLiU") << "MingLiU" << false;
    QTest::newRow("mingliu_hkscs") << "mingliu_hkscs" << false;
    QTest::newRow("MINGLIU-ExtB") << "MINGLIU-ExtB" << false;
    QTest::newRow("PMingLiU") << "PMingLiU" << false;
    QTest::newRow("PMingLiU-ExtB") << "PMingLiU-ExtB" << false;
    // A leading @ marks the variant of a font for vertical writing on Windows; the same face
    // without the sign passes in a row below.
    QTest::newRow("vertical face") << "@宋体" << false;
    QTest::newRow("方正 face") << "方正舒体" << false;
    QTest::newRow("华文 face") << "华文行楷" << false;
    QTest::newRow("GB 18030 face") << "SimSun-18030" << false;
    // This prefix is matched with its case: MS is refused while Ms in the next row passes.
    QTest::newRow("MS prefix") << "MS Sans Serif" << false;
    QTest::newRow("Ms prefix passes") << "Ms Custom" << true;
    // The suffix is matched with its case as well, so a name ending in lower-case bold stays in
    // the list.
    QTest::newRow("Bold suffix") << "Segoe UI Bold" << false;
    QTest::newRow("bold suffix passes") << "Segoe UI bold" << true;
    QTest::newRow("WINGDINGS") << "WINGDINGS" << false;
    QTest::newRow("Webdings") << "Webdings" << false;
    QTest::newRow("Wingdings 3") << "Wingdings 3" << false;
    QTest::newRow("Symbol") << "Symbol" << false;
    QTest::newRow("Bookshelf Symbol 7") << "Bookshelf Symbol 7" << false;
    QTest::newRow("david") << "David" << false;
    QTest::newRow("MV Boli") << "MV Boli" << false;
    QTest::newRow("Simplified Arabic Fixed") << "Simplified Arabic Fixed" << false;
    // The name is shorter than the prefixes it is compared with. It must not count as a match
    // merely because the prefix begins with it.
    QTest::newRow("short name vs long prefix") << "Ari" << true;
    QTest::newRow("宋体") << "宋体" << true;
    QTest::newRow("Noto Serif CJK SC") << "Noto Serif CJK SC" << true;
    // Symbol is refused by equality. A prefix test would wrongly drop Symbola too.
    QTest::newRow("Symbol-like but not equal") << "Symbola" << true;
    QTest::newRow("empty") << "" << true;
}

void PiecesTest::fontFilter() {
    QFETCH(QString, name);
    QFETCH(bool, listed);
    QCOMPARE(fontPassesFilter(name), listed);
}

// Each row lists the names in use in order of weight: first the name asked for, then the faces it
// was resolved to. The expected number is a position in the list in shownFamily(), or -1 when
// nothing in use is listed.
void PiecesTest::shownFamily_data() {
    QTest::addColumn<QStringList>("inUse");
    QTest::addColumn<int>("expected");
    // The chooser's list: Chinese faces only.
    QTest::newRow("chosen by its name") << QStringList{"Noto Serif CJK SC"} << 2;
    QTest::newRow("a default, resolved to a listed face")
        << QStringList{"Sans Serif", "Noto Sans CJK SC", "Noto Sans CJK SC"} << 1;
    // The first two names are not in the chooser, so the search has to go on to the third and must
    // not give up at the resolved Latin face.
    QTest::newRow("resolved to a Latin face that borrows the Chinese")
        << QStringList{"Sans Serif", "DejaVu Sans", "Noto Sans CJK SC"} << 1;
    QTest::newRow("a substituted 宋体") << QStringList{"宋体", "AR PL UMing CN"} << 0;
    // Both names are listed, at 2 and at 1. The order of the names in use decides, so 2 wins;
    // walking the chooser's list first would give 1.
    QTest::newRow("the name wins over the resolved face")
        << QStringList{"Noto Serif CJK SC", "Noto Sans CJK SC"} << 2;
    QTest::newRow("nothing listed") << QStringList{"Sans Serif", "DejaVu Sans"} << -1;
    QTest::newRow("nothing known") << QStringList{} << -1;
}

void PiecesTest::shownFamily() {
    QFETCH(QStringList, inUse);
    QFETCH(int, expected);
    // The expected indices of the table count in this list, so an entry added before another
    // shifts them.
    const QStringList listed{"AR PL UMing CN", "Noto Sans CJK SC", "Noto Serif CJK SC"};
    QCOMPARE(shownFamilyIndex(listed, inUse), expected);
}

// The input is the installed Chinese families in an arbitrary order; the answer may depend on the
// names but not on where they stand in the list.
void PiecesTest::chineseSans_data() {
    QTest::addColumn<QStringList>("chinese");
    QTest::addColumn<QString>("expected");
    // The Japanese variant comes first in the list and is a sans face too, yet the Simplified
    // Chinese one is taken.
    QTest::newRow("Debian with Noto CJK")
        << QStringList{"Noto Serif CJK SC", "Noto Sans CJK JP", "Noto Sans CJK SC"}
        << "Noto Sans CJK SC";
    QTest::newRow("WenQuanYi before a Ming face")
        << QStringList{"AR PL UMing CN", "WenQuanYi Zen Hei"} << "WenQuanYi Zen Hei";
    // No family here is a known favourite. Among the two sans names Alpha Hei sorts before Zeta
    // Sans SC, although it is last in the list.
    QTest::newRow("another sans face, by name order")
        << QStringList{"Zeta Sans SC", "AR PL UMing CN", "Alpha Hei"} << "Alpha Hei";
    // Without a sans face any Chinese face is better than none; again the first by name is taken,
    // not the first given.
    QTest::newRow("no sans face") << QStringList{"Zeta Song", "AR PL UMing CN"} << "AR PL UMing CN";
    QTest::newRow("none") << QStringList{} << QString();
}

void PiecesTest::chineseSans() {
    QFETCH(QStringList, chinese);
    QFETCH(QString, expected);
    QCOMPARE(chineseSansFace(chinese), expected);
}

// These rows depend on the machine: one name is looked up among the installed fonts, and the
// answer for DejaVu Sans is asked of Qt, so the table holds with or without that font.
void PiecesTest::installedFamilies_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("installed");
    // An installed face, as Qt itself resolves it one name at a time.
    QString face;
    // Takes the first family that Qt both lists and confirms by name. The second question is
    // needed because a listed name need not be a real face; private families, meant for the
    // system's own use, are passed over.
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::hasFamily(family) && !QFontDatabase::isPrivateFamily(family)) {
            face = family;
            break;
        }
    // With no usable font the first two rows would carry an empty name and expect it to be
    // installed, so the function ends here with a clear message.
    QVERIFY2(!face.isEmpty(), "no font installed");
    QTest::newRow("an installed face") << face << true;
    QTest::newRow("its name in other case") << face.toUpper() << true;
    // Qt writes the foundry in brackets after a family. The whole name has to be understood as the
    // family before the bracket, so both sides of this row ask about DejaVu Sans.
    QTest::newRow("with a foundry") << "DejaVu Sans [Unknown Foundry]"
                                    << QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans"));
    // Qt lists these generic names among its families; no face is called so.
    QTest::newRow("Qt's Sans Serif") << "Sans Serif" << false;
    QTest::newRow("Qt's Monospace") << "Monospace" << false;
    QTest::newRow("fontconfig's serif") << "serif" << false;
    QTest::newRow("no such face") << "Calendar Test Face" << false;
    QTest::newRow("empty") << QString() << false;
}

void PiecesTest::installedFamilies() {
    QFETCH(QString, family);
    QFETCH(bool, installed);
    QCOMPARE(fontFamilyInstalled(family), installed);
}

void PiecesTest::songtiSubstitutes_data() {
    QTest::addColumn<QStringList>("all");
    QTest::addColumn<QStringList>("chinese");
    QTest::addColumn<QStringList>("expected");
    // The sans face is left out entirely once a serif face is present, not merely put behind it.
    QTest::newRow("Debian with Noto CJK")
        << QStringList{"DejaVu Sans", "Noto Sans CJK SC", "Noto Serif CJK SC"}
        << QStringList{"Noto Sans CJK SC", "Noto Serif CJK SC"} << QStringList{"Noto Serif CJK SC"};
    QTest::newRow("SimSun under its Latin name first")
        << QStringList{"SimSun", "NSimSun", "Noto Serif CJK SC"}
        << QStringList{"SimSun", "NSimSun", "Noto Serif CJK SC"}
        << QStringList{"SimSun", "NSimSun", "Noto Serif CJK SC"};
    QTest::newRow("Ming face") << QStringList{"AR PL UMing CN"} << QStringList{"AR PL UMing CN"}
                               << QStringList{"AR PL UMing CN"};
    // A sans face is accepted as a last resort, since it can at least show the characters.
    QTest::newRow("only a sans face")
        << QStringList{"WenQuanYi Zen Hei"} << QStringList{"WenQuanYi Zen Hei"}
        << QStringList{"WenQuanYi Zen Hei"};
    // The list has to stay empty: DejaVu Sans is installed but is not among the Chinese faces, so
    // it may not fill the gap.
    QTest::newRow("no Chinese face")
        << QStringList{"DejaVu Sans"} << QStringList{} << QStringList{};
    // The two inputs are in different orders and the result follows neither: CN and SC first, then
    // TW, HK and JP. This keeps the chosen face from changing with the order in which a system
    // reports its fonts.
    QTest::newRow("the Simplified faces first, whatever the system's order")
        << QStringList{"Noto Serif CJK HK", "Noto Serif CJK JP", "AR PL UMing TW",
                       "Noto Serif CJK SC", "AR PL UMing CN"}
        << QStringList{"Noto Serif CJK JP", "Noto Serif CJK HK", "AR PL UMing TW",
                       "Noto Serif CJK SC", "AR PL UMing CN"}
        << QStringList{"AR PL UMing CN", "Noto Serif CJK SC", "AR PL UMing TW", "Noto Serif CJK HK",
                       "Noto Serif CJK JP"};
}

void PiecesTest::songtiSubstitutes() {
    QFETCH(QStringList, all);
    QFETCH(QStringList, chinese);
    QFETCH(QStringList, expected);
    // The leading :: is required. Inside the class the bare name means this test slot, which hides
    // the free function under test; the same applies to the other calls written this way.
    QCOMPARE(::songtiSubstitutes(all, chinese), expected);
}

// Cell corners fall on fractions of a pixel, and halves go to the even neighbour. One even and one
// odd case are needed: 66.5 and 197.5 would give 67 and 198 when rounding halves up, so only the
// first tells the two rules apart.
void PiecesTest::cellOriginRoundsHalfToEven() {
    // SW 458.5 gives cells 65.5 wide: column 1 starts at 66.5 -> 66, column 3 at 197.5 -> 198.
    const GridGeometry g{458.5f, 226.0f, 16.0f};
    QCOMPARE(g.cellOrigin(1, 0).x(), 66);
    QCOMPARE(g.cellOrigin(3, 0).x(), 198);
    QCOMPARE(g.cellOrigin(0, 0), QPoint(1, 22));
    // Rows of (226 - 16 - 4) / 6 = 34.333: row 3 starts at 22 + 103 = 125.
    QCOMPARE(g.cellOrigin(0, 3).y(), 125);
    // (227 - 16 - 4) / 6 = 34.5, a height chosen so that odd rows end on a half and the rounding
    // shows in the y direction as well.
    const GridGeometry halfRows{457.0f, 227.0f, 16.0f}; // rows 34.5 high
    QCOMPARE(halfRows.cellOrigin(0, 1).y(), 56);        // 22 + 34.5 = 56.5 -> 56
    QCOMPARE(halfRows.cellOrigin(0, 3).y(), 126);       // 22 + 103.5 = 125.5 -> 126
    // Width and height stay fractions; only the finished origin is rounded. Rounding the width to
    // 65 first would lose 2 pixels over the seven columns of a picture 457 wide.
    QCOMPARE(halfRows.cellWidth(), 457.0f / 7);
    QCOMPARE(halfRows.cellHeight(), 34.5f);
}

namespace {
// Counts how often the grid asks for today.
class CountingClock final : public Clock {
public:
    QDate today() const override {
        ++calls;
        return QDate(2024, 2, 14);
    }
    // Mutable because today() is const in the interface, yet has to count.
    mutable int calls = 0;
};
} // namespace

// A plan built from several readings could mark two days, or none, if midnight passed between
// them. The count covers the model's construction and the selection too, so neither may ask the
// clock on its own.
void PiecesTest::monthPlanReadsClockOnce() {
    const auto clock = std::make_shared<CountingClock>();
    MonthModel model(clock);
    model.select(2024, 2, 20);
    const QVector<DayCell> cells = planMonth(model, {457, 227}, QFont(), nullptr).cells;
    // February 2024 has 29 days: the plan holds one cell for each day and none for the blanks
    // before and after them.
    QCOMPARE(cells.size(), 29);
    QCOMPARE(clock->calls, 1);
    // Selection and today lie on different days, the 20th and the 14th, so a mix-up of the two
    // marks shows in one of these comparisons.
    for (const DayCell& cell : cells) {
        QCOMPARE(cell.bold, cell.day == 20);
        QCOMPARE(cell.tone == DayTone::Today, cell.day == 14);
    }
}

namespace {
// A CJK face with a taller line than the Latin default, at 96 dpi like a plain screen.
QImage picture(QSize size) {
    // A new QImage holds undefined pixels. Tests that compare pictures therefore fill it first or
    // rely on the painting to cover it completely.
    QImage image(size, QImage::Format_RGB32);
    // 3780 dots per metre are 96 dpi (3780 x 0.0254 = 96.01). Fonts sized in points get their
    // pixel height from the device, so fixing it here keeps measured and painted text the same on
    // any screen.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image;
}
QFont cjkFont() {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSize(10);
    return font;
}
// Pixels of the grid lines below the header that are not the line colour.
int pixelsOnGridLines(const QImage& image, const GridGeometry& g) {
    // Counts wrong pixels on the six lines between the seven columns, from just below the header,
    // and on the five lines between the six rows. A wrong pixel at a crossing counts twice, which
    // does no harm because the caller wants exactly 0. The colours compared are those of the light
    // set.
    int bad = 0;
    for (int k = 1; k <= 6; ++k)
        for (int y = g.rowLine(0) + 1; y < image.height(); ++y)
            bad += image.pixelColor(g.columnLine(k), y) != GridColours::light.gridLine;
    for (int k = 1; k <= 5; ++k)
        for (int x = 0; x < image.width(); ++x)
            bad += image.pixelColor(x, g.rowLine(k)) != GridColours::light.gridLine;
    return bad;
}
// The model showing a day, with `today` and, when asked, the official schedule.
std::unique_ptr<MonthModel> modelOn(QDate day, QDate today, bool scheduled = false) {
    // Selected day and today are given separately, so a test can put both on one cell or keep them
    // apart. The fixed clock makes the marks independent of the real date.
    auto model = std::make_unique<MonthModel>(std::make_shared<FixedClock>(today));
    if (scheduled)
        model->setSchedule(holidays::Schedule::builtIn());
    model->select(day.year(), day.month(), day.day());
    return model;
}
} // namespace

void PiecesTest::crowdedMonthsFit_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QSize>("size");
    // One pixel is enough: the picture is there only to lend its resolution to the measuring of
    // the font.
    const QImage probe = picture({1, 1});
    const QSize fitting = minimumGridPicture(cjkFont(), &probe);
    // Five months at four sizes make 20 rows. The first size is computed from the font and not
    // written down, because it changes with the font's version; the last is far too small for the
    // text and checks that lines are left out instead of spilling.
    const struct {
        int year, month;
    } months[] = {{2024, 2}, {2024, 9}, {2024, 10}, {2023, 6}, {2025, 10}};
    const struct {
        const char* name;
        QSize size;
    } sizes[] = {{"default", fitting}, {"design", {457, 227}}, {"odd", {517, 389}},
                 {"tiny", {120, 90}}};
    for (const auto& m : months)
        for (const auto& s : sizes)
            QTest::addRow("%d-%02d %s", m.year, m.month, s.name) << m.year << m.month << s.size;
}

// Every line drawn lies whole inside its cell and within its width, the lines drawn are the
// most important ones, and no pixel of text lands on a line.
void PiecesTest::crowdedMonthsFit() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QSize, size);
    QImage image = picture(size);
    // QFontInfo names the face really used, which may be a substitute for the one asked for. With
    // another face the measurements below would say nothing about the case meant here.
    QVERIFY2(QFontInfo(cjkFont()).family() == QStringLiteral("Noto Sans CJK SC"),
             "fonts-noto-cjk is needed");
    // Selected day and today fall on the same cell, the 10th, which then has to find room for bold
    // text and the frame together.
    const auto model = modelOn(QDate(year, month, 10), QDate(year, month, 10), true);
    const MonthPlan plan = planMonth(*model, QSizeF(size), cjkFont(), &image);
    const QFontMetrics regular(plan.font, &image);
    // Makes sure the font is really a tall one; with lower lines the test would pass without
    // meeting the crowded case.
    QVERIFY(regular.lineSpacing() >= 16);
    const bool fitting = size == minimumGridPicture(cjkFont(), &image);
    for (const DayCell& cell : plan.cells) {
        const QString where = QStringLiteral("%1-%2-%3").arg(year).arg(month).arg(cell.day);
        // The selected day is drawn bold and bold text is usually wider, so it must be measured in
        // the font it is painted with.
        const QFontMetrics metrics(cell.bold ? plan.boldFont : plan.font, &image);
        QVERIFY2(cell.drawn.size() <= cell.lines.size(), qPrintable(where));
        // Line i drawn is compared with line i of the cell's full text. Lines may be missing at
        // the end but not in the middle, which is how the most important ones are known to be
        // kept.
        for (int i = 0; i < cell.drawn.size(); ++i) {
            const DrawnLine& line = cell.drawn[i];
            QVERIFY2(cell.rect.contains(line.rect), qPrintable(where));
            QVERIFY2(metrics.horizontalAdvance(line.text) <= line.rect.width(), qPrintable(where));
            QVERIFY2(line.rect.height() == metrics.height(), qPrintable(where));
            // A drawn text that differs must be a shortened one: without its final … it has to be
            // the beginning of the same line. A full text abcdef may appear as abc… but not as
            // abd….
            if (line.text != cell.lines[i]) {
                QVERIFY2(line.text.endsWith(u'…'), qPrintable(where));
                QVERIFY2(cell.lines[i].startsWith(line.text.chopped(1)), qPrintable(where));
            }
            if (!cell.markRect.isEmpty())
                QVERIFY2(!line.rect.intersects(cell.markRect), qPrintable(where));
        }
        if (!cell.markRect.isEmpty())
            QVERIFY2(cell.rect.contains(cell.markRect), qPrintable(where));
        // At the default size three whole lines fit, and the mark beside the first.
        if (fitting) {
            // A day with fewer than three lines needs only those it has: with 2 lines the minimum
            // is 2, with 5 it is 3. The explicit type is needed because 3 is an int and size() is
            // a qsizetype.
            QVERIFY2(cell.drawn.size() >= std::min<qsizetype>(3, cell.lines.size()),
                     qPrintable(where));
            QVERIFY2(cell.drawn.first().text == cell.lines.first(), qPrintable(where));
            QVERIFY2(cell.mark == DayMark::None || !cell.markRect.isEmpty(), qPrintable(where));
        }
    }
    // Black differs from the colour of the grid lines, so a part of a line that paintMonth()
    // leaves out is counted as wrong.
    image.fill(Qt::black);
    QPainter painter(&image);
    paintMonth(painter, plan);
    painter.end();
    // The count needs columns at least 10 pixels wide and more than 40 pixels below the header
    // value H. For the 120 x 90 picture this means it runs only while H is below 50.
    if (size.width() >= 7 * 10 && size.height() > plan.geometry.H + 40)
        QCOMPARE(pixelsOnGridLines(image, plan.geometry), 0);
}

namespace {

// Contrast ratio of two colours by their relative luminance (WCAG 2), 1..21.
double contrast(const QColor& a, const QColor& b) {
    // Each channel is turned from its stored sRGB value to linear light, then weighted, green most
    // and blue least. Black on white gives (1 + 0.05) / (0 + 0.05) = 21 and two equal colours give
    // 1. The larger luminance goes on top, so the order of the arguments does not matter.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](int value) {
            const double v = value / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) +
               0.0722 * channel(c.blue());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Sets just the two roles that tell a dark theme from a light one here; all others keep the values
// of a default palette.
QPalette paletteOf(const QColor& window, const QColor& text) {
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    return palette;
}

} // namespace

void PiecesTest::darkPalette_data() {
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("dark");
    QTest::newRow("Qt's own") << QPalette() << false;
    QTest::newRow("Fusion") << paletteOf(QColor(239, 239, 239), Qt::black) << false;
    QTest::newRow("Adwaita") << paletteOf(QColor(246, 245, 244), QColor(46, 52, 54)) << false;
    QTest::newRow("qt6ct darker") << paletteOf(QColor(0x30, 0x2f, 0x2e), Qt::white) << true;
    QTest::newRow("Adwaita dark") << paletteOf(QColor(53, 53, 53), QColor(238, 238, 236))
                                  << true;
    // The same grey window counts as light with black text and as dark with white text. The
    // decision therefore has to weigh the text against the window and cannot use a fixed limit for
    // the window alone.
    QTest::newRow("mid grey, dark text") << paletteOf(QColor(128, 128, 128), Qt::black)
                                         << false;
    QTest::newRow("mid grey, light text") << paletteOf(QColor(128, 128, 128), Qt::white)
                                          << true;
}

void PiecesTest::darkPalette() {
    QFETCH(QPalette, palette);
    QFETCH(bool, dark);
    QCOMPARE(isDarkPalette(palette), dark);
    // Compares addresses, so gridColoursFor() must return a reference to one of the two shared
    // sets and not to a copy with equal colours.
    QCOMPARE(&gridColoursFor(palette), dark ? &GridColours::dark : &GridColours::light);
}

void PiecesTest::textContrast() {
    // Every text colour against every colour it is drawn on, 4.5:1; the marks and the
    // warning's border, 3:1. The title and the messages on the windows of the themes in
    // the palette table above.
    struct Pair {
        QString name;
        QColor front, back;
        double least;
    };
    // Lists what is drawn on what for one colour set. The seven day colours are each paired with
    // both cell backgrounds, since any day can be selected, and the colours used outside the grid
    // with each window colour. With three windows that makes 14 + 6 + 9 = 29 pairs.
    const auto pairs = [](const GridColourSet& s, const QVector<QColor>& windows) {
        QVector<Pair> all;
        // 休 and 班 are characters to be read, so they stand in this list and are held to 4.5 like
        // the text; the event mark and today's frame further down need only 3.
        const std::pair<const char*, QColor> days[] = {
            {"weekday", s.weekdayText}, {"Sunday", s.sundayText}, {"Saturday", s.saturdayText},
            {"today", s.todayText},     {"day off", s.dayOffText}, {"休", s.offMark},
            {"班", s.workMark}};
        for (const auto& [name, colour] : days) {
            all.append({QString::fromUtf8(name) + " on the grid", colour, s.background, 4.5});
            all.append({QString::fromUtf8(name) + " selected", colour, s.selectedBackground, 4.5});
        }
        all.append({"weekday names", s.headerText, s.headerBand, 4.5});
        all.append({"event mark on the grid", s.agendaMark, s.background, 3});
        all.append({"event mark selected", s.agendaMark, s.selectedBackground, 3});
        all.append({"today's frame on the grid", s.todayFrame, s.background, 3});
        all.append({"today's frame selected", s.todayFrame, s.selectedBackground, 3});
        all.append({"warning", s.warningText, s.warningBackground, 4.5});
        for (const QColor& window : windows) {
            all.append({"title on " + window.name(), s.title, window, 4.5});
            all.append({"error on " + window.name(), s.errorText, window, 4.5});
            all.append({"warning's border on " + window.name(), s.warningBorder, window, 3});
        }
        return all;
    };
    // A new theme is covered by adding its window colour to the matching set. The sets themselves
    // are held by reference, so the test looks at the very colours the program paints with.
    const struct {
        const char* name;
        const GridColourSet& set;
        QVector<QColor> windows;
    } sets[] = {
        {"dark",
         GridColours::dark,
         {QColor(0x30, 0x2f, 0x2e), QColor(50, 50, 50), QColor(53, 53, 53)}},
        {"light", GridColours::light, {QColor(239, 239, 239), QColor(246, 245, 244), Qt::white}},
    };
    for (const auto& set : sets)
        for (const Pair& pair : pairs(set.set, set.windows))
            QVERIFY2(contrast(pair.front, pair.back) >= pair.least,
                     qPrintable(QStringLiteral("%1: %2 %3")
                                    .arg(set.name, pair.name)
                                    .arg(contrast(pair.front, pair.back))));
}

// The outer heights must agree. At scale 1 the main window is 465 + 20 + 5 = 490 high, so the
// other one gets 490 - 20 - 1 = 469. At 1.5 it is 698 + 25 = 723, less 21 is 702, and 702 / 1.5 =
// 468.
void PiecesTest::dockedInfoClientHeight_data() {
    QTest::addColumn<int>("mainClient"); // in the screen's pixels
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("height"); // in Qt's pixels
    // openbox's frames: 1, 20, 1, 5 round the main window, no bottom handle (1) round the
    // information window. At 1.5 Qt's rounded frames (13 + 3 and 13 + 1) gave 467, whose
    // 700.5 pixels openbox took as 700: two short of the main window's outer 723.
    QTest::newRow("scale 1") << 465 << 1.0 << 469;
    QTest::newRow("scale 1.5") << 698 << 1.5 << 468;
    QTest::newRow("scale 2") << 930 << 2.0 << 467;
    // A case that does not come out even: (580 + 25 - 21) / 1.25 = 467.2, rounded to 467.
    QTest::newRow("scale 1.25") << 580 << 1.25 << 467;
}

void PiecesTest::dockedInfoClientHeight() {
    QFETCH(int, mainClient);
    QFETCH(double, ratio);
    QFETCH(int, height);
    // Left, top, right, bottom, in pixels of the screen and not of Qt. That is why the frames are
    // taken off before dividing by the ratio.
    const QMargins mainFrame(1, 20, 1, 5), infoFrame(1, 20, 1, 1);
    QCOMPARE(::dockedInfoClientHeight(mainClient, mainFrame, infoFrame, ratio), height);
    // The outer heights agree to the screen pixel that the rounding to Qt's leaves.
    const double infoOuter = height * ratio + infoFrame.top() + infoFrame.bottom();
    // Rounding to whole Qt pixels is off by at most half of one, which is ratio / 2 on the screen.
    // At 1.25 the outer height is 467 x 1.25 + 21 = 604.75 against 605, well within 0.625.
    QVERIFY(std::abs(infoOuter - (mainClient + mainFrame.top() + mainFrame.bottom())) <= ratio / 2);
}

// A box higher than designed grows evenly up and down around its designed place, so 26 instead of
// 20 starts 3 pixels higher, at 51. One free row has to stay above the grid, and the grid moves
// down only when that is no longer possible.
void PiecesTest::fontBoxPlace_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<int>("gridTop");
    // The design at 96 dpi: the box 105 x 20 at 344, 54; the grid from 80, 6 pixels below.
    QTest::newRow("the design's") << 20 << QRect(344, 54, 105, 20) << 80;
    // A font that needs less than the designed 20 pixels leaves the box as it is; the place never
    // gets lower than the design.
    QTest::newRow("lower than the design's") << 16 << QRect(344, 54, 105, 20) << 80;
    QTest::newRow("a Chinese face") << 26 << QRect(344, 51, 105, 26) << 80;
    // 49 + 30 = 79, so row 79 stays free and the grid can still start at 80.
    QTest::newRow("just clear of the grid") << 30 << QRect(344, 49, 105, 30) << 80;
    // One more pixel makes the box end at 80; with the free row the grid starts at 81.
    QTest::newRow("one more") << 31 << QRect(344, 49, 105, 31) << 81;
    // Growing evenly would start the box at 44, but it rises by no more than 6 pixels, to 48. It
    // then ends at 88 and the grid starts at 89.
    QTest::newRow("20 pt") << 40 << QRect(344, 48, 105, 40) << 89;
}

void PiecesTest::fontBoxPlace() {
    QFETCH(int, height);
    QFETCH(QRect, box);
    QFETCH(int, gridTop);
    const FontBoxPlace place = ::fontBoxPlace(QRect(344, 54, 105, 20), 80, height);
    QCOMPARE(place.box, box);
    QCOMPARE(place.gridTop, gridTop);
    // QRect::bottom() is the last row inside the box, so this says that box and grid do not share
    // a row.
    QVERIFY(place.box.bottom() < place.gridTop);
}

// The largest client size is the available area less the frame: 512 x 364 leaves 510 x 339. The
// wanted size is raised to the least size first and cut to the screen last, so the screen wins
// over both.
void PiecesTest::dialogSizeOnScreen_data() {
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QSize>("least");
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("size");
    // A default QSize is invalid, -1 x -1. The test turns it into 0 x 0, which asks for no least
    // size.
    const QSize none;
    // 1024 x 768 at scale 2 is 512 x 384 with a panel of 20 at the bottom; frame 1+1, 20+5.
    QTest::newRow("fits") << QSize(400, 300) << none << QSize(1366, 740) << QSize(400, 300);
    QTest::newRow("exactly with its frame")
        << QSize(510, 339) << none << QSize(512, 364) << QSize(510, 339);
    QTest::newRow("too high") << QSize(566, 597) << none << QSize(512, 364) << QSize(510, 339);
    // The two directions are cut separately: 600 fits into 1022 and stays, while 836 is reduced to
    // 740 - 25 = 715.
    QTest::newRow("too wide") << QSize(600, 836) << none << QSize(1024, 740) << QSize(600, 715);
    QTest::newRow("least grows it")
        << QSize(100, 80) << QSize(200, 120) << QSize(512, 364) << QSize(200, 120);
    QTest::newRow("least beyond the screen")
        << QSize(100, 80) << QSize(900, 900) << QSize(512, 364) << QSize(510, 339);
    // Taking the frame from an empty area would give -2 x -25; the size has to stop at 0.
    QTest::newRow("no screen") << QSize(100, 80) << none << QSize(0, 0) << QSize(0, 0);
}

void PiecesTest::dialogSizeOnScreen() {
    QFETCH(QSize, wanted);
    QFETCH(QSize, least);
    QFETCH(QSize, available);
    QFETCH(QSize, size);
    QCOMPARE(::dialogSizeOnScreen(wanted, least.isValid() ? least : QSize(0, 0), available,
                                  QMargins(1, 20, 1, 5)),
             size);
}

void PiecesTest::messageStyleSheets_data() {
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << paletteOf(QColor(239, 239, 239), Qt::black) << false;
    QTest::newRow("qt6ct darker") << paletteOf(QColor(0x30, 0x2f, 0x2e), Qt::white) << true;
}

// A label styled for a palette draws its text in that palette's error colour.
void PiecesTest::messageStyleSheets() {
    // Renders a real label and looks at the pixels, because a style sheet with a mistake in it is
    // ignored by Qt with no more than a warning. The label belongs to the window on the stack and
    // goes with it at the end of each pass.
    QFETCH(QPalette, palette);
    QFETCH(bool, dark);
    const GridColourSet& colours = dark ? GridColours::dark : GridColours::light;
    const struct {
        QString sheet;
        QColor text, back;
    } cases[] = {{errorStyleSheet(palette), colours.errorText, palette.color(QPalette::Window)},
                 {warningStyleSheet(palette), colours.warningText, colours.warningBackground}};
    for (const auto& c : cases) {
        QWidget window;
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        // Solid blocks at a fixed 20 pixels leave areas of pure text colour. Ordinary letters
        // could consist of nothing but smoothed edge pixels, none of which has the exact colour.
        auto* label = new QLabel(QStringLiteral("■■■■"), &window);
        label->setStyleSheet(c.sheet);
        QFont font = label->font();
        font.setPixelSize(20);
        label->setFont(font);
        label->adjustSize();
        window.resize(label->size() + QSize(8, 8));
        const QImage image = window.grab().toImage();
        QSet<QRgb> seen;
        // Collects the colours that occur, without the alpha byte, which would otherwise make
        // equal colours differ.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                seen.insert(image.pixel(x, y) & 0xffffff);
        // Text and background are both required: an error is written straight on the window's
        // colour, while a warning brings its own background.
        QVERIFY2(seen.contains(c.text.rgb() & 0xffffff), qPrintable(c.sheet));
        QVERIFY2(seen.contains(c.back.rgb() & 0xffffff), qPrintable(c.sheet));
    }
}

void PiecesTest::todayAndSelectionMarks() {
    QImage image = picture({520, 380});
    const QDate today(2024, 2, 10); // 春节, a day off
    // Today and the selected day are ten days apart, so each mark can be checked alone before both
    // are put on one cell.
    const auto model = modelOn(QDate(2024, 2, 20), today);
    const MonthPlan plan = planMonth(*model, QSizeF(image.size()), cjkFont(), &image);
    QPainter painter(&image);
    paintMonth(painter, plan);
    painter.end();
    // The cells start with the 1st and leave out blanks, so day d is at index d - 1: 9 is the 10th
    // and 19 the 20th.
    const DayCell& todayCell = plan.cells[9];
    const DayCell& selected = plan.cells[19];
    QVERIFY(todayCell.today && !todayCell.bold);
    // A frame two pixels wide all round, in the today colour.
    for (int inset = 0; inset < 2; ++inset) {
        // Inset 0 is the outermost ring of pixels and inset 1 the next one. QRect's right and
        // bottom are the last pixels inside, so the moved corners are still pixels of the frame.
        const QRect frame = todayCell.rect.adjusted(inset, inset, -inset, -inset);
        for (const QPoint at : {frame.topLeft(), frame.topRight(), frame.bottomLeft(),
                                frame.bottomRight(), QPoint(frame.center().x(), frame.top()),
                                QPoint(frame.left(), frame.center().y())})
            QCOMPARE(image.pixelColor(at), GridColours::light.todayFrame);
    }
    // Three pixels in from the corner is past the two-pixel frame: today has a frame but keeps the
    // normal background.
    QCOMPARE(image.pixelColor(todayCell.rect.bottomRight() - QPoint(3, 3)),
             GridColours::light.background);
    // The selected day: bold on a light background; no other cell has it.
    QVERIFY(selected.bold && !selected.today);
    QCOMPARE(image.pixelColor(selected.rect.bottomRight() - QPoint(2, 2)),
             GridColours::light.selectedBackground);
    QCOMPARE(image.pixelColor(selected.rect.topLeft()), GridColours::light.selectedBackground);
    // Guards against a highlight that reaches into other cells. Two pixels in from the corner also
    // lies just inside today's frame, so the check holds for the 10th as well.
    for (const DayCell& cell : plan.cells)
        if (cell.day != 20)
            QVERIFY(image.pixelColor(cell.rect.bottomRight() - QPoint(2, 2)) !=
                    GridColours::light.selectedBackground);
    // Today selected keeps both marks.
    model->select(2024, 2, 10);
    const MonthPlan both = planMonth(*model, QSizeF(image.size()), cjkFont(), &image);
    QPainter again(&image);
    paintMonth(again, both);
    again.end();
    // The frame is painted over the selection's background and not the other way round: the corner
    // shows the frame, the point inside it the highlight.
    QCOMPARE(image.pixelColor(both.cells[9].rect.topLeft()), GridColours::light.todayFrame);
    QCOMPARE(image.pixelColor(both.cells[9].rect.bottomRight() - QPoint(3, 3)),
             GridColours::light.selectedBackground);
}

void PiecesTest::repaintOnlyWhatChanged_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QSize>("toSize");
    QTest::addColumn<QList<int>>("cells"); // the days whose cells change; empty: all
    const QSize size(520, 380);
    // Moving the selection changes two cells, the one that loses the highlight and the one that
    // gains it.
    QTest::newRow("next day") << QDate(2024, 2, 20) << QDate(2024, 2, 21) << size
                              << QList<int>{20, 21};
    QTest::newRow("next row") << QDate(2024, 2, 17) << QDate(2024, 2, 18) << size
                              << QList<int>{17, 18};
    QTest::newRow("onto today") << QDate(2024, 2, 9) << QDate(2024, 2, 10) << size
                                << QList<int>{9, 10};
    QTest::newRow("off today") << QDate(2024, 2, 10) << QDate(2024, 2, 3) << size
                               << QList<int>{10, 3};
    // Nothing may be repainted. An empty list already means the whole picture, so a day that
    // cannot exist stands for no cell at all; the test skips it and expects an empty region.
    QTest::newRow("same day") << QDate(2024, 2, 20) << QDate(2024, 2, 20) << size
                              << QList<int>{-1};
    QTest::newRow("next month") << QDate(2024, 2, 29) << QDate(2024, 3, 1) << size << QList<int>{};
    // 1 January and 1 April 2024 are both Mondays, so days 1 to 30 sit in the same places with the
    // same numbers. Comparing positions and day numbers alone would miss that the month has
    // changed.
    QTest::newRow("same weekdays, other month") << QDate(2024, 1, 10) << QDate(2024, 4, 10) << size
                                                << QList<int>{};
    // The same month and number of days, but a year later: the first day has moved on by a weekday
    // and the other texts differ, so everything is painted anew.
    QTest::newRow("same days, next year") << QDate(2024, 4, 10) << QDate(2025, 4, 10) << size
                                          << QList<int>{};
    QTest::newRow("resized") << QDate(2024, 2, 20) << QDate(2024, 2, 20) << QSize(600, 420)
                             << QList<int>{};
}

// A key repaints only the cells it changes, and what it repaints leaves the picture
// exactly as a whole repaint of the new month would.
void PiecesTest::repaintOnlyWhatChanged() {
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QSize, toSize);
    QFETCH(QList<int>, cells);
    const QSize size(520, 380);
    QImage probe = picture(size);
    const QDate today(2024, 2, 10);
    // The two plans come from separate models with the same today, so the selection, the month and
    // the size are all that can differ between them.
    const MonthPlan before = planMonth(*modelOn(from, today), QSizeF(size), cjkFont(), &probe);
    const MonthPlan after = planMonth(*modelOn(to, today), QSizeF(toSize), cjkFont(), &probe);
    const QRegion area = changedArea(before, after);
    QRegion expected;
    if (cells.isEmpty())
        expected = QRect(QPoint(0, 0), toSize);
    // A day becomes the rectangle of its cell in the new plan. Regions compare by the area they
    // cover, so the order of the days does not matter.
    for (const int day : cells)
        if (day > 0)
            expected += after.cells[day - 1].rect;
    QCOMPARE(area, expected);

    QImage kept = picture(toSize);
    kept.fill(Qt::black);
    QPainter first(&kept);
    paintMonth(first, before);
    first.end();
    QPainter part(&kept);
    part.setClipRegion(area); // as the toolkit clips a paint event
    // The area is passed as well as set as the clip: the clip protects the pixels outside, while
    // the argument tells paintMonth() which part is asked for.
    paintMonth(part, after, area);
    part.end();
    // Nothing is filled in beforehand here, so the comparison also relies on paintMonth() covering
    // every pixel of the picture.
    QImage whole = picture(toSize);
    QPainter all(&whole);
    paintMonth(all, after);
    all.end();
    // Equal only if the old picture with its repainted part matches a fresh one in each pixel. An
    // area that is too small leaves traces of the former month or selection.
    QCOMPARE(kept, whole);
}

// Planning with the layouts of the plan shown gives the plan planned afresh, cell for
// cell and weekday name, whether the move keeps the measures (size, font) or not.
void PiecesTest::keptLayoutIsTheFreshOne() {
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QSize, toSize);
    const QSize size(520, 380);
    QImage probe = picture(size);
    const QDate today(2024, 2, 10);
    QFont larger = cjkFont();
    larger.setPointSize(14);
    // Compares what the layouts supply: the texts, places and baselines of the weekday names, the
    // lines and the marks. Tones and selection are left to the changedArea() check in the loop.
    const auto sameCells = [](const MonthPlan& a, const MonthPlan& b) {
        if (a.cells.size() != b.cells.size() || a.header.size() != b.header.size())
            return false;
        for (qsizetype k = 0; k < a.header.size(); ++k)
            if (a.header[k].text != b.header[k].text || a.header[k].rect != b.header[k].rect)
                return false;
        for (qsizetype i = 0; i < a.cells.size(); ++i) {
            const DayCell& x = a.cells[i];
            const DayCell& y = b.cells[i];
            if (x.markRect != y.markRect || x.markBaseline != y.markBaseline ||
                x.drawn.size() != y.drawn.size())
                return false;
            for (qsizetype k = 0; k < x.drawn.size(); ++k)
                if (x.drawn[k].text != y.drawn[k].text || x.drawn[k].rect != y.drawn[k].rect ||
                    x.drawn[k].baseline != y.drawn[k].baseline)
                    return false;
        }
        return true;
    };
    for (const QFont& font : {cjkFont(), larger}) {
        // The layouts are new for each font but always filled with the 10-point one. In the second
        // pass they therefore hold measures of the wrong font, and planMonth() must notice that
        // and not reuse them.
        CellLayouts layouts;
        planMonth(*modelOn(from, today), QSizeF(size), cjkFont(), &probe, &layouts);
        // Planned without layouts, this is the yardstick. The next call starts from the layouts of
        // the former month and has to arrive at the same plan.
        const MonthPlan fresh = planMonth(*modelOn(to, today), QSizeF(toSize), font, &probe);
        const MonthPlan kept =
            planMonth(*modelOn(to, today), QSizeF(toSize), font, &probe, &layouts);
        QVERIFY2(sameCells(kept, fresh), qPrintable(font.toString()));
        QVERIFY(changedArea(fresh, kept).isEmpty());
    }
    // Columns of the same picture too narrow for the weekday names in the larger font:
    // they are elided anew.
    CellLayouts layouts;
    // About 300 / 7 = 42 pixels a column, the same picture size for both fonts, so only the change
    // of font can tell that the kept names are out of date.
    const QSize narrow(300, 380);
    planMonth(*modelOn(to, today), QSizeF(narrow), cjkFont(), &probe, &layouts);
    const MonthPlan fresh = planMonth(*modelOn(to, today), QSizeF(narrow), larger, &probe);
    // Confirms that the case really occurs: the name must be shortened in the larger font, or the
    // comparison below would prove nothing about it.
    QVERIFY(fresh.header[0].text.endsWith(u'…'));
    QVERIFY(sameCells(planMonth(*modelOn(to, today), QSizeF(narrow), larger, &probe, &layouts), fresh));
}

// The growth is the smaller of the two ratios to the default 480 x 360, kept between 1 and
// kMaxFontGrowth. For 960 x 540 the ratios are 2 and 1.5, so 1.5 is expected; 457 x 227 would give
// less than 1 and stays at 1.
void PiecesTest::fontGrowth_data() {
    QTest::addColumn<QSizeF>("picture");
    QTest::addColumn<double>("growth");
    QTest::newRow("default size") << QSizeF(480, 360) << 1.0;
    QTest::newRow("smaller than the default") << QSizeF(457, 227) << 1.0;
    QTest::newRow("twice the default") << QSizeF(960, 720) << 2.0;
    QTest::newRow("wider only: the height decides") << QSizeF(1500, 360) << 1.0;
    QTest::newRow("half again as tall, twice as wide") << QSizeF(960, 540) << 1.5;
    QTest::newRow("a huge window, within the limit") << QSizeF(16000, 16000) << kMaxFontGrowth;
}

void PiecesTest::fontGrowth() {
    QFETCH(QSizeF, picture);
    QFETCH(double, growth);
    QCOMPARE(gridFontGrowth(picture, QSizeF(480, 360)), growth);
    const QFont base(QStringLiteral("Noto Sans CJK SC"), 9);
    QCOMPARE(grownFont(base, growth).pointSizeF(), 9 * growth);
    QFont pixels = base;
    // A font sized in pixels has no point size (Qt reports -1), so it has to grow in its own unit,
    // rounded to whole pixels: 12 x 1.5 = 18.
    pixels.setPixelSize(12);
    QCOMPARE(grownFont(pixels, growth).pixelSize(), int(std::lround(12 * growth)));
}

// Enlarged, the grown font still leaves three whole lines in every cell of a crowded month.
void PiecesTest::grownTextStillFits() {
    QImage probe = picture({1, 1});
    const QSize fitting = minimumGridPicture(cjkFont(), &probe);
    // Includes factors such as 1.6 and 2.25, where neither the picture nor the font comes out in
    // round numbers and a rounding error could cost a line.
    for (const double scale : {1.0, 1.25, 1.6, 2.0, 2.25, 3.0}) {
        const QSize size = (QSizeF(fitting) * scale).toSize();
        QImage image = picture(size);
        const QFont font = fittedGridFont(cjkFont(), QSizeF(size), QSizeF(fitting), &image);
        // Without this a font that never grew would pass, since small text always fits. From twice
        // the size on, the 10-point font has to reach at least 18 points.
        if (scale >= 2)
            QVERIFY(font.pointSizeF() >= 1.8 * cjkFont().pointSizeF());
        const auto model = modelOn(QDate(2024, 2, 10), QDate(2024, 2, 14), true);
        const MonthPlan plan = planMonth(*model, QSizeF(size), font, &image);
        for (const DayCell& cell : plan.cells)
            QVERIFY2(cell.drawn.size() >= std::min<qsizetype>(3, cell.lines.size()),
                     qPrintable(QStringLiteral("scale %1, day %2").arg(scale).arg(cell.day)));
    }
}

// Pictures too low even for two lines at the font's own size. Positive figures are pixels taken
// off, so 6 is one for each of the six rows; -25 leaves 75 % of the height.
void PiecesTest::shortGridKeepsTwoLines_data() {
    QTest::addColumn<int>("shortBy"); // pixels less than two whole lines of the font need
    QTest::addColumn<double>("width"); // of the width three lines need
    QTest::newRow("a pixel short") << 1 << 1.0;
    QTest::newRow("a pixel a row short") << 6 << 1.0;
    QTest::newRow("narrow too") << 6 << 0.8;
    QTest::newRow("a quarter short") << -25 << 1.0;
}

void PiecesTest::shortGridKeepsTwoLines() {
    QFETCH(int, shortBy);
    QFETCH(double, width);
    QImage probe = picture({1, 1});
    const QSize three = minimumGridPicture(cjkFont(), &probe);
    const QSize two = minimumGridPicture(cjkFont(), &probe, 2);
    // The figures of the table count from the height for two lines, which must be below that for
    // three or the rows would not mean what they say.
    QVERIFY(two.height() < three.height());
    // A negative figure is a percentage of the height two lines need.
    const int height = shortBy > 0 ? two.height() - shortBy : two.height() * (100 + shortBy) / 100;
    const QSize size(int(three.width() * width), height);
    QImage image = picture(size);
    // The reference is still the picture for three lines, as in normal use; the font is expected
    // to shrink here, not merely to stop growing.
    const QFont font = fittedGridFont(cjkFont(), QSizeF(size), QSizeF(three), &image);
    QVERIFY(font.pointSizeF() < cjkFont().pointSizeF());
    const auto model = modelOn(QDate(2024, 2, 10), QDate(2024, 2, 14), true);
    const MonthPlan plan = planMonth(*model, QSizeF(size), font, &image);
    // The smaller font has to bring back two lines in each cell that has as many; a day with a
    // single line needs only that one.
    for (const DayCell& cell : plan.cells)
        QVERIFY2(cell.drawn.size() >= std::min<qsizetype>(2, cell.lines.size()),
                 qPrintable(QStringLiteral("day %1: %2 of %3 lines")
                                .arg(cell.day)
                                .arg(cell.drawn.size())
                                .arg(cell.lines.size())));
    // With the font at its own size those cells lose their second line.
    const MonthPlan unfitted = planMonth(*model, QSizeF(size), cjkFont(), &image);
    // Shows that the shrinking is what helps: at the font's own size at least one cell falls below
    // two lines, so the check above is not met by chance.
    QVERIFY(std::any_of(unfitted.cells.begin(), unfitted.cells.end(),
                        [](const DayCell& cell) { return cell.drawn.size() < 2; }));
}

void PiecesTest::planHitTest() {
    QImage image = picture({457, 227});
    const auto model = modelOn(QDate(2024, 2, 14), QDate(2024, 2, 14));
    const MonthPlan plan = planMonth(*model, QSizeF(image.size()), QFont(), &image);
    const GridGeometry& g = plan.geometry;
    // Every cell's own rectangle and the grid lines left of and above it hit that cell,
    // and the model names its day.
    for (const DayCell& cell : plan.cells) {
        // Two opposite corners, the centre, a point on the line to the left and one just below the
        // line above. Together they show that no gap between cells is left without an owner.
        for (const QPoint at : {cell.rect.topLeft(), cell.rect.bottomRight(), cell.rect.center(),
                                QPoint(g.columnLine(cell.column), cell.rect.center().y()),
                                QPoint(cell.rect.center().x(), g.rowLine(cell.row) + 1)}) {
            const GridHit hit = hitTestPlan(plan, at);
            QCOMPARE(int(hit.kind), int(GridHit::Kind::Cell));
            QCOMPARE(hit.cell, cell.cell);
            QCOMPARE(model->dateForCell(hit.cell), QDate(2024, 2, cell.day));
            // cellAt() returns a pointer into the plan's own list, so the result is valid only as
            // long as the plan lives and its cells are not changed.
            QCOMPARE(cellAt(plan, at), &cell);
        }
    }
    // The last pixel column belongs to the seventh column, not to the next row.
    QCOMPARE(hitTestPlan(plan, {456, g.H + 8}).cell, 6);
    QCOMPARE(int(hitTestPlan(plan, {100, 3}).kind), int(GridHit::Kind::Header));
    // The strip between the header and the first row still counts as header: with H at 16 the
    // first cell begins 6 pixels lower, at 22.
    QCOMPARE(int(hitTestPlan(plan, {100, g.H + 5.5}).kind), int(GridHit::Kind::Header));
    // A blank cell before the 1st is a cell without a day.
    QCOMPARE(hitTestPlan(plan, {10, g.H + 8}).cell, 0);
    // 1 February 2024 is a Thursday, so the first cell of the grid is blank. The hit still has a
    // number there, but the model gives an invalid date and cellAt() null; callers must test for
    // that.
    QVERIFY(!model->dateForCell(0).isValid());
    QCOMPARE(cellAt(plan, {10, g.H + 8}), nullptr);
    QCOMPARE(int(hitTestPlan(plan, {10, 5000}).kind), int(GridHit::Kind::Outside));
}

// A twip is 1/1440 inch, so 96 dpi makes 15 twips a pixel: 6855 / 15 = 457. At 144 dpi it is 10
// twips, and 685.5 rounds up to 686.
void PiecesTest::twips() {
    QCOMPARE(Twips::toPixels(Design::mainClient, 96), QSize(457, 307));
    QCOMPARE(Twips::toPixels(Design::picMain, 96), QRect(0, 80, 497, 321));
    QCOMPARE(Twips::toPixels(Design::infoClient, 96), QSize(237, 398));
    QCOMPARE(Twips::toPixels(Design::combo1, 96), QRect(344, 54, 105, 20));
    QCOMPARE(Twips::toPixels(120, 96), 8);
    QCOMPARE(Twips::toPixels(6855, 144), 686); // 150 % scaling
    QCOMPARE(Twips::toPixels(1440, 120), 120);
}

void PiecesTest::controlLayout() {
    // In the order of the fields: a gap of 8, the font box 105 wide, the toolbar 81 wide, the grid
    // from 80 down, and two buttons of 17 each. The positions follow from the right edge: 457 - 8
    // - 105 = 344 for the box, then 344 - 8 - 81 = 255 for the toolbar.
    const ControlSizes sizes{8, 105, 81, 80, 17, 17};
    QCOMPARE(combo1Left(457, sizes), 344);
    QCOMPARE(picToolbarLeft(344, sizes), 255);
    // The buttons sit side by side in the corner without a gap: 457 - 17 - 17 = 423 and 457 - 17 =
    // 440.
    QCOMPARE(command1Pos(457, sizes), QPoint(423, 0));
    QCOMPARE(command2Pos(457, sizes), QPoint(440, 0));
    QCOMPARE(picMainRect({457, 307}, sizes), std::optional<QRect>(QRect(0, 80, 457, 227)));
    QCOMPARE(picMainRect({800, 600}, sizes), std::optional<QRect>(QRect(0, 80, 800, 520)));
    // The font box: as wide as its longest name, never narrower than designed, and the
    // toolbar left of it stays right of the emblem (ending at 56): 457 - 3 * 8 - 81 - 56.
    QCOMPARE(combo1Width(150, 105, 457, 56, sizes), 150);
    QCOMPARE(combo1Width(80, 105, 457, 56, sizes), 105);
    // 400 is cut to 457 - 24 - 81 - 56 = 296, the most that leaves the toolbar clear of the
    // emblem.
    QCOMPARE(combo1Width(400, 105, 457, 56, sizes), 296);
    // Checks the widest box from the other side: it starts at 457 - 8 - 296 = 153 and the toolbar
    // at 153 - 8 - 81 = 64, one gap of 8 after the emblem. The fields not given are zero and play
    // no part here.
    QCOMPARE(picToolbarLeft(combo1Left(457, {8, 296, 81}), {8, 296, 81}), 56 + 8);
    QCOMPARE(combo1Width(400, 105, 200, 56, sizes), 105); // no room: as designed
    // A window that ends exactly where the grid begins still yields a rectangle, of height 0. Only
    // a negative height, as with 60 below, gives no value.
    QCOMPARE(picMainRect({457, 80}, sizes), std::optional<QRect>(QRect(0, 80, 457, 0)));
    QVERIFY(!picMainRect({457, 60}, sizes).has_value()); // no room: the step is skipped
}

// The growth wanted is cut in each direction to what the screen leaves after the information
// window, the design client and a reserve of 16 across and 64 down.
void PiecesTest::gridGrowth_data() {
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QSize>("room");
    QTest::addColumn<QSize>("growth");
    // The design client 457 x 307 with an information window 237 wide beside it.
    QTest::newRow("room enough") << QSize(40, 60) << QSize(1024, 768) << QSize(40, 60);
    QTest::newRow("no growth wanted") << QSize(0, 0) << QSize(1024, 768) << QSize(0, 0);
    QTest::newRow("a smaller grid does not shrink the window")
        << QSize(-20, -5) << QSize(1024, 768) << QSize(0, 0);
    // 800 - 237 - 16 - 457 = 90 across, 480 - 64 - 307 = 109 down.
    QTest::newRow("bounded by the screen") << QSize(200, 300) << QSize(800, 480) << QSize(90, 109);
    // 640 - 237 - 16 - 457 and 300 - 64 - 307 are both negative; the growth stops at 0, so the
    // window keeps its design size.
    QTest::newRow("a screen smaller than the design")
        << QSize(40, 60) << QSize(640, 300) << QSize(0, 0);
}

void PiecesTest::gridGrowth() {
    QFETCH(QSize, wanted);
    QFETCH(QSize, room);
    QFETCH(QSize, growth);
    QCOMPARE(gridGrowthOnScreen(wanted, room, 237, QSize(457, 307)), growth);
}

// The docked window starts where the main one ends, 100 + 459 = 559, and takes over its top and
// height. The second line shows that it does so even when the main window lies partly above and
// left of the screen.
void PiecesTest::docking() {
    QCOMPARE(dockedInfoFrame(QRect(100, 50, 459, 332), 239), QRect(559, 50, 239, 332));
    QCOMPARE(dockedInfoFrame(QRect(-30, -5, 900, 700), 239), QRect(870, -5, 239, 700));
}

void PiecesTest::infoOnScreen_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QRect>("info");
    // An information window 239 wide that may narrow to 159.
    QTest::newRow("room beside") << QRect(0, 0, 1024, 768) << QRect(100, 50, 459, 332)
                                 << QRect(559, 50, 239, 332);
    // 459 + 239 = 698, exactly the width of the screen. A comparison that is off by one would
    // narrow the window here.
    QTest::newRow("just room beside") << QRect(0, 0, 698, 384) << QRect(0, 10, 459, 360)
                                      << QRect(459, 10, 239, 360);
    // 1366 x 768 at scale 2, a panel on the left.
    QTest::newRow("narrower beside") << QRect(20, 0, 663, 384) << QRect(20, 12, 461, 368)
                                     << QRect(481, 12, 202, 368);
    // 620 - 461 = 159 is the least width allowed. One pixel less and the window has to go over the
    // main one.
    QTest::newRow("narrowest beside") << QRect(0, 0, 620, 384) << QRect(0, 12, 461, 368)
                                      << QRect(461, 12, 159, 368);
    // 1024 x 768 at scale 2.
    QTest::newRow("over the main window") << QRect(0, 0, 512, 384) << QRect(0, 12, 461, 368)
                                          << QRect(273, 12, 239, 368);
    // The right edge of this screen is 512 + 512 = 1024, so the window starts at 1024 - 239 = 785.
    // Forgetting the screen's own left edge would put it on the first screen.
    QTest::newRow("over, on a second screen") << QRect(512, 0, 512, 384)
                                              << QRect(512, 12, 461, 368)
                                              << QRect(785, 12, 239, 368);
    // Neither 239 nor 159 fits beside a main window 190 wide, and laid over it the window may not
    // exceed the screen, so it is cut to 200.
    QTest::newRow("over, a screen narrower than it") << QRect(0, 0, 200, 384)
                                                     << QRect(0, 0, 190, 300)
                                                     << QRect(0, 0, 200, 300);
    // The main window itself reaches past the right edge (700 + 459 = 1159). The other one then
    // simply stays docked beside it and follows it off the screen, instead of jumping over it
    // during a drag.
    QTest::newRow("main window dragged off the screen") << QRect(0, 0, 1024, 768)
                                                        << QRect(700, 50, 459, 332)
                                                        << QRect(1159, 50, 239, 332);
    // The same on the left: the main window begins at -100, so the docked place 361 is kept
    // although 361 + 239 = 600 is past the screen's 512.
    QTest::newRow("main window dragged off the left") << QRect(0, 0, 512, 384)
                                                      << QRect(-100, 12, 461, 368)
                                                      << QRect(361, 12, 239, 368);
}

void PiecesTest::infoOnScreen() {
    QFETCH(QRect, available);
    QFETCH(QRect, main);
    QFETCH(QRect, info);
    QCOMPARE(infoFrameOnScreen(available, main, 239, 159), info);
}

void PiecesTest::pairModes_data() {
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("embedded");
    QTest::newRow("X11") << QStringLiteral("xcb") << false;
    QTest::newRow("Wayland") << QStringLiteral("wayland") << true;
    // Plugins such as wayland-egl count too, so the match cannot be for the exact name wayland.
    QTest::newRow("Wayland through EGL") << QStringLiteral("wayland-egl") << true;
    QTest::newRow("Windows") << QStringLiteral("windows") << false;
    QTest::newRow("offscreen") << QStringLiteral("offscreen") << false;
}

void PiecesTest::pairModes() {
    QFETCH(QString, platform);
    QFETCH(bool, embedded);
    QCOMPARE(pairModeFor(platform) == PairMode::Embedded, embedded);
}

void PiecesTest::embeddedPane_data() {
    QTest::addColumn<int>("available");
    QTest::addColumn<int>("pane");
    QTest::addColumn<int>("gridMinimum");
    // A grid 459 wide at least, a pane 239 wide that may narrow to 159.
    QTest::newRow("room for both") << 1280 << 239 << 459;
    QTest::newRow("just room") << 698 << 239 << 459;
    // The pane gives way first: 663 - 459 = 204 is left for it and the grid keeps its minimum.
    QTest::newRow("pane narrower") << 663 << 204 << 459;
    QTest::newRow("pane narrowest") << 618 << 159 << 459;
    // The pane has reached its least width, so the grid's minimum drops to 512 - 159 = 353.
    QTest::newRow("grid gives way") << 512 << 159 << 353;
    // 100 - 159 would be negative; the minimum ends at 0 while the pane keeps its 159.
    QTest::newRow("less than the pane") << 100 << 159 << 0;
}

void PiecesTest::embeddedPane() {
    QFETCH(int, available);
    QFETCH(int, pane);
    QFETCH(int, gridMinimum);
    const EmbeddedWidths widths = embeddedWidths(available, 459, 239, 159);
    QCOMPARE(widths.pane, pane);
    QCOMPARE(widths.gridMinimum, gridMinimum);
}

// The pair is centred as one block: (1024 - 459 - 239) / 2 = 163 across and (768 - 332) / 2 = 218
// down. The second screen adds its own left edge, 1024 + 163 = 1187.
void PiecesTest::centring_data() {
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<bool>("infoHidden");
    QTest::addColumn<QPoint>("topLeft");
    // A main window 459 x 332 and an information window 239 wide.
    QTest::newRow("the pair") << QRect(0, 0, 1024, 768) << false << QPoint(163, 218);
    QTest::newRow("the main window alone, 282.5 rounds up")
        << QRect(0, 0, 1024, 768) << true << QPoint(283, 218);
    QTest::newRow("on a second screen") << QRect(1024, 0, 1024, 768) << false << QPoint(1187, 218);
}

void PiecesTest::centring() {
    QFETCH(QRect, screen);
    QFETCH(bool, infoHidden);
    QFETCH(QPoint, topLeft);
    QCOMPARE(centredTopLeft(screen, {459, 332}, 239, infoHidden), topLeft);
}

// Width and height are 85 % of the screen. The information window's share comes off after
// rounding, 870 - 239 = 631, so the pair as a whole is as wide as the main window is alone and
// both start at the same point.
void PiecesTest::enlargedSize_data() {
    QTest::addColumn<bool>("infoHidden");
    QTest::addColumn<QSize>("main");
    QTest::addColumn<QPoint>("topLeft");
    // A 1024 x 768 screen is 15360 x 11520 twips: the main window becomes 9792 high
    // (652.8 px) and the pair 13056 wide (870.4 px), at 1152, 864 (76.8, 57.6 px).
    QTest::newRow("with the information window")
        << false << QSize(870 - 239, 653) << QPoint(77, 58);
    // With the information window hidden the main window alone takes the width.
    QTest::newRow("alone") << true << QSize(870, 653) << QPoint(77, 58);
}

void PiecesTest::enlargedSize() {
    QFETCH(bool, infoHidden);
    QFETCH(QSize, main);
    QFETCH(QPoint, topLeft);
    const QSize screen(1024, 768);
    // The size and the place are computed by two functions that must agree: (1024 - 870) / 2 = 77,
    // and (768 - 653) / 2 = 57.5, which rounds up to 58.
    QCOMPARE(enlargedFrameSize(screen, 239, infoHidden), main);
    QCOMPARE(centredTopLeft(QRect(QPoint(0, 0), screen), main, 239, infoHidden), topLeft);
}

// The rows range from screens with plenty of room to ones that cannot hold even the main window.
// For 1280 x 720 at 2.5 the area is 512 wide and 288 - 9 = 279 high, less than the window's 357.
void PiecesTest::clampedToScreen_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<double>("scale");
    QTest::newRow("1024x768") << QSize(1024, 768) << 1.0;
    QTest::newRow("1024x768 at 2") << QSize(1024, 768) << 2.0;
    QTest::newRow("1366x768 at 1.25") << QSize(1366, 768) << 1.25;
    QTest::newRow("1366x768 at 1.5") << QSize(1366, 768) << 1.5;
    QTest::newRow("1366x768 at 2") << QSize(1366, 768) << 2.0;
    QTest::newRow("1920x1080 at 2") << QSize(1920, 1080) << 2.0;
    QTest::newRow("1280x720 at 2.5") << QSize(1280, 720) << 2.5;
    QTest::newRow("800x600 at 1.75") << QSize(800, 600) << 1.75;
    QTest::newRow("3840x2160 at 1.5") << QSize(3840, 2160) << 1.5;
}

// A pair centred on screens of every common size and scale stays on them, the main
// window first.
void PiecesTest::clampedToScreen() {
    QFETCH(QSize, screen);
    QFETCH(double, scale);
    // Qt lays windows out in device-independent pixels: the screen shrinks by the scale,
    // the windows keep their design sizes. A panel takes the top 24 pixels.
    const QRect available(0, int(24 / scale), int(screen.width() / scale),
                          int(screen.height() / scale) - int(24 / scale));
    const QMargins frame(1, 20, 1, 5);
    // With the design client of 457 x 307 this comes to 459 x 357, frame included, and the
    // information window below to 237 + 2 = 239. The pair therefore needs 698 pixels, more than
    // the 683 of a 1366 screen at scale 2.
    const QSize main = Twips::toPixels(Design::mainClient, 96) + QSize(0, 25) +
                       QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const int info = Twips::toPixels(Design::infoClient, 96).width() + 2;
    for (const bool hidden : {false, true}) {
        const QPoint centred = centredTopLeft(available, main, info, hidden);
        const QPoint at = clampToScreen(available, QRect(centred, main), info, hidden);
        const QRect mainRect(at, main);
        const QRect pair(at, QSize(main.width() + (hidden ? 0 : info), main.height()));
        // Three cases: the centred pair already lies on the screen and must not move; it would fit
        // but lies outside and must come in whole; or it cannot fit, and only the main window's
        // place is promised.
        if (available.contains(QRect(centred, pair.size()))) {
            QCOMPARE(at, centred); // a pair that fits stays centred
        } else if (pair.width() <= available.width() && pair.height() <= available.height()) {
            QVERIFY(available.contains(pair));
        } else {
            // The main window wins: whole when it fits, else from the top-left corner;
            // the information window then finds a place on the screen beside or over it.
            QVERIFY(mainRect.left() >= available.left() && mainRect.top() >= available.top());
            if (pair.width() > available.width())
                QCOMPARE(mainRect.left(), available.left());
            // If the main window is itself too large, nothing more is asked than its corner on the
            // screen, so that its title can still be reached.
            if (main.width() <= available.width() && main.height() <= available.height()) {
                QVERIFY(available.contains(mainRect));
                // A hidden information window needs no place. Its least width is 239 x 2 / 3 = 159
                // in whole numbers, the same as in infoOnScreen().
                if (!hidden)
                    QVERIFY(available.contains(
                        infoFrameOnScreen(available, mainRect, info, info * 2 / 3)));
            }
        }
    }
    // A pair dragged off an edge comes back just inside it.
    QCOMPARE(clampToScreen(QRect(0, 0, 1024, 768), QRect(900, -30, 300, 200), 100, false),
             QPoint(624, 0));
    // A left edge at 48 instead of 0 must be respected. With the information window hidden its 100
    // pixels do not count, and the lower edge gives 768 - 200 = 568.
    QCOMPARE(clampToScreen(QRect(48, 0, 976, 768), QRect(-500, 700, 300, 200), 100, true),
             QPoint(48, 568));
}

void PiecesTest::webLinks_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("openable");
    QTest::newRow("https") << "https://calendar.example.org/" << true;
    QTest::newRow("http with path") << "http://example.com/download/setup.exe" << true;
    // QUrl turns the scheme into lower case when it parses, so capitals make no difference.
    QTest::newRow("scheme in capitals") << "HTTPS://example.com/" << true;
    // From here on only refusals: other schemes, which could open local files or run something,
    // and addresses that lack a scheme or a host.
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("ftp") << "ftp://example.com/setup.exe" << false;
    QTest::newRow("no scheme") << "www.example.com" << false;
    // The scheme is right but the host is empty, so checking the scheme alone would not be enough.
    QTest::newRow("no host") << "https:///path" << false;
    QTest::newRow("empty") << "" << false;
}

void PiecesTest::webLinks() {
    QFETCH(QString, address);
    QFETCH(bool, openable);
    QCOMPARE(WebLinks::isOpenable(QUrl(address)), openable);
}

void PiecesTest::webLinkSettingsAreOpenable() {
    // Empty (the item is disabled) or a complete web address.
    for (const QUrl& url : {WebLinks::homePageUrl(), WebLinks::updateUrl()})
        QVERIFY2(url.isEmpty() || WebLinks::isOpenable(url), qPrintable(url.toString()));
}

// A notch is 120 units, and a turn away from the user is positive and goes back in time, hence the
// opposite signs in the two columns.
void PiecesTest::wheelSteps_data() {
    QTest::addColumn<QList<int>>("turns");  // angle deltas, eighths of a degree
    QTest::addColumn<QList<int>>("months"); // the months each one moves
    QTest::newRow("a notch away goes back") << QList<int>{120} << QList<int>{-1};
    QTest::newRow("a notch towards goes forward") << QList<int>{-120} << QList<int>{1};
    QTest::newRow("three notches at once") << QList<int>{360} << QList<int>{-3};
    // The parts add up to -40 - 40 - 39 = -119 without a move; the next -1 completes the notch.
    // Nothing is left over, so the last -40 begins a new one.
    QTest::newRow("high resolution adds up to a notch")
        << QList<int>{-40, -40, -39, -1, -40} << QList<int>{0, 0, 0, 1, 0};
    // 200 makes one notch and leaves 80; 80 + 40 = 120 is the second.
    QTest::newRow("the rest is kept") << QList<int>{200, 40} << QList<int>{-1, -1};
    // When the direction changes, the 100 collected so far is dropped. Then -20 - 100 = -120 moves
    // a month forward; with the 100 kept, the sum would be -20 and nothing would happen.
    QTest::newRow("a reversal starts afresh") << QList<int>{100, -20, -100} << QList<int>{0, 0, 1};
    QTest::newRow("no vertical turn") << QList<int>{0, 0} << QList<int>{0, 0};
}

void PiecesTest::wheelSteps() {
    QFETCH(QList<int>, turns);
    QFETCH(QList<int>, months);
    // One object takes all the turns of a row, because it carries the unfinished part of a notch
    // from one to the next.
    WheelSteps wheel;
    QList<int> moved;
    for (int turn : turns)
        moved << wheel.take(turn);
    QCOMPARE(moved, months);
}

// The rules for a key while the list is closed: keys that would change the font unseen do nothing,
// Down and Enter open the list, and the rest is passed on. The column typesText tells whether the
// key also produces a character.
void PiecesTest::closedFontBoxKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("typesText");
    QTest::addColumn<ClosedBoxKey>("rule");
    const int none = Qt::NoModifier;
    QTest::newRow("Home") << int(Qt::Key_Home) << none << false << ClosedBoxKey::Nothing;
    QTest::newRow("End") << int(Qt::Key_End) << none << false << ClosedBoxKey::Nothing;
    QTest::newRow("Shift+End") << int(Qt::Key_End) << int(Qt::ShiftModifier) << false
                               << ClosedBoxKey::Nothing;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << none << false << ClosedBoxKey::Nothing;
    QTest::newRow("Right") << int(Qt::Key_Right) << none << false << ClosedBoxKey::Nothing;
    // A letter would jump to a family beginning with it, so a key that types text is swallowed.
    QTest::newRow("a letter") << int(Qt::Key_S) << none << true << ClosedBoxKey::Nothing;
    QTest::newRow("Down") << int(Qt::Key_Down) << none << false << ClosedBoxKey::Open;
    // Enter counts as typing text as well, so it has to be recognised before the rule for letters;
    // the same goes for Space, which is passed on.
    QTest::newRow("Enter") << int(Qt::Key_Enter) << none << true << ClosedBoxKey::Open;
    QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier) << false
                              << ClosedBoxKey::Pass;
    // Ctrl does not exempt the keys that move within the list, whereas Ctrl with a letter is a
    // shortcut and has to get through.
    QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << int(Qt::ControlModifier) << false
                               << ClosedBoxKey::Nothing;
    QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << int(Qt::ControlModifier) << false
                            << ClosedBoxKey::Pass;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << none << false << ClosedBoxKey::Pass;
    QTest::newRow("Space") << int(Qt::Key_Space) << none << true << ClosedBoxKey::Pass;
    QTest::newRow("F4") << int(Qt::Key_F4) << none << false << ClosedBoxKey::Pass;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << none << false << ClosedBoxKey::Pass;
}

void PiecesTest::closedFontBoxKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, typesText);
    QFETCH(ClosedBoxKey, rule);
    // The modifiers travel through the table as an int and are turned back into flags here.
    QCOMPARE(closedBoxKey(key, Qt::KeyboardModifiers(modifiers), typesText), rule);
}

// The title's and the buttons' fonts are drawn unshaped: that must look as shaped would.
// Shaping (kerning, contextual forms) works on neighbouring characters, so every pair of
// neighbours any title from 1901 to 2100 has is drawn both ways, and every caption.
namespace {
// A text drawn in black on white, with a margin round it.
QImage drawnText(const QString& text, const QFont& font) {
    // The picture is sized from the text's own advance, so shaping that changes the width already
    // makes two pictures unequal. The text begins at x = 4 with its baseline 2 pixels plus the
    // ascent from the top, leaving room for glyphs that reach slightly outside.
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 8, metrics.height() + 4, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.drawText(4, 2 + metrics.ascent(), text);
    return image;
}
} // namespace

void PiecesTest::titleAndButtonsNeedNoShaping() {
    // Has to come before the first font is resolved; otherwise 宋体 could be replaced by a face the
    // program itself would not use.
    installSongtiSubstitutes();
    const auto looksTheSame = [](const QString& text, const QFont& unshaped) {
        QFont shaped = unshaped;
        // PreferDefault clears the flag that switches shaping off, and everything else about the
        // font stays equal.
        shaped.setStyleStrategy(QFont::PreferDefault);
        return drawnText(text, shaped) == drawnText(text, unshaped);
    };
    // A kerned Latin pair shows whether this face shapes at all, and that the comparison
    // sees it.
    if (looksTheSame(QStringLiteral("AV"), titleFont()))
        QSKIP("the face standing in for 宋体 kerns nothing here");

    // About 73,000 titles share a small number of neighbouring characters. The set keeps each pair
    // once, so just those have to be drawn.
    QSet<QString> pairs;
    for (QDate day(1901, 1, 1); day <= QDate(2100, 12, 31); day = day.addDays(1)) {
        const QString title = composeTitle(day.year(), day.month(), day.day());
        // Written as i + 1 < size so that a title with fewer than two characters yields no pair
        // and the index cannot run past the end.
        for (qsizetype i = 0; i + 1 < title.size(); ++i)
            pairs.insert(title.mid(i, 2));
    }
    // Guards against empty or constant titles, with which the loop below would pass without
    // checking much.
    QVERIFY(pairs.size() > 100);
    for (const QString& pair : std::as_const(pairs))
        QVERIFY2(looksTheSame(pair, titleFont()), qPrintable(pair));
    for (const char* caption : {"↗", "↙", "←", "→"})
        QVERIFY2(looksTheSame(QString::fromUtf8(caption), windowButtonFont()), caption);
}

// The title and the buttons load no face of their own: they draw the plain face of
// 宋体's family, made bold, and still look bold.
void PiecesTest::titleAndButtonsArePlainFaceMadeBold() {
    installSongtiSubstitutes();
    // Adds up how far each pixel is from white: 0 for white, 255 for black. Heavier strokes give a
    // larger sum for the same text.
    const auto ink = [](const QFont& font) {
        const QImage image = drawnText(QStringLiteral("2024年10月15日 星期二 甲辰(龙)"), font);
        qint64 sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += 255 - qGray(image.pixel(x, y));
        return sum;
    };
    for (const QFont& bold : {titleFont(), windowButtonFont()}) {
        // Same size and same strategy as the bold font, so that the weight is the only difference
        // between the two.
        QFont plain(QStringLiteral("宋体"), bold.pointSize());
        plain.setStyleStrategy(bold.styleStrategy());
        const QRawFont plainFace = QRawFont::fromFont(plain);
        // The comparison of style names needs a family whose plain face is called Regular; for
        // others the test is skipped and not failed.
        if (!QFontDatabase::styles(plainFace.familyName()).contains(QStringLiteral("Regular")))
            QSKIP("宋体's family here has no style called Regular");
        const QRawFont boldFace = QRawFont::fromFont(bold);
        // Same family and same style name mean that no separate bold face was loaded. That the
        // text still looks bold has to come from the drawing, which the next check measures.
        QCOMPARE(boldFace.familyName(), plainFace.familyName());
        QCOMPARE(boldFace.styleName(), plainFace.styleName());
        // At least a tenth more ink is asked for, so that small differences in smoothing do not
        // count as bold.
        QVERIFY2(ink(bold) > ink(plain) * 11 / 10,
                 qPrintable(QStringLiteral("%1 against %2").arg(ink(bold)).arg(ink(plain))));
    }
}

// Supplies main() with an application object, which fonts and widgets need before they can be
// used. The class with Q_OBJECT is defined in this source file and not in a header, so the
// generated moc code has to be included after it.
QTEST_MAIN(PiecesTest)
#include "pieces_test.moc"
