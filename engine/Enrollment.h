#pragma once

#include "Minutia.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

// One enrolled template from several samples of a finger, each pair searched thoroughly: only
// placements of different fingers make the sampling inconsistent. A sample must agree strongly with
// one other, or with every other one where their placements chain: a sample of another finger that
// happens to look like the finger's samples is laid onto each of them somewhere else, while a
// partial or distorted genuine sample that overlaps only one other still agrees with it well. Trying
// every root lifts the chance likeness of two fingers above what the measure list is calibrated on
// (quick comparisons), hence scores of its own, set on the samples of different fingers.
class Enrollment
{
public:
    static constexpr int sharedScore = 54;
    static constexpr int singleScore = 93;
    // How many times one enrollment asks for a sample again in place of one that agrees with none.
    static constexpr int maxRetakes = 2;

    struct Result
    {
        bool consistent = false;
        std::vector<std::uint8_t> bytes; // the template, when consistent
        std::uint32_t quality = 0;       // 0 to 100
        // When not consistent: the one sample that agrees with none while the others agree, which
        // a placement taken again may replace.
        std::optional<std::size_t> retake;
    };

    static Result build(const std::vector<std::vector<Minutia>>& samples);

private:
    // `disagreeing`, when every other sample agrees without it.
    static std::optional<std::size_t> onlyOutlier(const std::vector<std::vector<Minutia>>& samples,
                                                  std::size_t disagreeing);
};

} // namespace engine
