#pragma once

#include "Sounds.h"

#include <vector>

// Holds a punch's sounds until its unit of work is committed: a punch the database did not take
// is never sounded as done.
class DeferredSounds : public Sounds
{
public:
    explicit DeferredSounds(Sounds& target) : m_target(target) {}

    void beep() override { m_pending.push_back(&Sounds::beep); }
    void exclamation() override { m_pending.push_back(&Sounds::exclamation); }
    // Plays what was held, in order.
    void play();

private:
    Sounds& m_target;
    std::vector<void (Sounds::*)()> m_pending;
};
