/*
 * Converts between the stored stamp and local calendar time through the C library. fromLocal goes
 * through mktime, and each part accessor converts the whole stamp again through localtime_r. That
 * repeated conversion is why parts() exists for callers that need several fields.
 */
#include "DateTime.h"

#include "Clock.h"

DateTime DateTime::fromStamp(std::int64_t stamp)
{
    DateTime value;
    value.m_stamp = stamp;
    return value;
}

DateTime DateTime::current()
{
    return fromStamp(Clock::currentStamp());
}

DateTime DateTime::fromLocal(int year, int month, int day, int hour, int minute, int second)
{
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // With -1, mktime decides whether daylight saving applies. mktime also normalizes out-of-range
    // fields, so January 32 becomes February 1.
    parts.tm_isdst = -1;
    return fromStamp(static_cast<std::int64_t>(std::mktime(&parts)));
}

std::tm DateTime::localParts() const
{
    // The caller must check isSet() first, because stamp() dereferences the optional unchecked.
    const std::time_t time = static_cast<std::time_t>(stamp());
    std::tm parts{};
    localtime_r(&time, &parts);
    return parts;
}

DateTime::Parts DateTime::parts() const
{
    const std::tm local = localParts();
    // tm_wday counts from 0 = Sunday, so adding 1 gives the 1-7 range.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday + 1,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

int DateTime::year() const
{
    return localParts().tm_year + 1900;
}

int DateTime::month() const
{
    return localParts().tm_mon + 1;
}

int DateTime::day() const
{
    return localParts().tm_mday;
}

int DateTime::dayOfWeek() const
{
    return localParts().tm_wday + 1;
}

int DateTime::hour() const
{
    return localParts().tm_hour;
}

int DateTime::minute() const
{
    return localParts().tm_min;
}

int DateTime::second() const
{
    return localParts().tm_sec;
}
