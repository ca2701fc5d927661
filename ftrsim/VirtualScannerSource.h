#pragma once

#include "FrameSource.h"
#include "VirtualScanner.h"

namespace ftrsim {

// The simulated scanner as the library's frame source. Its folder is looked up on every use, as
// a device path would be.
class VirtualScannerSource : public FrameSource
{
public:
    bool connected() override;
    Wait waitForFinger(std::chrono::milliseconds timeout, Placement* placement) override;
    engine::GreyImage currentFrame() override;
    std::string describe() override;
};

} // namespace ftrsim
