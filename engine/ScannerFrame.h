#pragma once

#include "GreyImage.h"

namespace engine {

// An image of a finger taken by another sensor at the same resolution, delivered as this scanner
// delivers it: the print's foreground in the middle of a 320 x 480 frame, what does not fit cut
// off, and the rest filled with the image's own background.
class ScannerFrame
{
public:
    // The sensor's resolution: 500 dots per inch.
    static constexpr double pixelsPerMillimetre = 500 / 25.4;

    static GreyImage fromImage(const GreyImage& image);
    // An image at another resolution, first scaled to the sensor's so that ridges keep their spacing.
    static GreyImage fromImage(const GreyImage& image, double imagePixelsPerMillimetre);
};

} // namespace engine
