#pragma once

#include "store/Clock.h"
#include "store/DateTime.h"

// A clock that stands still until a test moves it; installs itself for its lifetime.
class MockClock : public Clock
{
public:
    explicit MockClock(const DateTime& now) : m_now(now.stamp()) { Clock::setInstance(this); }
    ~MockClock() override { Clock::setInstance(nullptr); }

    void set(const DateTime& now) { m_now = now.stamp(); }
    void advance(std::int64_t seconds) { m_now += seconds; }

protected:
    std::int64_t stamp() const override { return m_now; }

private:
    std::int64_t m_now;
};
