#include "ui/main/MonthGrid.h"

#include "engine/clsDate.h"
#include "ui/info/LocaleNames.h"
#include "ui/main/Clock.h"
#include "ui/main/DateMoves.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

QString fromEngine(const std::string& text) {
    return QString::fromStdString(text);
}

// Nearest integer, halves to even (the default floating-point rounding mode).
int16_t roundToInt16(float value) {
    const double rounded = std::nearbyint(double(value));
    if (!(rounded >= std::numeric_limits<int16_t>::min()))
        return std::numeric_limits<int16_t>::min();
    if (rounded > std::numeric_limits<int16_t>::max())
        return std::numeric_limits<int16_t>::max();
    return static_cast<int16_t>(rounded);
}

// Nearest 32-bit integer, halves to even; nothing when the value does not fit.
std::optional<int32_t> roundToInt32(double value) {
    const double rounded = std::nearbyint(value);
    if (!(rounded >= std::numeric_limits<int32_t>::min() &&
          rounded <= std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return static_cast<int32_t>(rounded);
}

// Runs one engine question; a question the tables cannot answer gives `fallback`.
template <typename Question, typename Result> Result ask(Question&& question, Result fallback) {
    try {
        return question();
    } catch (...) {
        return fallback;
    }
}

} // namespace

int weekdayOf(int year, int month, int day) {
    using namespace std::chrono;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                              std::chrono::day{unsigned(day)}};
    return int(weekday{sys_days{date}}.c_encoding()) + 1;
}

int monthOffset(int year, int month) {
    return weekdayOf(year, month, 1) - 1;
}

QColor dayTextColour(int weekday, bool isToday, bool isDayOff) {
    if (isDayOff)
        return GridColours::dayOffText;
    if (isToday)
        return GridColours::todayText;
    if (weekday == 1)
        return GridColours::sundayText;
    if (weekday == 7)
        return GridColours::saturdayText;
    return GridColours::weekdayText;
}

QPoint GridGeometry::cellOrigin(int column, int row) const {
    return {roundToInt16(float(column) * cellWidth() + 1),
            roundToInt16(H + 6 + float(row) * cellHeight())};
}

DayCell planDayCell(clsDate& objDate, const GridGeometry& geometry, int year, int month, int day,
                    int selectedDay, QDate today) {
    DayCell cell;
    cell.day = day;
    const int index = monthOffset(year, month) + day - 1;
    cell.column = index % 7;
    cell.row = index / 7;
    cell.origin = geometry.cellOrigin(cell.column, cell.row);
    cell.bold = day == selectedDay;

    const bool isToday =
        today.isValid() && today.year() == year && today.month() == month && today.day() == day;
    const bool dateSet = ask(
        [&] {
            objDate.sInitDate(year, month, day);
            return true;
        },
        false);
    const bool lunar = dateSet && objDate.lValid();

    // Days off come from both festival tables: 春节 and 中秋节 are lunar.
    bool dayOff = dateSet && ask([&] { return objDate.sHolidayRecess(); }, false);
    if (lunar)
        dayOff = ask([&] { return objDate.lHolidayRecess(); }, false) || dayOff;
    cell.colour = dayTextColour(weekdayOf(year, month, day), isToday, dayOff);

    QString first = QString::number(day);
    if (lunar) {
        const QString lunarDay =
            ask([&] { return fromEngine(objDate.CDayStr(objDate.lDay())); }, QString());
        if (!lunarDay.isEmpty())
            first += u' ' + lunarDay;
    }
    cell.lines << first;
    if (dateSet) {
        const QString solarFestival =
            ask([&] { return fromEngine(objDate.sHoliday()); }, QString());
        if (!solarFestival.isEmpty())
            cell.lines << solarFestival;
    }
    if (lunar) {
        const QString lunarFestival =
            ask([&] { return fromEngine(objDate.lHoliday()); }, QString());
        if (!lunarFestival.isEmpty())
            cell.lines << lunarFestival;
    }
    if (dateSet) {
        const QString term = ask([&] { return fromEngine(objDate.lSolarTerm()); }, QString());
        if (!term.isEmpty())
            cell.lines << term;
    }
    return cell;
}

QVector<DayCell> planMonth(clsDate& objDate, const GridGeometry& geometry, int year, int month,
                           int selectedDay, const Clock& clock) {
    QVector<DayCell> cells;
    const int count = GetMonthDayCount(int16_t(year), int16_t(month));
    cells.reserve(count);
    for (int day = 1; day <= count; ++day)
        cells.push_back(
            planDayCell(objDate, geometry, year, month, day, selectedDay, clock.today()));
    return cells;
}

QString composeTitle(clsDate& objDate, int year, int month, int day) {
    QString title = QStringLiteral("%1年%2月%3日 ").arg(year).arg(month).arg(day);
    const bool dateSet = ask(
        [&] {
            objDate.sInitDate(year, month, day);
            return true;
        },
        false);
    QString weekday =
        dateSet ? ask([&] { return fromEngine(objDate.sWeekDayStr()); }, QString()) : QString();
    if (weekday.isEmpty())
        weekday = LocaleNames::weekdayName(weekdayOf(year, month, day));
    title += weekday;
    if (!dateSet || !objDate.lValid())
        return title;

    const QString lunarPart = ask(
        [&] {
            const int lunarYear = objDate.lYear();
            return fromEngine(objDate.GanZhi(lunarYear)) + u'(' +
                   fromEngine(objDate.YearAttribute(lunarYear)) + QStringLiteral(") ") +
                   fromEngine(objDate.lMonthName()) + fromEngine(objDate.CDayStr(objDate.lDay()));
        },
        QString());
    if (!lunarPart.isEmpty())
        title += QStringLiteral("  ") + lunarPart;
    return title;
}

GridHit hitTestDay(double x, double y, double H, float cellWidth, float cellHeight, int offset,
                   int dayCount) {
    if (H + 6 > y)
        return {GridHit::Kind::Header, 0};
    const auto px = roundToInt32(x + 1);
    const auto width = roundToInt32(cellWidth);
    const auto py = roundToInt32(y - (H + 6));
    const auto height = roundToInt32(cellHeight);
    if (!px || !width || !py || !height || *width == 0 || *height == 0)
        return {GridHit::Kind::NoDay, 0};
    // The grid has seven columns; the few pixels past seven rounded widths belong to
    // the last one, not to the first cell of the next row.
    const int column = std::min(*px / *width, 6);
    const int row = *py / *height;
    const long long day = column + 1 + 7LL * row - offset;
    if (day >= 1 && day <= dayCount)
        return {GridHit::Kind::Day, int(day)};
    return {GridHit::Kind::NoDay, 0};
}
