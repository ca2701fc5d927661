/*
 * Counts the office-hour slots due over a day, month, year or date range, using per-weekday counts
 * indexed 1 to 7 where index 0 stays 0. Whole weeks are multiplied out with weekTotal, and only
 * the leftover days are looked up one by one.
 */
#include "ShouldAttend.h"

#include <numeric>

ShouldAttend::WeeklyCounts ShouldAttend::countsOf(const std::vector<OfficeHour>& officeSlots)
{
    WeeklyCounts counts{};
    for (const OfficeHour& slot : officeSlots) {
        // Slots whose weekday is outside 1..7 are dropped rather than written past the counts.
        if (slot.week >= 1 && slot.week <= 7) {
            ++counts[std::size_t(slot.week)];
        }
    }
    return counts;
}

int ShouldAttend::week(const QDate& date)
{
    // Qt numbers Monday 1 to Sunday 7. So Sunday gives 7 % 7 + 1 = 1 and Saturday gives 6 % 7 + 1
    // = 7.
    return date.dayOfWeek() % 7 + 1;
}

int ShouldAttend::day(const WeeklyCounts& counts, const QDate& date)
{
    return counts[std::size_t(week(date))];
}

int ShouldAttend::month(const WeeklyCounts& counts, int year, int month)
{
    const QDate first(year, month, 1);
    int total = 4 * weekTotal(counts);
    // The first 28 days of any month are exactly four weeks, so only days 29 up to the month's end
    // are added singly.
    for (int dayOfMonth = first.daysInMonth(); dayOfMonth >= 29; --dayOfMonth) {
        total += day(counts, QDate(year, month, dayOfMonth));
    }
    return total;
}

int ShouldAttend::year(const WeeklyCounts& counts, int year)
{
    const QDate first(year, 1, 1);
    int total = 52 * weekTotal(counts);
    // 52 weeks cover 364 days. The loop adds the year's last days until it reaches the weekday of
    // 1 January, and the return adds 1 January itself. That makes 1 extra day in a common year and
    // 2 in a leap year.
    for (QDate leftOver(year, 12, 31); week(leftOver) != week(first); leftOver = leftOver.addDays(-1)) {
        total += day(counts, leftOver);
    }
    return total + day(counts, first);
}

int ShouldAttend::between(const WeeklyCounts& counts, const QDate& first, const QDate& last)
{
    if (last < first)
        return 0;
    const qint64 days = first.daysTo(last) + 1;
    int total = int(days / 7) * weekTotal(counts);
    // The last days % 7 days, counted back from last, are the ones outside whole weeks. For
    // example, 10 days give one week plus the last 3 days.
    for (QDate leftOver = last; leftOver > last.addDays(-(days % 7)); leftOver = leftOver.addDays(-1))
        total += day(counts, leftOver);
    return total;
}

int ShouldAttend::weekTotal(const WeeklyCounts& counts)
{
    return std::accumulate(counts.begin() + 1, counts.end(), 0);
}
