#pragma once

#include "MinutiaeMatcher.h"

#include <array>
#include <vector>

namespace engine {

// Each minutia's nearest neighbours, by distance and angles that do not change when the finger is
// shifted or turned, and an index of them by coarse shape: for a neighbour of another set, the
// minutiae with one of like shape, without comparing every pair.
class NeighbourIndex
{
public:
    using Neighbourhood = std::array<MinutiaeMatcher::Neighbour, MinutiaeMatcher::neighbourCount>;

    // The neighbourhoods of minutiae sorted by x, with their angles in steps.
    static std::vector<Neighbourhood> of(const std::vector<Minutia>& sorted, const std::vector<int>& angles);
    // Fills the prepared set's lookup from its neighbourhoods.
    static void build(MinutiaeMatcher::Prepared& prepared);
    // The lookup key under which a neighbour of another set finds those of like shape.
    static int lookupKeyOf(const MinutiaeMatcher::Neighbour& n);
    // How alike the neighbourhoods of two minutiae are, from 0 to neighbourCount.
    static float likeness(const Neighbourhood& a, const Neighbourhood& b);
};

} // namespace engine
