// clsDate: one date held in both the Gregorian and the Chinese lunar calendar,
// answering every calendar question about it from fixed tables (lunar years 1900-2100).
//
// Texts are UTF-8. Failures reach the caller as exceptions: std::out_of_range for a
// table index, a lunar year or a date that cannot be represented, std::overflow_error
// for an argument of sInitDate beyond the 16-bit range.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A solar term with its instant in Beijing time (UTC+8), to the second (rounded down).
struct SolarTermTime {
    std::string name;  // "小寒" .. "冬至"
    int32_t year, month, day, hour, minute, second;
};

// Traditional name of lunar month 1..12 (正月 .. 十月, 冬月, 腊月), with "闰" before it for
// a leap month; "" for a month outside 1..12. The same in every locale.
std::string LunarMonthName(int32_t month, bool leap);

class clsDate {
public:
    clsDate() = default;

    // Properties of the current date, in the order the calendar's users know them.
    // Solar term falling on the date, or "". Astronomical in Beijing time for the years
    // 1900..2101, a mean-year model outside them; "" for a date that was never set.
    std::string lSolarTerm() const;
    std::optional<SolarTermTime> lSolarTermTime() const;  // the same term with its instant
    std::string wHoliday() const;    // festival fixed by a week rule, or ""
    std::string lHoliday() const;    // lunar festival or 除夕, or ""; none in a leap month
    std::string sHoliday() const;    // Gregorian festival, or ""
    bool sHolidayRecess() const;     // the Gregorian festival is a day off
    bool lHolidayRecess() const;     // the lunar festival is a day off; never in a leap month
    bool IsLeap() const { return isLeap_; }
    int32_t lDay() const { return lDay_; }
    int32_t lMonth() const { return lMonth_; }
    std::string lMonthName() const;  // LunarMonthName(lMonth(), IsLeap()); "" when !lValid()
    int32_t lYear() const { return lYear_; }
    int32_t sWeekDay() const;  // 1 = Sunday .. 7 = Saturday
    std::string sWeekDayStr() const;
    std::string Constellation2(int32_t m, int32_t d) const;
    int32_t sDay() const { return sDay_; }
    int32_t sMonth() const { return sMonth_; }
    int32_t sYear() const { return sYear_; }
    bool IsToday(int32_t Y, int32_t m, int32_t d) const;
    std::string Era(int32_t Y) const;
    std::string GanZhi(int32_t num) const;
    std::string YearAttribute(int32_t Y) const;
    std::string UpNumber(const std::string& digits) const;
    std::string CDayStr(int32_t d) const;
    std::string Constellation(int32_t m, int32_t d) const;
    void sInitDate(int32_t Y, int32_t m, int32_t d);
    // leapFlag picks the leap month only when m is the year's leap month; otherwise it
    // is ignored and the regular month m is meant (IsLeap() stays false). A day past the
    // month's end carries into the following days while lDay() keeps d; a date that would
    // leave 1900-01-31 .. 2101-01-28, and any date of a year outside 1900..2100, fails with
    // std::out_of_range and leaves the object as it was.
    void lInitDate(int32_t Y, int32_t m, int32_t d, bool leapFlag);

    // True when the lunar fields are within their bounds: after sInitDate, exactly when
    // the current date lies in 1900-01-31 .. 2101-01-28, where the tables answer.
    bool lValid() const { return lMonth_ >= 1 && lMonth_ <= 12 && lDay_ >= 1 && lDay_ <= 30; }

    // First and last day numbers (days since 1899-12-30) that the lunar tables cover.
    static constexpr int32_t kFirstLunarDay = 32;    // 1900-01-31
    static constexpr int32_t kLastLunarDay = 73443;  // 2101-01-28

private:
    friend struct clsDateInternals;  // lets tests reach the table readers

    struct LunarDate {
        int32_t year = 0;
        int32_t month = 0;
        int32_t day = 0;
        bool leap = false;
    };

    static bool TestBit(int32_t value, int32_t bit);
    static int32_t lYearLength(int32_t Y);
    static int32_t lMonthLength(int32_t Y, int32_t m);
    static int32_t lLeapMonth(int32_t Y);
    static int32_t lLeapLength(int32_t Y);
    static LunarDate lunarFromDayNumber(int64_t dayNumber);
    static std::string UpDigit(char c);
    int32_t solarTermIndex() const;

    double sDate_ = 0;  // day number, always whole
    int32_t sYear_ = 0;
    int32_t sMonth_ = 0;
    int32_t sDay_ = 0;
    int32_t lYear_ = 0;
    int32_t lMonth_ = 0;
    int32_t lDay_ = 0;
    bool isLeap_ = false;
};
