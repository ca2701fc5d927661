#pragma once

#include <cstdint>

// One working slot of a position on one weekday.
struct OfficeHour
{
    enum Period : std::int8_t
    {
        Morning = 1,
        Afternoon = 3,
        Evening = 5
    };

    std::int64_t oid = 0;
    std::int8_t week = 1; // 1 = Sunday ... 7 = Saturday
    std::int8_t period = Morning;
    std::int8_t enterHour = 0;
    std::int8_t enterMinute = 0;
    std::int8_t leaveHour = 0; // 24 with leaveMinute 0: midnight at the end of the day
    std::int8_t leaveMinute = 0;
    std::int64_t position = 0; // oid of the owning POsition

    bool endsAtMidnight() const { return leaveHour == 24 && leaveMinute == 0; }
};
