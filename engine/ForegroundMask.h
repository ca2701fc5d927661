#pragma once

#include "GreyImage.h"

#include <cstdint>
#include <vector>

namespace engine {

// Which blocks of an image show ridges: grey levels that vary enough against the image's own
// contrast, in a consistent direction. Sensors differ widely in contrast, so the bar is relative.
class ForegroundMask
{
public:
    static constexpr int block = 16;

    ForegroundMask(const GreyImage& image);

    int blocksWide() const { return m_wide; }
    int blocksHigh() const { return m_high; }
    bool at(int bx, int by) const { return m_blocks[std::size_t(by) * m_wide + bx] != 0; }
    int count() const;
    // Mean grey level of the blocks that show no ridges; 255 when every block does.
    double background() const { return m_background; }

private:
    int m_wide;
    int m_high;
    std::vector<std::uint8_t> m_blocks;
    double m_background = 255.0;
};

} // namespace engine
