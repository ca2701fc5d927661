#pragma once

#include "store/Clock.h"
#include "store/DateTime.h"

#include <atomic>
#include <thread>

// A clock that stands still until a test moves it, or until the program waits on it: a wait
// moves it on at once. Installs itself for its lifetime; safe to read from any thread.
class MockClock : public Clock
{
public:
    explicit MockClock(const DateTime& now) : m_milliseconds(now.stamp() * 1000) { Clock::setInstance(this); }
    ~MockClock() override { Clock::setInstance(nullptr); }

    void set(const DateTime& now) { m_milliseconds = now.stamp() * 1000; }
    void advance(std::int64_t seconds) { m_milliseconds += seconds * 1000; }
    // Every wait so far, in milliseconds.
    std::int64_t waited() const { return m_waited; }

protected:
    std::int64_t stamp() const override { return m_milliseconds / 1000; }
    void wait(int milliseconds) override
    {
        m_milliseconds += milliseconds;
        m_waited += milliseconds;
        std::this_thread::yield();
    }

private:
    std::atomic<std::int64_t> m_milliseconds;
    std::atomic<std::int64_t> m_waited{0};
};
