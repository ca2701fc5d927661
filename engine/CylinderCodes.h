#pragma once

#include "Minutia.h"

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

// Each minutia described by the minutiae around it, in a cylinder turned with the minutia: a grid of
// cells around it, each with sections of direction, set where a neighbour of that direction lies
// near (after Cappelli, Ferrara and Maltoni). A cylinder does not change when the finger shifts or
// turns, and skin stretched between two far minutiae changes it little.
class CylinderCodes
{
public:
    static constexpr int cellsAcross = 16;
    static constexpr int sections = 6;
    static constexpr int words = (cellsAcross * cellsAcross * sections + 63) / 64;
    using Bits = std::array<std::uint64_t, words>;

    struct Cylinder
    {
        Bits set{};
        Bits valid{};
        int angle = 0; // of its minutia, in 256 steps of a circle
        float x = 0, y = 0, radians = 0;
    };

    static std::vector<Cylinder> of(const std::vector<Minutia>& minutiae);
    // From 0 for nothing alike to 1: how alike the most alike cylinders of the two sets are.
    static double similarity(const std::vector<Cylinder>& a, const std::vector<Cylinder>& b);
};

} // namespace engine
