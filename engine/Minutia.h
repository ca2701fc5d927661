#pragma once

#include <cstdint>

namespace engine {

// A ridge ending or bifurcation: position in frame pixels, and its direction in radians within
// [0, 2 pi): an ending points away from its ridge, a bifurcation along its stem. Its quality, from
// above 0 to 1, says how clear the ridges around it are, how much they run one way and whether it
// lies crowded among others: creases, wet blotches, pores and smudges give false minutiae where
// ridges are unclear or cross, and many close together.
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
    float quality = 1;
};

} // namespace engine
