#include "Clock.h"

#include <atomic>
#include <ctime>

namespace {
Clock systemClock;
std::atomic<Clock*> instance{&systemClock};
} // namespace

std::int64_t Clock::currentStamp()
{
    return instance.load()->stamp();
}

void Clock::setInstance(Clock* clock)
{
    instance.store(clock ? clock : &systemClock);
}

std::int64_t Clock::stamp() const
{
    return static_cast<std::int64_t>(std::time(nullptr));
}
