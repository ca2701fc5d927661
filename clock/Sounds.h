#pragma once

// The two sounds of a punch: a clock-in beeps, a clock-out sounds the exclamation.
class Sounds
{
public:
    virtual ~Sounds() = default;
    virtual void beep() = 0;
    virtual void exclamation() = 0;
};
