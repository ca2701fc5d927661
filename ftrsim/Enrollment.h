#pragma once

#include "Minutia.h"

#include <cstdint>
#include <vector>

namespace ftrsim {

// One enrolled template from several samples of a finger. Every sample must match another one at
// a lenient measure: only placements of different fingers make the sampling inconsistent. A sample
// that matches just one of several others must match it at a strict measure: a finger alike to the
// enrolled one by chance resembles one of its placements, seldom all of them.
class Enrollment
{
public:
    static constexpr long consistencyMeasure = 76;
    static constexpr long singleAgreementMeasure = 126;

    struct Result
    {
        bool consistent = false;
        std::vector<std::uint8_t> bytes; // the template, when consistent
        std::uint32_t quality = 0;       // 0 to 100
    };

    static Result build(const std::vector<std::vector<Minutia>>& samples);
};

} // namespace ftrsim
