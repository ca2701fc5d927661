#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

// Angles as the matcher compares them: 256 steps make a circle, so that a difference wraps round
// by masking.
struct AngleSteps
{
    static constexpr float pi = 3.14159265358979f;
    static constexpr float perRadian = 128.0f / pi;

    static int of(float radians) { return int(std::lround(radians * perRadian)) & 255; }
    // Difference of two angles, in steps, from 0 to 128 (half a circle).
    static int gap(int a, int b)
    {
        const int d = (a - b) & 255;
        return std::min(d, 256 - d);
    }
};

} // namespace engine
