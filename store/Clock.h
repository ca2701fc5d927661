#pragma once

#include <cstdint>

// The one source of "now" for the whole program. Tests install their own clock.
class Clock
{
public:
    virtual ~Clock() = default;

    // Seconds since 1970-01-01 00:00 UTC.
    static std::int64_t currentStamp();
    // Waits on the installed clock: a test clock moves its own time instead of sleeping.
    static void sleep(int milliseconds);
    // Installs a clock; nullptr restores the system clock. The clock is not owned.
    static void setInstance(Clock* clock);

protected:
    virtual std::int64_t stamp() const;
    virtual void wait(int milliseconds);
};
