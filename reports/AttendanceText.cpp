/*
 * Formats stamps, dates and signed minute counts into the texts the reports show. Clock and date
 * parts come from DateTime::parts, and hour-minute formatting is passed on to ClockText. The
 * minute texts pick their word from the sign of the value.
 */
#include "AttendanceText.h"

#include "clock/ClockText.h"

namespace {

QString minutes(const QString& word, std::int64_t value)
{
    return word + QString::number(value) + QStringLiteral("分鐘");
}

} // namespace

QString AttendanceText::clock(const DateTime& stamp)
{
    const DateTime::Parts parts = stamp.parts();
    return ClockText::hourMinute(parts.hour, parts.minute);
}

QString AttendanceText::dateClock(const DateTime& stamp)
{
    const DateTime::Parts parts = stamp.parts();
    // The year is padded to 4 digits, and the month and day to 2, so 2024-3-5 becomes "2024-03-05
    // " before the clock text.
    return QStringLiteral("%1-%2-%3 ")
               .arg(parts.year, 4, 10, QLatin1Char('0'))
               .arg(parts.month, 2, 10, QLatin1Char('0'))
               .arg(parts.day, 2, 10, QLatin1Char('0')) +
           ClockText::hourMinute(parts.hour, parts.minute);
}

QString AttendanceText::dayMonth(int day, int month)
{
    return ClockText::dayMonth(day, month);
}

QString AttendanceText::entry(std::int64_t lateEnter)
{
    // Zero counts as early, so 0 gives 早到0分鐘. A negative value is negated for display, so -5 gives
    // 早到5分鐘.
    return lateEnter >= 1 ? minutes(QStringLiteral("遲到"), lateEnter)
                          : minutes(QStringLiteral("早到"), -lateEnter);
}

QString AttendanceText::leave(std::int64_t lateLeave)
{
    return lateLeave >= 1 ? minutes(QStringLiteral("早退"), lateLeave)
                          : minutes(QStringLiteral("遲退"), -lateLeave);
}

QString AttendanceText::total(std::int64_t lateEnter, std::int64_t lateLeave)
{
    // Positive values are minutes missed and negative ones are minutes made up, so they offset
    // each other. For example, 10 late and -15 (stayed late) sum to -5, which gives 沒有.
    const std::int64_t sum = lateEnter + lateLeave;
    return sum < 1 ? QStringLiteral("沒有") : QString::number(sum) + QStringLiteral("分鐘");
}
