/*
 * Serves the virtual scanner as the library's frame source. Each method builds a fresh
 * VirtualScanner from the default folder, so environment changes apply on the next call.
 * waitForFinger polls every 10 ms until a finger is taken, the device is unplugged or the timeout
 * passes.
 */
#include "VirtualScannerSource.h"

#include "ftrsim.h"

#include <thread>

namespace ftrsim {

namespace {

constexpr std::chrono::milliseconds pollInterval{10};

} // namespace

FrameSource& frameSource()
{
    static VirtualScannerSource source;
    return source;
}

bool VirtualScannerSource::connected()
{
    const VirtualScanner scanner;
    return scanner.plugged();
}

FrameSource::Wait VirtualScannerSource::waitForFinger(std::chrono::milliseconds timeout, Placement* placement)
{
    const VirtualScanner scanner;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Checked first on each pass, so unplugging ends the wait even with frames still queued.
        if (!scanner.plugged()) {
            return Wait::Disconnected;
        }
        if (std::optional<VirtualScanner::Placement> placed = scanner.take()) {
            *placement = {std::move(placed->frame), placed->fake};
            return Wait::Placed;
        }
        // Tested after a take attempt, so a zero timeout still takes a frame already queued.
        if (std::chrono::steady_clock::now() >= deadline) {
            return Wait::NotYet;
        }
        std::this_thread::sleep_for(pollInterval);
    }
}

engine::GreyImage VirtualScannerSource::currentFrame()
{
    const VirtualScanner scanner;
    const std::optional<VirtualScanner::Placement> placement = scanner.peek();
    // An empty queue or an unreadable oldest file yields a sensor-sized image instead.
    return placement && !placement->frame.pixels.empty()
               ? placement->frame
               : engine::GreyImage(FTRSIM_FRAME_WIDTH, FTRSIM_FRAME_HEIGHT);
}

std::string VirtualScannerSource::describe()
{
    const VirtualScanner scanner;
    return "virtual scanner, spool folder " + scanner.folder() +
           (scanner.plugged() ? ", plugged" : ", unplugged");
}

} // namespace ftrsim
