/*
 * Routes currentStamp and sleep through an atomically swappable Clock pointer that starts at a
 * static system clock. setInstance swaps in another clock, or restores the default on nullptr.
 */
#include "Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace {
Clock systemClock;
std::atomic<Clock*> instance{&systemClock};
} // namespace

std::int64_t Clock::currentStamp()
{
    return instance.load()->stamp();
}

void Clock::sleep(int milliseconds)
{
    instance.load()->wait(milliseconds);
}

void Clock::setInstance(Clock* clock)
{
    instance.store(clock ? clock : &systemClock);
}

std::int64_t Clock::stamp() const
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

void Clock::wait(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
