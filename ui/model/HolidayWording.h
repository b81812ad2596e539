// How the program words the holiday schedule's facts: a day's arrangement and the
// problems of a holiday file. The schedule itself answers facts only.
#pragma once

#include "holidays/Schedule.h"

#include <QString>

// "春节假期（休）", "春节调休上班（班）"; empty for a day not in the schedule.
QString arrangementText(const holidays::Arrangement& arrangement);

// Why a line was skipped, e.g. "日期与第 2 行重复".
QString problemText(const holidays::Problem& problem);
