#pragma once

#include "BoardSnapshot.h"

#include <QString>

#include <optional>

// What one clock-in or clock-out did, for the window to show.
struct PunchResult
{
    enum Outcome
    {
        ClockedIn,
        AtWork,
        Refused,
        ClockedOut,
        NotClockedOut
    };

    Outcome outcome = Refused;
    QString message;                    // empty: the message label stays as it is
    std::optional<BoardSnapshot> board; // set when a record was written
};
