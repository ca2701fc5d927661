#pragma once

#include <cstdint>

namespace ftrsim {

// A ridge ending or bifurcation: position in frame pixels, and the ridge orientation there in
// radians within [0, pi).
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
