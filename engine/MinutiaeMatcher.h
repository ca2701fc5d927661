#pragma once

#include "CylinderCodes.h"
#include "Minutia.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

// Compares two sets of minutiae. Each minutia is described by its nearest neighbours (distances and
// angles that do not change when the finger is shifted or turned); the most alike pairs serve as
// roots from which the whole sets are aligned, the alignment fitted again on the pairs it finds,
// and paired within a tolerance that grows for the skin's stretch.
class MinutiaeMatcher
{
public:
    static constexpr int neighbourCount = 4;
    // Two minutiae pair when they lie within pairTolerance pixels, plus pairToleranceGrowth of the
    // distance from the alignment's centre, and within pairAngleTolerance radians.
    static constexpr float pairTolerance = 7.0f;
    static constexpr float pairToleranceGrowth = 0.045f;
    static constexpr float pairAngleTolerance = 0.26f;
    // A minutia within this reach of the other print's minutiae lies where both prints were taken;
    // it spans the gaps between the minutiae of sparse prints.
    static constexpr float overlapReach = 48.0f;

    // Identification compares a sample with every stored template and can afford only the roots of
    // the most alike neighbourhoods; an enrollment compares a few samples and tries many more.
    enum class Search
    {
        Quick,
        Thorough
    };

    // Angles in 256 steps of a circle.
    struct Neighbour
    {
        float distance;
        int direction; // of the line to the neighbour, against the minutia's angle
        int turn;      // the neighbour's angle against the minutia's angle
    };

    // A set made ready for many comparisons: minutiae sorted by x, with their neighbourhoods, and
    // for the set compared many times, an index of the neighbourhoods by their coarse shape.
    struct Prepared
    {
        std::vector<Minutia> minutiae;
        std::vector<int> angles; // of each minutia, in 256 steps of a circle
        std::vector<std::array<Neighbour, neighbourCount>> neighbours;
        std::vector<std::uint16_t> lookupStart; // empty until indexed
        std::vector<std::uint8_t> lookupMinutiae;
        std::vector<std::uint16_t> columnStart;         // per pixel column, for finding minutiae by x
        float lowestY = 0, highestY = 0;                // of the minutiae, once indexed
        std::vector<CylinderCodes::Cylinder> cylinders; // once indexed
    };

    // How one set was laid onto another: x' = cosine x - sine y + shiftX, y' = sine x + cosine y +
    // shiftY, angles turned by `turn` (256 steps make a circle), and the point of the laid set where
    // the two agree best, from which skin stretches.
    struct Alignment
    {
        int paired = 0;
        // The pairs again, each counting less the farther it lies from its partner in place and angle.
        float closeness = 0;
        int turn = 0;
        float cosine = 1;
        float sine = 0;
        float shiftX = 0;
        float shiftY = 0;
        float centreX = 0;
        float centreY = 0;
        // How many of the most alike root pairs the alignment lays onto each other: a finger's own
        // alignment is found through several, a chance likeness of two fingers mostly through one.
        int agreeingRoots = 0;
        // How far the pairs lie from their middle, in pixels (root mean square): two fingers alike by
        // chance pair in a small part of the prints.
        float pairSpread = 0;

        // A point of the laid set, moved onto the other's frame.
        std::pair<float, float> laid(float x, float y) const
        {
            return {cosine * x - sine * y + shiftX, sine * x + cosine * y + shiftY};
        }
    };

    static Prepared prepare(const std::vector<Minutia>& minutiae);
    // Builds the index that makes `score(indexed, other)` fast.
    static void index(Prepared& prepared);
    // 0 for nothing in common, larger for more closely paired minutiae relative to those of both sets
    // that lie where the two overlap. A quick comparison that already looks like one finger adds how
    // alike the cylinders of both sets are.
    static int score(const Prepared& a, const Prepared& b, Search search = Search::Quick);
    // The same for an alignment already found by `align(a, b)`.
    static int score(const Prepared& a, const Prepared& b, const Alignment& alignment);
    static Alignment align(const Prepared& a, const Prepared& b, Search search = Search::Quick);
};

} // namespace engine
