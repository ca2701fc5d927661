#include "MatchThreshold.h"

#include <algorithm>
#include <cmath>

namespace ftrsim {

namespace {

// Impostor scores fall off roughly exponentially above `tailStart`: the share at or above
// tailStart + k * tailScale is at most about tailShare * exp(-k). The scale is set wider than the
// measured tail (0.1% at 211, 0.01% at 279 over 316,800 comparisons), to err on the strict side.
constexpr double tailStart = 118.0;
constexpr double tailShare = 0.01;
constexpr double tailScale = 50.0;

} // namespace

int MatchThreshold::forMeasure(long measure)
{
    measure = std::clamp(measure, 1L, 1000L);
    const double wantedFalseMatchRate = std::pow(10.0, -4.0 * double(measure) / 207.0);
    const double k = std::max(0.0, std::log(tailShare / wantedFalseMatchRate));
    return int(std::ceil(tailStart + k * tailScale));
}

} // namespace ftrsim
