#pragma once

#include <QString>

// What the record editor shows and returns, as typed.
struct WorkEditTexts
{
    QString enterTime; // "HH:MM", a blank allowed before a one-digit hour
    QString leaveTime;
    QString lateEnter; // signed decimal
    QString lateLeave;

    bool operator==(const WorkEditTexts&) const = default;
};

// The editor's field that a refusal is about.
enum class WorkEditField
{
    None,
    EnterTime,
    LeaveTime,
    LateEnter,
    LateLeave
};
