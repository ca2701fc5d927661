#pragma once

#include <compare>
#include <cstdint>
#include <ctime>
#include <optional>

// An instant with second precision (seconds since 1970 UTC, 64 bits wide so that birth dates
// before 1970 and dates after 2038 are kept), or "no date". Its parts are local time.
class DateTime
{
public:
    DateTime() = default; // no date
    static DateTime fromStamp(std::int64_t stamp);
    static DateTime current();
    // Local calendar time; the C library decides on daylight saving.
    static DateTime fromLocal(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    bool isSet() const { return m_stamp.has_value(); }
    std::int64_t stamp() const { return *m_stamp; }
    DateTime addSeconds(std::int64_t seconds) const { return fromStamp(stamp() + seconds); }

    struct Parts
    {
        int year, month, day, dayOfWeek, hour, minute, second;
    };
    // All local parts at once, for callers that need several.
    Parts parts() const;

    int year() const;
    int month() const;     // 1-12
    int day() const;       // 1-31
    int dayOfWeek() const; // 1 = Sunday ... 7 = Saturday
    int hour() const;
    int minute() const;
    int second() const;

    // Signed difference in seconds.
    friend std::int64_t operator-(const DateTime& a, const DateTime& b) { return a.stamp() - b.stamp(); }
    friend bool operator==(const DateTime&, const DateTime&) = default;
    friend std::strong_ordering operator<=>(const DateTime& a, const DateTime& b)
    {
        return a.m_stamp <=> b.m_stamp;
    }

private:
    std::tm localParts() const;

    std::optional<std::int64_t> m_stamp;
};
