#pragma once

#include "GreyImage.h"

#include <cstdint>
#include <vector>

namespace ftrsim {

// A synthetic fingerprint: a master ridge pattern grown from an orientation field (given by core
// and delta positions) with oriented Gabor filters, and impressions of it as a sensor would take
// them: shifted, rotated, distorted, pressed harder or softer, and noisy.
class SyntheticFinger
{
public:
    // Steady placements differ little; realistic ones differ as real ones do: skin stretched more
    // the farther from where it presses (up to about 15 pixels), part of the finger off the sensor or
    // lifted, turned up to 25 degrees, moved up to a quarter of the frame, dry skin breaking ridges
    // and wet skin merging them, creases and noise.
    enum class Contact
    {
        Steady,
        Realistic
    };

    explicit SyntheticFinger(std::uint32_t finger);

    // One placement of the finger; the same numbers always give the same frame.
    engine::GreyImage impression(std::uint32_t impression, Contact placement = Contact::Steady) const;

private:
    engine::GreyImage realisticImpression(std::uint32_t impression) const;
    float orientationAt(double x, double y) const;
    void growRidges();
    float sampleMaster(double x, double y) const;

    struct Point
    {
        double x, y;
    };

    std::uint32_t m_finger;
    double m_period = 9.0;
    std::vector<Point> m_cores;
    std::vector<Point> m_deltas;
    double m_archAmplitude = 0.0;
    // Each finger bends its ridge flow its own way: without, fingers of one pattern class share
    // where their ridges turn and minutiae lie, and pair by chance.
    double m_wave[8][4] = {};
    std::vector<float> m_master; // +1 on a ridge, -1 in a valley
};

} // namespace ftrsim
