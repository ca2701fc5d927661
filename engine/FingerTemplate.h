#pragma once

#include "MinutiaeMatcher.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// A template: what each sample of a finger saw, kept apart, so that a comparison takes the best
// agreement with any of them instead of a merge that blurs or drops minutiae. A sample for
// identification is a template of one sample.
//
// Bytes: "FTS3", sample count (1 byte), then per sample its minutia count (1 byte) and per minutia,
// in order of x: x and y (2 bytes each, little-endian), direction (1 byte, 256 steps of a circle), type
// and quality (1 byte), and per neighbour its distance in pixels, direction and turn (1 byte each).
class FingerTemplate
{
public:
    static constexpr std::size_t maxSamples = 3;
    static constexpr std::size_t maxSampleMinutiae = 64;

    // Each sample must hold more minutiae than a neighbourhood; samples beyond maxSamples are left
    // out and minutiae beyond maxSampleMinutiae dropped, which keeps the bytes under 4 KB.
    static std::vector<std::uint8_t> toBytes(const std::vector<std::vector<Minutia>>& samples);
    // False when the bytes are not a well-formed template.
    static bool fromBytes(const std::uint8_t* data, std::size_t size, FingerTemplate* parsed);

    const std::vector<MinutiaeMatcher::Prepared>& samples() const { return m_samples; }
    // The best score of an indexed probe against the samples.
    int score(const MinutiaeMatcher::Prepared& probe) const;
    // The lowest score that matches at the measure: a template of several samples is compared with
    // each, so it asks more of the best than one comparison would; so does a sample compared with a
    // list of `listed` templates, where any of them could match it by chance.
    int threshold(long measure, std::size_t listed = 1) const;

private:
    std::vector<MinutiaeMatcher::Prepared> m_samples;
};

} // namespace engine
