#pragma once

#include "MinutiaeMatcher.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ftrsim {

// The bytes of a template: the minutiae with their neighbourhoods, so that a stored template is
// compared without further work. Layout: "FTS2", minutia count (1 byte), then per minutia, in
// order of x: x and y (2 bytes each, little-endian), angle (1 byte, 256 steps of pi), type
// (1 byte), and per neighbour its distance in pixels, direction and turn (1 byte each).
class FingerTemplate
{
public:
    static constexpr std::size_t maxMinutiae = 80;

    static std::vector<std::uint8_t> toBytes(const MinutiaeMatcher::Prepared& prepared);
    // False when the bytes are not a well-formed template.
    static bool fromBytes(const std::uint8_t* data, std::size_t size, MinutiaeMatcher::Prepared* prepared);
    // One set from several samples of a finger, each laid onto the first: minutiae seen in more
    // than one sample come first.
    static std::vector<Minutia> consolidate(const std::vector<std::vector<Minutia>>& samples);
};

} // namespace ftrsim
