/*
 * Recentres a grey image the way this scanner delivers a print: the centroid of the foreground
 * blocks marked by ForegroundMask is moved to the middle of a fixed-size frame. Frame pixels that
 * fall outside the source keep the mask's background grey, and source pixels beyond the frame are
 * dropped.
 */
#include "ScannerFrame.h"

#include "ForegroundMask.h"
#include "ftrsim.h"

#include <algorithm>
#include <cmath>

namespace ftrsim {

GreyImage ScannerFrame::fromImage(const GreyImage& image)
{
    const ForegroundMask mask(image);
    // With no foreground block the image centre is used, so an empty print is copied centred.
    double cx = image.width / 2.0, cy = image.height / 2.0;
    if (const int count = mask.count(); count > 0) {
        double sx = 0, sy = 0;
        for (int by = 0; by < mask.blocksHigh(); ++by) {
            for (int bx = 0; bx < mask.blocksWide(); ++bx) {
                if (mask.at(bx, by)) {
                    sx += (bx + 0.5) * ForegroundMask::block;
                    sy += (by + 0.5) * ForegroundMask::block;
                }
            }
        }
        cx = sx / count;
        cy = sy / count;
    }
    const auto fill = std::uint8_t(std::clamp(std::lround(mask.background()), 0L, 255L));
    GreyImage frame(FTRSIM_FRAME_WIDTH, FTRSIM_FRAME_HEIGHT, fill);
    // Puts the centroid at the frame centre: a centroid x of 250 in a 320-wide frame gives offsetX
    // 90, so frame column 0 reads source column 90.
    const int offsetX = int(std::lround(cx)) - FTRSIM_FRAME_WIDTH / 2;
    const int offsetY = int(std::lround(cy)) - FTRSIM_FRAME_HEIGHT / 2;
    for (int y = 0; y < frame.height; ++y) {
        const int sy = y + offsetY;
        if (sy < 0 || sy >= image.height) {
            continue;
        }
        for (int x = 0; x < frame.width; ++x) {
            const int sx = x + offsetX;
            if (sx >= 0 && sx < image.width) {
                frame.at(x, y) = image.at(sx, sy);
            }
        }
    }
    return frame;
}

} // namespace ftrsim
