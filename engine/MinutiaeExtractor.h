#pragma once

#include "GreyImage.h"
#include "Minutia.h"

#include <vector>

namespace engine {

// Finds the minutiae of a frame: segmentation, orientation field, oriented Gabor enhancement,
// binarising, thinning, crossing numbers, and removal of false minutiae.
class MinutiaeExtractor
{
public:
    static constexpr int maxMinutiae = 64;

    // Empty when the frame shows too little of a finger.
    static std::vector<Minutia> extract(const GreyImage& frame);
    // The print's ridge period in pixels; 0 when the frame shows too little of a finger.
    static float ridgePeriodOf(const GreyImage& frame);
    // Lowers the quality of minutiae crowded among others: a finger's own rarely lie so close, while
    // pores, creases and scars leave clusters.
    static void doubtCrowded(std::vector<Minutia>& minutiae, float period);
};

} // namespace engine
