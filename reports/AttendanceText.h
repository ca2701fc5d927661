#pragma once

#include "store/DateTime.h"

#include <QString>

#include <cstdint>

// The texts the reports are written in.
class AttendanceText
{
public:
    // "HH:MM" of the local time.
    static QString clock(const DateTime& stamp);
    // "YYYY-MM-DD HH:MM" of the local time.
    static QString dateClock(const DateTime& stamp);
    // "DD/MM".
    static QString dayMonth(int day, int month);
    // 遲到 S 分鐘 when late, else 早到 -S 分鐘.
    static QString entry(std::int64_t lateEnter);
    // 早退 L 分鐘 when early, else 遲退 -L 分鐘.
    static QString leave(std::int64_t lateLeave);
    // 沒有 when early arrival and staying late make up for the rest, else the minutes missed.
    static QString total(std::int64_t lateEnter, std::int64_t lateLeave);
};
