// Reaches the engine's private table readers for the tests.
#pragma once

#include "engine/clsDate.h"

// The private members are reachable only while clsDate names this struct as a friend, so keep its
// name and scope. The forwarders add no logic: tests see the engine's own results.
struct clsDateInternals {
    static bool TestBit(int32_t value, int32_t bit) { return clsDate::TestBit(value, bit); }
    static int32_t lYearLength(int32_t y) { return clsDate::lYearLength(y); }
    static int32_t lMonthLength(int32_t y, int32_t m) { return clsDate::lMonthLength(y, m); }
    static int32_t lLeapMonth(int32_t y) { return clsDate::lLeapMonth(y); }
    static int32_t lLeapLength(int32_t y) { return clsDate::lLeapLength(y); }
    static double sDate(const clsDate& d) { return d.sDate_; }
};
