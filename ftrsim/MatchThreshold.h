#pragma once

namespace ftrsim {

// Turns the strictness measure (FTR_PARAM_MAX_FARN_REQUESTED; larger is stricter) into the lowest
// score that counts as a match. Calibrated on impostor scores of synthetic fingers: the default
// measure, 207, asks for a false match rate of 1 in 10,000.
class MatchThreshold
{
public:
    static int forMeasure(long measure);
};

} // namespace ftrsim
