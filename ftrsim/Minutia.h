#pragma once

#include <cstdint>

namespace ftrsim {

// A ridge ending or bifurcation: position in frame pixels, and its direction in radians within
// [0, 2 pi): an ending points away from its ridge, a bifurcation along its stem.
struct Minutia
{
    enum Type : std::uint8_t
    {
        Ending = 1,
        Bifurcation = 2
    };

    float x = 0;
    float y = 0;
    float angle = 0;
    Type type = Ending;
};

} // namespace ftrsim
