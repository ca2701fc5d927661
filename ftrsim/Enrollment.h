#pragma once

#include "Minutia.h"

#include <cstdint>
#include <vector>

namespace ftrsim {

// One enrolled template from several samples of a finger. Every sample must match another one, each
// pair searched thoroughly: only placements of different fingers make the sampling inconsistent.
// The measure is stricter than a quick comparison would need, as trying every root also lifts the
// chance likeness of two fingers.
class Enrollment
{
public:
    static constexpr long consistencyMeasure = 126;

    struct Result
    {
        bool consistent = false;
        std::vector<std::uint8_t> bytes; // the template, when consistent
        std::uint32_t quality = 0;       // 0 to 100
    };

    static Result build(const std::vector<std::vector<Minutia>>& samples);
};

} // namespace ftrsim
