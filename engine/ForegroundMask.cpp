#include "ForegroundMask.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Below this deviation a block is flat whatever the sensor.
constexpr double flatDeviation = 5.0;
// A ridge block varies at least this share of the strongest blocks' variation.
constexpr double relativeDeviation = 0.2;
constexpr double strongQuantile = 0.9;
// Ridges run one way within a block; noise does not.
constexpr double minimumCoherence = 0.25;
constexpr double coreFactor = 2.0;

struct BlockFigures
{
    double mean;
    double deviation;
    double xx, yy, xy; // summed gradient products
};

BlockFigures measure(const GreyImage& image, int bx, int by)
{
    const int block = ForegroundMask::block;
    double sum = 0, squares = 0, xx = 0, yy = 0, xy = 0;
    for (int y = by * block; y < (by + 1) * block; ++y) {
        for (int x = bx * block; x < (bx + 1) * block; ++x) {
            const double v = image.at(x, y);
            sum += v;
            squares += v * v;
            if (x > 0 && y > 0 && x + 1 < image.width && y + 1 < image.height) {
                const double gx = double(image.at(x + 1, y)) - image.at(x - 1, y);
                const double gy = double(image.at(x, y + 1)) - image.at(x, y - 1);
                xx += gx * gx;
                yy += gy * gy;
                xy += gx * gy;
            }
        }
    }
    const double n = block * block;
    const double mean = sum / n;
    const double deviation = std::sqrt(std::max(0.0, squares / n - mean * mean));
    return {mean, deviation, xx, yy, xy};
}

// How much the gradients around a block agree in direction, from 0 to 1, over the block and its
// neighbours: noisy ridges still run one way over that reach.
double coherence(const std::vector<BlockFigures>& figures, int wide, int high, int bx, int by)
{
    double xx = 0, yy = 0, xy = 0;
    for (int y = std::max(0, by - 1); y <= std::min(high - 1, by + 1); ++y) {
        for (int x = std::max(0, bx - 1); x <= std::min(wide - 1, bx + 1); ++x) {
            const BlockFigures& f = figures[std::size_t(y) * wide + x];
            xx += f.xx;
            yy += f.yy;
            xy += f.xy;
        }
    }
    const double energy = xx + yy;
    return energy > 0 ? std::hypot(xx - yy, 2 * xy) / energy : 0.0;
}

// Fills single holes and removes single specks, so that a core or a smudge does not cut the print.
std::vector<std::uint8_t> smoothed(const std::vector<std::uint8_t>& blocks, int wide, int high)
{
    std::vector<std::uint8_t> result(blocks.size(), 0);
    for (int by = 0; by < high; ++by) {
        for (int bx = 0; bx < wide; ++bx) {
            int set = 0, all = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = bx + dx, y = by + dy;
                    if (x >= 0 && y >= 0 && x < wide && y < high) {
                        set += blocks[std::size_t(y) * wide + x];
                        ++all;
                    }
                }
            }
            result[std::size_t(by) * wide + bx] = 2 * set > all ? 1 : 0;
        }
    }
    return result;
}

// Blocks that the background cannot reach from the image's edge belong to the print.
void fillHoles(std::vector<std::uint8_t>& blocks, int wide, int high)
{
    std::vector<std::uint8_t> outside(blocks.size(), 0);
    std::vector<int> pending;
    const auto reach = [&](int x, int y) {
        const std::size_t i = std::size_t(y) * wide + x;
        if (!blocks[i] && !outside[i]) {
            outside[i] = 1;
            pending.push_back(int(i));
        }
    };
    for (int x = 0; x < wide; ++x) {
        reach(x, 0);
        reach(x, high - 1);
    }
    for (int y = 0; y < high; ++y) {
        reach(0, y);
        reach(wide - 1, y);
    }
    while (!pending.empty()) {
        const int i = pending.back();
        pending.pop_back();
        const int x = i % wide, y = i / wide;
        if (x > 0) {
            reach(x - 1, y);
        }
        if (x + 1 < wide) {
            reach(x + 1, y);
        }
        if (y > 0) {
            reach(x, y - 1);
        }
        if (y + 1 < high) {
            reach(x, y + 1);
        }
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        blocks[i] = outside[i] ? 0 : 1;
    }
}

} // namespace

ForegroundMask::ForegroundMask(const GreyImage& image)
    : m_wide(image.width / block), m_high(image.height / block)
{
    std::vector<BlockFigures> figures;
    figures.reserve(std::size_t(m_wide) * m_high);
    std::vector<double> deviations;
    for (int by = 0; by < m_high; ++by) {
        for (int bx = 0; bx < m_wide; ++bx) {
            figures.push_back(measure(image, bx, by));
            deviations.push_back(figures.back().deviation);
        }
    }
    m_blocks.assign(figures.size(), 0);
    if (figures.empty()) {
        return;
    }
    const auto strong = deviations.begin() + std::ptrdiff_t(strongQuantile * double(deviations.size() - 1));
    std::nth_element(deviations.begin(), strong, deviations.end());
    const double bar = std::max(flatDeviation, relativeDeviation * *strong);
    for (int by = 0; by < m_high; ++by) {
        for (int bx = 0; bx < m_wide; ++bx) {
            const std::size_t i = std::size_t(by) * m_wide + bx;
            // Around a core or a delta ridges turn, but they vary as strongly as elsewhere.
            m_blocks[i] =
                figures[i].deviation > bar && (figures[i].deviation > coreFactor * bar ||
                                               coherence(figures, m_wide, m_high, bx, by) > minimumCoherence);
        }
    }
    m_blocks = smoothed(m_blocks, m_wide, m_high);
    fillHoles(m_blocks, m_wide, m_high);
    double sum = 0;
    int flat = 0;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        if (!m_blocks[i]) {
            sum += figures[i].mean;
            ++flat;
        }
    }
    if (flat > 0) {
        m_background = sum / flat;
    }
}

int ForegroundMask::count() const
{
    return int(std::count(m_blocks.begin(), m_blocks.end(), 1));
}

} // namespace engine
