// The month grid's view of the official holiday schedule: which days get 休 or 班 and
// which years the festival flags still decide.
#pragma once

#include "ui/main/MonthGrid.h"

namespace holidays {
class Schedule;
}

// A lookup for planMonth over the schedule, which must outlive it. A day the schedule
// lists is Off or Work; another day of a year it covers is Ordinary; the rest NotCovered.
ArrangementLookup scheduleArrangements(const holidays::Schedule& schedule);
