#pragma once

// The reports of the report window, numbered as the window's reportKind holds them.
enum class ReportKind
{
    None = -1,
    Day = 1,
    Month = 2,
    Year = 3,
    MonthAbsent = 4,
    YearAbsent = 5,
    Forgotten = 6 // open records older than the limit; no detail
};
