#pragma once

#include <cstdint>
#include <string>

// A position: rights, reward and penalty rates. Its office hours are OfficeHour rows owned by it.
struct POsition
{
    enum Permission : std::int16_t
    {
        Punch = 1,   // may clock in and out
        Settings = 2 // may open the settings
    };

    std::int64_t oid = 0;
    std::string name;
    std::string description;
    std::int16_t permission = Punch;
    bool canEarlyLeave = false;
    std::int16_t earlyEnter = 0;
    std::int16_t earlyEnterAward = 0;
    std::int16_t lateEnter = 0;
    std::int16_t lateEnterPunish = 0;
    std::int16_t earlyLeave = 0;
    std::int16_t earlyLeavePunish = 0;
    std::int16_t lateLeave = 0;
    std::int16_t lateLeaveAward = 0;

    bool mayPunch() const { return (permission & Punch) != 0; }
};
