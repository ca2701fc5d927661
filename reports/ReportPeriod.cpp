/*
 * Turns a picked date into the first and last local second of its day, month or year. of chooses
 * the period from the report kind, and every kind other than Day, Year and YearAbsent gets the
 * month.
 */
#include "ReportPeriod.h"

namespace {
constexpr std::int64_t secondsPerDay = 86400;
}

ReportPeriod ReportPeriod::of(ReportKind kind, const QDate& picked)
{
    switch (kind) {
    case ReportKind::Day:
        return day(picked);
    case ReportKind::Year:
    case ReportKind::YearAbsent:
        return year(picked);
    default:
        return month(picked);
    }
}

ReportPeriod ReportPeriod::day(const QDate& picked)
{
    return {DateTime::fromLocal(picked.year(), picked.month(), picked.day()),
            DateTime::fromLocal(picked.year(), picked.month(), picked.day(), 23, 59, 59)};
}

ReportPeriod ReportPeriod::month(const QDate& picked)
{
    const bool december = picked.month() == 12;
    const int nextYear = december ? picked.year() + 1 : picked.year();
    const int nextMonth = december ? 1 : picked.month() + 1;
    // Taking one day off 23:59:59 of the next month's first day lands on this month's last day
    // without needing its length. For example, 1 March 23:59:59 less 86400 s is the last day of
    // February at 23:59:59.
    return {DateTime::fromLocal(picked.year(), picked.month(), 1),
            DateTime::fromLocal(nextYear, nextMonth, 1, 23, 59, 59).addSeconds(-secondsPerDay)};
}

ReportPeriod ReportPeriod::year(const QDate& picked)
{
    return {DateTime::fromLocal(picked.year(), 1, 1), DateTime::fromLocal(picked.year(), 12, 31, 23, 59, 59)};
}
