// The day almanac (黄历) as the day information and the cell's tooltip write it.
#pragma once

#include <QString>
#include <QStringList>

// The day information's 黄历 section, heading first, one fact a line (the long lists are
// single lines the window wraps), each line ending in `lineBreak`; empty for a day outside
// the almanac's range. Never throws.
QString almanacLines(int year, int month, int day, const QString& lineBreak);

// The tooltip's almanac lines: the day pillar with its 建除 and god ("甲辰日 满 金匮黄道"),
// then the first words of 宜 and 忌; empty outside the almanac's range. Never throws.
QStringList almanacTipLines(int year, int month, int day);

// "入伏" on the first day of 初伏, the day the grid marks; empty on every other day and
// outside the almanac's range. Never throws.
QString heatStartMark(int year, int month, int day);
