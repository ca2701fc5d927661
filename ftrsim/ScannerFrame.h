#pragma once

#include "GreyImage.h"

namespace ftrsim {

// An image of a finger taken by another sensor at the same resolution, delivered as this scanner
// delivers it: the print's foreground in the middle of a 320 x 480 frame, what does not fit cut
// off, and the rest filled with the image's own background.
class ScannerFrame
{
public:
    static GreyImage fromImage(const GreyImage& image);
};

} // namespace ftrsim
