/*
 * Marks each whole block of the image as print or background. measure gives every block its mean,
 * deviation and gradient coherence. A block is print when its deviation clears a bar set from the
 * strong blocks' deviation and its gradients run one way; a majority vote over each 3 by 3
 * neighbourhood then smooths the marks. The mean grey of the blocks left unmarked becomes the
 * background level. Pixels past the last whole block in either direction belong to no block.
 */
#include "ForegroundMask.h"

#include <algorithm>
#include <cmath>

namespace ftrsim {

namespace {

// Below this deviation a block is flat whatever the sensor.
constexpr double flatDeviation = 5.0;
// A ridge block varies at least this share of the strongest blocks' variation.
constexpr double relativeDeviation = 0.3;
// The deviation at this fraction along the sorted list stands for the strongest blocks.
constexpr double strongQuantile = 0.9;
// Ridges run one way within a block; noise does not.
constexpr double minimumCoherence = 0.3;

struct BlockFigures
{
    double mean;
    double deviation;
    double coherence;
};

BlockFigures measure(const GreyImage& image, int bx, int by)
{
    const int block = ForegroundMask::block;
    // Sums for mean and deviation run over every pixel of the block; central-difference gradient
    // products run only over pixels off the image's border.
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
    // Clamped at zero so a rounding error cannot make the square root negative.
    const double deviation = std::sqrt(std::max(0.0, squares / n - mean * mean));
    const double energy = xx + yy;
    // The ratio is 1 when all gradients share one axis and near 0 when they spread evenly; with
    // gradients only along x, yy and xy are 0 and the ratio is xx / xx = 1.
    const double coherence = energy > 0 ? std::hypot(xx - yy, 2 * xy) / energy : 0.0;
    return {mean, deviation, coherence};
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
            // A strict majority of the neighbours that lie in the grid: 5 of 9 inside, 4 of 6 on
            // an edge, 3 of 4 at a corner.
            result[std::size_t(by) * wide + bx] = 2 * set > all ? 1 : 0;
        }
    }
    return result;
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
    // Index floor(0.9 * (n - 1)): with 600 blocks it is element 539 once nth_element has placed
    // it.
    const auto strong = deviations.begin() + std::ptrdiff_t(strongQuantile * double(deviations.size() - 1));
    std::nth_element(deviations.begin(), strong, deviations.end());
    // A strongest deviation of 40 sets the bar at 12; one of 10 gives 3, which is lifted to 5.
    const double bar = std::max(flatDeviation, relativeDeviation * *strong);
    for (std::size_t i = 0; i < figures.size(); ++i) {
        m_blocks[i] = figures[i].deviation > bar && figures[i].coherence > minimumCoherence ? 1 : 0;
    }
    // Smoothing follows the threshold, so the background mean below sees the smoothed marks.
    m_blocks = smoothed(m_blocks, m_wide, m_high);
    double sum = 0;
    int flat = 0;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        if (!m_blocks[i]) {
            sum += figures[i].mean;
            ++flat;
        }
    }
    // When every block is marked as print, m_background keeps its former value.
    if (flat > 0) {
        m_background = sum / flat;
    }
}

int ForegroundMask::count() const
{
    return int(std::count(m_blocks.begin(), m_blocks.end(), 1));
}

} // namespace ftrsim
