#pragma once

namespace ftrsim {

// Turns the strictness measure (FTR_PARAM_MAX_FARN_REQUESTED; larger is stricter) into the lowest
// score that counts as a match. A measure stands for a false match rate, 10^(-4 measure / 207): the
// default measure, 207, asks for 1 in 10,000. The scores are calibrated on impostor comparisons of
// real fingers from four sensors and of synthetic fingers together.
class MatchThreshold
{
public:
    static double falseMatchRate(long measure);
    static int forMeasure(long measure);
};

} // namespace ftrsim
