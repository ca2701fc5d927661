#pragma once

#include "GreyImage.h"

#include <chrono>
#include <string>

namespace ftrsim {

// Where a scanner library's frames come from: the simulated scanner's spool folder, or a real
// reader. Each scanner library links exactly one and hands it out through frameSource().
class FrameSource
{
public:
    struct Placement
    {
        engine::GreyImage frame; // the sensor's 320 x 480 frame; empty when unreadable
        bool fake = false;
    };

    enum class Wait
    {
        Placed,
        NotYet,
        Disconnected
    };

    virtual ~FrameSource() = default;

    virtual bool connected() = 0;
    // Waits at most `timeout` for a finger.
    virtual Wait waitForFinger(std::chrono::milliseconds timeout, Placement* placement) = 0;
    // The caller gives up waiting (cancelled): a capture in flight is stopped.
    virtual void stopWaiting() {}
    // What the sensor shows now; an empty sensor gives a blank frame.
    virtual engine::GreyImage currentFrame() = 0;
    // One line for people: the device, its driver and whether it can deliver frames.
    virtual std::string describe() = 0;
};

FrameSource& frameSource();

} // namespace ftrsim
