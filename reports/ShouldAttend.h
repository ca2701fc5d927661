#pragma once

#include "store/OfficeHourTable.h"

#include <QDate>

// How many officeSlots a position's office hours hold over a period, from its slot count per weekday:
// whole weeks are multiplied out and only the days left over are walked.
class ShouldAttend
{
public:
    using WeeklyCounts = OfficeHourTable::WeeklyCounts;

    static WeeklyCounts countsOf(const std::vector<OfficeHour>& officeSlots);
    // The weekday numbering of the office hours: 1 = Sunday ... 7 = Saturday.
    static int week(const QDate& date);
    static int day(const WeeklyCounts& counts, const QDate& date);
    static int month(const WeeklyCounts& counts, int year, int month);
    static int year(const WeeklyCounts& counts, int year);
    // From first to last, both included; 0 when last is before first.
    static int between(const WeeklyCounts& counts, const QDate& first, const QDate& last);

private:
    static int weekTotal(const WeeklyCounts& counts);
};
