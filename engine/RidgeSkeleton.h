#pragma once

#include "Minutia.h"

#include <cstdint>
#include <vector>

namespace engine {

// Ridges thinned to one pixel, and the minutiae read from them. Binarising leaves breaks, spurs,
// bridges between neighbouring ridges, small holes and short pieces; each shows as a false pair of
// minutiae, so they are traced along the skeleton and repaired before minutiae are read.
class RidgeSkeleton
{
public:
    // `ridges` holds 1 for ridge pixels, row by row.
    RidgeSkeleton(std::vector<std::uint8_t> ridges, int width, int height);

    // Repairs with the print's ridge period in pixels and the ridge orientation in [0, pi) at
    // every pixel.
    void clean(float period, const std::vector<float>& orientation);
    // Endings and bifurcations where `within` is set; directions over the whole circle.
    std::vector<Minutia> minutiae(const std::vector<std::uint8_t>& within,
                                  const std::vector<float>& orientation) const;

    bool at(int x, int y) const { return m_pixels[index(x, y)] != 0; }

private:
    enum class End
    {
        Ending,
        Junction,
        Open
    };
    struct Trace
    {
        std::vector<int> path; // pixel indices from the start, the stopping junction left out
        End end = End::Open;
        int last = -1; // the ending or junction reached
    };

    int index(int x, int y) const { return y * m_width + x; }
    int crossings(int i) const;
    Trace follow(int start, int first, int maxSteps) const;
    std::vector<int> branchStarts(int i) const;
    float direction(int i, float orientation) const;
    void removeCorners();
    void removeSpurs(int reach);
    void removeBridges(int reach, const std::vector<float>& orientation);
    void joinBreaks(float period, const std::vector<float>& orientation);
    void erase(const std::vector<int>& pixels);

    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_pixels;
};

} // namespace engine
