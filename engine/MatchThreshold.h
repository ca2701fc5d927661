#pragma once

#include <cstddef>

namespace engine {

// Turns the strictness measure (FTR_PARAM_MAX_FARN_REQUESTED; larger is stricter) into the lowest
// score that counts as a match. A measure stands for a false match rate, 10^(-4 measure / 207): the
// default measure, 207, asks for 1 in 10,000. The scores are calibrated on impostor comparisons of
// real fingers; synthetic fingers only check them.
class MatchThreshold
{
public:
    static double falseMatchRate(long measure);
    // A comparison that takes the best of several is as many chances for another finger: its score
    // must reach what the measure asks of one comparison at a rate that many times smaller.
    static int forMeasure(long measure, std::size_t comparisons = 1);
};

} // namespace engine
