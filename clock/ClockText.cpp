/*
 * Formats clock numbers as zero-padded two-digit fields, joined as hour:minute or day/month, so 7
 * and 5 give "07:05".
 */
#include "ClockText.h"

QString ClockText::twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString ClockText::hourMinute(int hour, int minute)
{
    return twoDigits(hour) + QLatin1Char(':') + twoDigits(minute);
}

QString ClockText::dayMonth(int day, int month)
{
    return twoDigits(day) + QLatin1Char('/') + twoDigits(month);
}
