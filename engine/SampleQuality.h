#pragma once

#include "Minutia.h"

#include <vector>

namespace engine {

// Whether a sample is good enough to build a template from. A placement that shows only a corner
// of the finger, or a smudged one whose minutiae are mostly doubtful, still compares now and then,
// but a template made from it refuses its own finger for as long as it is stored.
class SampleQuality
{
public:
    // Minutiae of this quality or better are the ones a comparison can rely on.
    static constexpr float reliableQuality = 0.9f;
    static constexpr int minimumReliable = 12;
    // Square pixels the reliable minutiae must span: about 6 x 6 mm at 500 dpi.
    static constexpr float minimumArea = 14000.0f;

    static bool enrollable(const std::vector<Minutia>& minutiae);
};

} // namespace engine
