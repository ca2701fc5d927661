/*
 * Turns a finger image into the frame this scanner would deliver. The image is first resampled
 * bilinearly to the sensor's resolution, unless it is already within two percent of it. Then the
 * mean centre of the foreground blocks is moved to the frame's middle. Source pixels falling
 * outside the frame are dropped, and frame pixels with no source keep the image's background grey.
 */
#include "ScannerFrame.h"

#include "ForegroundMask.h"
#include "ftrsim/ftrsim.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Bilinear resampling by `factor`.
GreyImage scaled(const GreyImage& image, double factor)
{
    const int width = std::max(1, int(std::lround(image.width * factor)));
    const int height = std::max(1, int(std::lround(image.height * factor)));
    GreyImage result(width, height);
    for (int y = 0; y < height; ++y) {
        // Pixel centres are mapped, not corners. With factor 0.5, output x = 0 reads source 0.5,
        // an even blend of source pixels 0 and 1. Clamping keeps edge rows and columns inside the
        // image.
        const double sy = std::clamp((y + 0.5) / factor - 0.5, 0.0, image.height - 1.0);
        const int y0 = int(sy);
        const int y1 = std::min(y0 + 1, image.height - 1);
        const double fy = sy - y0;
        for (int x = 0; x < width; ++x) {
            const double sx = std::clamp((x + 0.5) / factor - 0.5, 0.0, image.width - 1.0);
            const int x0 = int(sx);
            const int x1 = std::min(x0 + 1, image.width - 1);
            const double fx = sx - x0;
            const double top = image.at(x0, y0) * (1 - fx) + image.at(x1, y0) * fx;
            const double bottom = image.at(x0, y1) * (1 - fx) + image.at(x1, y1) * fx;
            result.at(x, y) = std::uint8_t(std::lround(top * (1 - fy) + bottom * fy));
        }
    }
    return result;
}

} // namespace

GreyImage ScannerFrame::fromImage(const GreyImage& image, double imagePixelsPerMillimetre)
{
    const double factor = pixelsPerMillimetre / imagePixelsPerMillimetre;
    // A non-positive resolution gives nothing to scale from, so the image is framed as it is.
    if (imagePixelsPerMillimetre <= 0 || std::abs(factor - 1) < 0.02) {
        return fromImage(image);
    }
    return fromImage(scaled(image, factor));
}

GreyImage ScannerFrame::fromImage(const GreyImage& image)
{
    const ForegroundMask mask(image);
    // Without foreground, the image's own middle is placed at the frame's middle.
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
    // The background level is rounded and held to the byte range before filling.
    const auto fill = std::uint8_t(std::clamp(std::lround(mask.background()), 0L, 255L));
    GreyImage frame(FTRSIM_FRAME_WIDTH, FTRSIM_FRAME_HEIGHT, fill);
    // Example: a centre at (200, 300) in a 320 by 480 frame gives offsets 40 and 60, so frame
    // pixel (0, 0) takes source pixel (40, 60).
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

} // namespace engine
