#pragma once

#include <QString>

// The station's time texts: "HH:MM" and "DD/MM", numbers as two digits.
class ClockText
{
public:
    static QString twoDigits(int value);
    static QString hourMinute(int hour, int minute);
    static QString dayMonth(int day, int month);
};
