/*
 * Finds ridge endings and bifurcations in a grey frame. extract segments the print with
 * ForegroundMask, normalises grey levels locally, and estimates ridge orientation from averaged
 * squared gradients and the ridge period from inner blocks. It then filters with a Gabor kernel
 * chosen per pixel by orientation, keeps the dark response as ridge, and thins it to one pixel.
 * Crossing numbers on the skeleton within the inner mask give the minutiae, each pointed by
 * tracing the skeleton. Close pairs are dropped, too few minutiae give none, and too many are cut
 * to those nearest their centre.
 */
#include "MinutiaeExtractor.h"

#include "ForegroundMask.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace ftrsim {

namespace {

constexpr float pi = 3.14159265358979f;
constexpr int block = ForegroundMask::block;
constexpr int normalisationRadius = 12;
// Gradients averaged over about four ridge periods: on smudged, wet or scarred skin a smaller
// window follows the noise, and the enhancement then draws ridges that are not there.
constexpr int orientationRadius = 20;
// The kernels are 13 by 13.
constexpr int gaborRadius = 6;
// Orientation steps of pi / 16, about 11 degrees.
constexpr int gaborOrientations = 16;
// Ridges repeat every 7 to 12 pixels at 500 dpi; the Gabor envelope follows the period.
constexpr float shortestPeriod = 6.0f;
constexpr float longestPeriod = 13.0f;
// A 10-pixel period gives a Gaussian sigma of 4.
constexpr float sigmaPerPeriod = 0.4f;
// Grey sums taken across the ridges, covering about 2.5 to 5 periods.
constexpr int signatureLength = 32;
// Minutiae closer than this are both dropped.
constexpr float closePairDistance = 6.0f;
constexpr int minimumMinutiae = 6;
// The most pixels walked along a branch to read its direction.
constexpr int traceLength = 10;

struct Field
{
    int width, height;
    std::vector<float> values;
    // A row-major grid with no bounds check; at must be given coordinates inside it.
    Field(int w, int h, float fill = 0.0f) : width(w), height(h), values(std::size_t(w) * h, fill) {}
    float& at(int x, int y) { return values[std::size_t(y) * width + x]; }
    float at(int x, int y) const { return values[std::size_t(y) * width + x]; }
};

// The foreground blocks as one flag per pixel, and the same shrunk by one block so that the ragged
// edge of the print gives no minutiae.
std::vector<std::uint8_t> segment(const GreyImage& frame, std::vector<std::uint8_t>* inner)
{
    const ForegroundMask blocks(frame);
    const int bw = blocks.blocksWide(), bh = blocks.blocksHigh();
    std::vector<std::uint8_t> mask(frame.pixels.size(), 0);
    inner->assign(frame.pixels.size(), 0);
    // Only pixels of whole blocks can be set; a right or bottom strip narrower than a block stays
    // clear in both masks.
    for (int y = 0; y < bh * block; ++y) {
        const int by = y / block;
        for (int x = 0; x < bw * block; ++x) {
            const int bx = x / block;
            if (!blocks.at(bx, by)) {
                continue;
            }
            // A block is inner when it is off the grid's edge and all eight neighbour blocks are
            // print; the loops stop at the first clear one.
            bool all = bx > 0 && by > 0 && bx < bw - 1 && by < bh - 1;
            for (int dy = -1; dy <= 1 && all; ++dy) {
                for (int dx = -1; dx <= 1 && all; ++dx) {
                    all = blocks.at(bx + dx, by + dy);
                }
            }
            mask[std::size_t(y) * frame.width + x] = 1;
            (*inner)[std::size_t(y) * frame.width + x] = all ? 1 : 0;
        }
    }
    return mask;
}

// Box sums through an integral image.
class Integral
{
public:
    // Row and column 0 of m_sums stay zero, so entry (y + 1, x + 1) holds the sum over every x' <=
    // x and y' <= y, and box needs no edge case.
    Integral(const Field& field)
        : m_width(field.width + 1), m_sums(std::size_t(field.width + 1) * (field.height + 1), 0.0)
    {
        for (int y = 0; y < field.height; ++y) {
            double row = 0;
            for (int x = 0; x < field.width; ++x) {
                row += field.at(x, y);
                m_sums[std::size_t(y + 1) * m_width + x + 1] = m_sums[std::size_t(y) * m_width + x + 1] + row;
            }
        }
    }
    double box(int x0, int y0, int x1, int y1) const // inclusive corners, clipped by the caller
    {
        // A four-corner difference: box(1, 1, 2, 2) is m_sums at row 3, column 3, minus row 1,
        // column 3, minus row 3, column 1, plus row 1, column 1.
        return m_sums[std::size_t(y1 + 1) * m_width + x1 + 1] - m_sums[std::size_t(y0) * m_width + x1 + 1] -
               m_sums[std::size_t(y1 + 1) * m_width + x0] + m_sums[std::size_t(y0) * m_width + x0];
    }

private:
    int m_width;
    std::vector<double> m_sums;
};

// Ridge orientation at every pixel of the print, in [0, pi), from averaged squared gradients.
Field orientations(const Field& image, const std::vector<std::uint8_t>& mask)
{
    const int w = image.width, h = image.height;
    Field xx(w, h), xy(w, h);
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            // Sobel gradients; the outer ring of pixels keeps zero in both fields.
            const float gx = (image.at(x + 1, y - 1) + 2 * image.at(x + 1, y) + image.at(x + 1, y + 1)) -
                             (image.at(x - 1, y - 1) + 2 * image.at(x - 1, y) + image.at(x - 1, y + 1));
            const float gy = (image.at(x - 1, y + 1) + 2 * image.at(x, y + 1) + image.at(x + 1, y + 1)) -
                             (image.at(x - 1, y - 1) + 2 * image.at(x, y - 1) + image.at(x + 1, y - 1));
            // Doubled-angle form, so the opposite gradients on either side of a ridge add instead
            // of cancelling.
            xx.at(x, y) = gx * gx - gy * gy;
            xy.at(x, y) = 2 * gx * gy;
        }
    }
    const Integral sumXX(xx), sumXY(xy);
    Field theta(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Pixels outside the mask keep orientation 0.
            if (!mask[std::size_t(y) * w + x]) {
                continue;
            }
            // A 41 by 41 window, clipped at the frame's edges.
            const int x0 = std::max(0, x - orientationRadius), x1 = std::min(w - 1, x + orientationRadius);
            const int y0 = std::max(0, y - orientationRadius), y1 = std::min(h - 1, y + orientationRadius);
            // Half the angle of the summed doubled vector is the mean gradient direction; ridges
            // run across it, so pi / 2 is added and the result folded into [0, pi). A gradient
            // along x, at angle 0, gives a ridge at pi / 2.
            const double gradient = 0.5 * std::atan2(sumXY.box(x0, y0, x1, y1), sumXX.box(x0, y0, x1, y1));
            double ridge = gradient + pi / 2;
            if (ridge >= pi) {
                ridge -= pi;
            }
            theta.at(x, y) = float(ridge);
        }
    }
    return theta;
}

using Kernel = std::array<float, (2 * gaborRadius + 1) * (2 * gaborRadius + 1)>;

std::array<Kernel, gaborOrientations> gaborKernels(float period)
{
    const float sigma = sigmaPerPeriod * period;
    std::array<Kernel, gaborOrientations> kernels{};
    for (int o = 0; o < gaborOrientations; ++o) {
        const float theta = pi * float(o) / gaborOrientations;
        float sum = 0;
        for (int dy = -gaborRadius; dy <= gaborRadius; ++dy) {
            for (int dx = -gaborRadius; dx <= gaborRadius; ++dx) {
                // theta is the ridge direction and across is the offset perpendicular to it, so
                // the cosine completes one cycle per period across the ridges.
                const float across = -float(dx) * std::sin(theta) + float(dy) * std::cos(theta);
                const float value = std::exp(-float(dx * dx + dy * dy) / (2 * sigma * sigma)) *
                                    std::cos(2 * pi * across / period);
                kernels[o][std::size_t((dy + gaborRadius) * (2 * gaborRadius + 1) + dx + gaborRadius)] =
                    value;
                sum += value;
            }
        }
        // Subtracting the mean weight makes every kernel sum to zero, so an even patch gives no
        // response and only contrast decides the sign.
        for (float& value : kernels[o]) {
            value -= sum / float(kernels[o].size());
        }
    }
    return kernels;
}

// Ridge pixels (1) after enhancement along the local orientation.
std::vector<std::uint8_t> enhanceAndBinarise(const Field& image, const Field& theta,
                                             const std::vector<std::uint8_t>& mask, float period)
{
    const std::array<Kernel, gaborOrientations> kernels = gaborKernels(period);
    const int w = image.width, h = image.height, size = 2 * gaborRadius + 1;
    std::vector<std::uint8_t> ridges(std::size_t(w) * h, 0);
    // Pixels within gaborRadius of the frame's edge, or outside the mask, stay 0.
    for (int y = gaborRadius; y < h - gaborRadius; ++y) {
        for (int x = gaborRadius; x < w - gaborRadius; ++x) {
            if (!mask[std::size_t(y) * w + x]) {
                continue;
            }
            // Picks the nearest of the 16 kernels; an orientation near pi rounds to 16 and wraps
            // to 0, so 3.1 gives 15.79, then 16, then 0.
            const int o = int(std::lround(theta.at(x, y) / pi * gaborOrientations)) % gaborOrientations;
            const Kernel& kernel = kernels[std::size_t(o)];
            float sum = 0;
            for (int dy = -gaborRadius; dy <= gaborRadius; ++dy) {
                const float* row = &image.values[std::size_t(y + dy) * w + x - gaborRadius];
                const float* weights = &kernel[std::size_t((dy + gaborRadius) * size)];
                for (int i = 0; i < size; ++i) {
                    sum += row[i] * weights[i];
                }
            }
            ridges[std::size_t(y) * w + x] = sum < 0 ? 1 : 0; // ridges are dark
        }
    }
    return ridges;
}

// The print's ridge period: across the ridges of each block, grey levels averaged along them change
// sign twice a period. The median over the blocks resists smudges and the core.
float ridgePeriod(const Field& image, const Field& theta, const std::vector<std::uint8_t>& mask)
{
    const int w = image.width, h = image.height;
    std::vector<float> periods;
    // Block centres are a block apart, skipping the outermost block on each side; only centres
    // inside the given mask are used.
    for (int cy = block; cy < h - block; cy += block) {
        for (int cx = block; cx < w - block; cx += block) {
            if (!mask[std::size_t(cy) * w + cx]) {
                continue;
            }
            const float t = theta.at(cx, cy);
            const float along[2] = {std::cos(t), std::sin(t)};
            const float across[2] = {-along[1], along[0]};
            float signature[signatureLength];
            // Each of the 32 values sums pixels along the ridge at one offset across it; samples
            // that fall outside the frame count as 0.
            for (int k = 0; k < signatureLength; ++k) {
                float sum = 0;
                for (int d = -block / 2; d < block / 2; ++d) {
                    const int x = int(std::lround(float(cx) + float(k - signatureLength / 2) * across[0] +
                                                  float(d) * along[0]));
                    const int y = int(std::lround(float(cy) + float(k - signatureLength / 2) * across[1] +
                                                  float(d) * along[1]));
                    sum += x >= 0 && y >= 0 && x < w && y < h ? image.at(x, y) : 0.0f;
                }
                signature[k] = sum;
            }
            int changes = 0, first = -1, last = -1;
            for (int k = 1; k < signatureLength; ++k) {
                // The normalised image is centred on its local mean, so a sign change marks the
                // edge of a ridge.
                if ((signature[k - 1] < 0) != (signature[k] < 0)) {
                    ++changes;
                    first = first < 0 ? k : first;
                    last = k;
                }
            }
            // Three changes give two spacings, the fewest a period is read from.
            if (changes >= 3) {
                // Changes come twice a period: at k = 3, 8, 13 and 18 there are 4 changes, and 2 *
                // (18 - 3) / 3 gives a period of 10.
                periods.push_back(2.0f * float(last - first) / float(changes - 1));
            }
        }
    }
    if (periods.empty()) {
        // When no block gives a period, the middle value, 9.5, is used.
        return (shortestPeriod + longestPeriod) / 2;
    }
    // The median, the upper one for an even count, held to 6 to 13 pixels.
    std::nth_element(periods.begin(), periods.begin() + std::ptrdiff_t(periods.size() / 2), periods.end());
    return std::clamp(periods[periods.size() / 2], shortestPeriod, longestPeriod);
}

// Zhang-Suen thinning to one-pixel-wide ridges.
void thin(std::vector<std::uint8_t>& pixels, int w, int h)
{
    // Each sub-pass gathers its removals first and clears them together, so every decision in a
    // pass sees the same skeleton.
    std::vector<std::size_t> removal;
    bool changed = true;
    while (changed) {
        changed = false;
        for (int pass = 0; pass < 2; ++pass) {
            removal.clear();
            for (int y = 1; y < h - 1; ++y) {
                for (int x = 1; x < w - 1; ++x) {
                    const std::size_t i = std::size_t(y) * w + x;
                    if (!pixels[i]) {
                        continue;
                    }
                    const int p[8] = {pixels[i - w], pixels[i - w + 1], pixels[i + 1], pixels[i + w + 1],
                                      pixels[i + w], pixels[i + w - 1], pixels[i - 1], pixels[i - w - 1]};
                    int neighbours = 0, transitions = 0;
                    for (int k = 0; k < 8; ++k) {
                        neighbours += p[k];
                        transitions += (p[k] == 0 && p[(k + 1) % 8] == 1) ? 1 : 0;
                    }
                    // Pixels with one neighbour are kept so ridge ends survive, and so are pixels
                    // with 7 or 8; exactly one clear-to-set change around the ring is required,
                    // which keeps the ridge in one piece.
                    if (neighbours < 2 || neighbours > 6 || transitions != 1) {
                        continue;
                    }
                    // Pass 0 removes a pixel whose east or south neighbour is clear, or whose
                    // north and west neighbours are both clear; pass 1 removes the mirror case.
                    const bool first = pass == 0 ? (p[0] * p[2] * p[4] == 0 && p[2] * p[4] * p[6] == 0)
                                                 : (p[0] * p[2] * p[6] == 0 && p[0] * p[4] * p[6] == 0);
                    if (first) {
                        removal.push_back(i);
                    }
                }
            }
            for (std::size_t i : removal) {
                pixels[i] = 0;
            }
            // The loop ends after a round of both passes removes nothing; border rows and columns
            // are never touched.
            changed = changed || !removal.empty();
        }
    }
}

// Each pixel against the mean and deviation of its surroundings: faint and dark sensors, and
// prints pressed unevenly, all come out with ridges of the same contrast.
Field normalised(const GreyImage& frame, const std::vector<std::uint8_t>& mask)
{
    const int w = frame.width, h = frame.height;
    Field grey(w, h), squared(w, h);
    for (std::size_t i = 0; i < grey.values.size(); ++i) {
        grey.values[i] = float(frame.pixels[i]);
        squared.values[i] = grey.values[i] * grey.values[i];
    }
    const Integral sums(grey), squares(squared);
    Field image(w, h);
    for (int y = 0; y < h; ++y) {
        // A 25 by 25 window clipped at the frame's edges; n counts only the pixels inside it.
        const int y0 = std::max(0, y - normalisationRadius), y1 = std::min(h - 1, y + normalisationRadius);
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            if (!mask[i]) {
                // Pixels outside the mask stay 0.
                continue;
            }
            const int x0 = std::max(0, x - normalisationRadius),
                      x1 = std::min(w - 1, x + normalisationRadius);
            const double n = double(x1 - x0 + 1) * (y1 - y0 + 1);
            const double mean = sums.box(x0, y0, x1, y1) / n;
            // A variance below 1 is raised to 1, so a flat window divides by at least 1.
            const double deviation = std::sqrt(std::max(1.0, squares.box(x0, y0, x1, y1) / n - mean * mean));
            image.values[i] = float((grey.values[i] - mean) / deviation);
        }
    }
    return image;
}

// Where a ridge followed from (x, y) through its first pixel `next` stands after traceLength steps,
// or earlier at its end or at a junction.
std::pair<int, int> traced(const std::vector<std::uint8_t>& skeleton, int w, int h, int x, int y, int next)
{
    // Directions N, NE, E, SE, S, SW, W, NW with y growing downward, the same ring order as the
    // neighbour arrays in thin and extract.
    static constexpr int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr int dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    int px = x, py = y, cx = x + dx[next], cy = y + dy[next];
    for (int step = 1; step < traceLength; ++step) {
        int onward = -1, count = 0;
        for (int k = 0; k < 8; ++k) {
            const int nx = cx + dx[k], ny = cy + dy[k];
            // Skips pixels on or past the frame's outer ring, the previous pixel and anything
            // touching it, so the walk can neither turn back nor cut a corner.
            if (nx <= 0 || ny <= 0 || nx >= w - 1 || ny >= h - 1 || (nx == px && ny == py) ||
                (std::abs(nx - px) <= 1 && std::abs(ny - py) <= 1) || !skeleton[std::size_t(ny) * w + nx]) {
                continue;
            }
            onward = k;
            ++count;
        }
        // No onward pixel means the ridge's end and more than one means a junction; either way the
        // walk stops where it stands.
        if (count != 1) {
            break;
        }
        px = cx;
        py = cy;
        cx += dx[onward];
        cy += dy[onward];
    }
    // The returned point is at most traceLength pixels from the start.
    return {cx, cy};
}

// The minutia's direction over the whole circle: an ending points away from its ridge, a
// bifurcation along its stem, away from its two branches; so an ending that a heavier press joins
// to the next ridge keeps its direction. The ridge orientation gives the precise angle; the
// skeleton says which way round.
float direction(const std::vector<std::uint8_t>& skeleton, int w, int h, int x, int y, float orientation)
{
    static constexpr int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr int dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    std::vector<float> branches;
    // Each run of set neighbours around the ring counts as one branch and is traced from its first
    // pixel.
    for (int k = 0; k < 8; ++k) {
        // A branch starts at a set neighbour whose predecessor around the ring is clear.
        const int previous = (k + 7) % 8;
        if (skeleton[std::size_t(y + dy[k]) * w + x + dx[k]] &&
            !skeleton[std::size_t(y + dy[previous]) * w + x + dx[previous]]) {
            const auto [ex, ey] = traced(skeleton, w, h, x, y, k);
            branches.push_back(std::atan2(float(ey - y), float(ex - x)));
        }
    }
    float away = 0;
    if (branches.size() == 1) {
        // A single branch is an ending, which points away from its ridge.
        away = branches[0] + pi;
    } else if (branches.size() == 3) {
        // The stem is the branch farthest in angle from the other two.
        std::size_t stem = 0;
        float widest = -1;
        for (std::size_t i = 0; i < 3; ++i) {
            float nearest = 2 * pi;
            for (std::size_t j = 0; j < 3; ++j) {
                if (j != i) {
                    // remainder wraps the difference into [-pi, pi], so the gap lies between 0 and
                    // pi.
                    const float d = std::fabs(std::remainder(branches[i] - branches[j], 2 * pi));
                    nearest = std::min(nearest, d);
                }
            }
            if (nearest > widest) {
                widest = nearest;
                stem = i;
            }
        }
        // A bifurcation points along its stem.
        away = branches[stem];
    } else {
        // With no branches, two, or more than three, the skeleton gives no way round, and the
        // orientation in [0, pi) is kept.
        return orientation;
    }
    const float flipped = orientation + pi;
    // The precise orientation is kept, and the skeleton only picks between it and its opposite,
    // whichever lies nearer: orientation 0.5 with away 3.7 gives gaps 3.08 and 0.06, so 3.64 is
    // returned.
    return std::fabs(std::remainder(away - orientation, 2 * pi)) <=
                   std::fabs(std::remainder(away - flipped, 2 * pi))
               ? orientation
               : flipped;
}

float distance(const Minutia& a, const Minutia& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

float MinutiaeExtractor::ridgePeriodOf(const GreyImage& frame)
{
    std::vector<std::uint8_t> inner;
    const std::vector<std::uint8_t> mask = segment(frame, &inner);
    // Fewer print pixels than 20 whole blocks hold gives a period of 0.
    if (std::count(mask.begin(), mask.end(), 1) < 20 * block * block) {
        return 0;
    }
    const Field image = normalised(frame, mask);
    // The period is sampled in the inner mask only.
    return ridgePeriod(image, orientations(image, mask), inner);
}

std::vector<Minutia> MinutiaeExtractor::extract(const GreyImage& frame)
{
    const int w = frame.width, h = frame.height;
    std::vector<std::uint8_t> inner;
    const std::vector<std::uint8_t> mask = segment(frame, &inner);
    // A print smaller than 20 blocks yields no minutiae.
    if (std::count(mask.begin(), mask.end(), 1) < 20 * block * block) {
        return {};
    }
    const Field image = normalised(frame, mask);
    const Field theta = orientations(image, mask);
    // The period is measured first because it shapes the Gabor kernels.
    std::vector<std::uint8_t> skeleton =
        enhanceAndBinarise(image, theta, mask, ridgePeriod(image, theta, inner));
    thin(skeleton, w, h);

    std::vector<Minutia> found;
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            // Only inner pixels are checked, so the ragged edge of the print yields no minutiae.
            if (!skeleton[i] || !inner[i]) {
                continue;
            }
            const int p[8] = {skeleton[i - w], skeleton[i - w + 1], skeleton[i + 1], skeleton[i + w + 1],
                              skeleton[i + w], skeleton[i + w - 1], skeleton[i - 1], skeleton[i - w - 1]};
            int crossings = 0;
            for (int k = 0; k < 8; ++k) {
                // Half the number of value changes around the ring: 1 is an ending, 3 a
                // bifurcation, and 2 a ridge passing through.
                crossings += std::abs(p[k] - p[(k + 1) % 8]);
            }
            crossings /= 2;
            if (crossings == 1 || crossings == 3) {
                found.push_back({float(x), float(y), direction(skeleton, w, h, x, y, theta.at(x, y)),
                                 crossings == 1 ? Minutia::Ending : Minutia::Bifurcation});
            }
        }
    }

    // Minutiae close together are mostly breaks, spurs and bridges of the binarised ridges.
    std::vector<bool> dropped(found.size(), false);
    for (std::size_t a = 0; a < found.size(); ++a) {
        for (std::size_t b = a + 1; b < found.size(); ++b) {
            // Both minutiae of a close pair are dropped, and a minutia close to several goes with
            // all of them, so a cluster of three vanishes whole.
            if (distance(found[a], found[b]) < closePairDistance) {
                dropped[a] = dropped[b] = true;
            }
        }
    }
    std::vector<Minutia> kept;
    for (std::size_t a = 0; a < found.size(); ++a) {
        if (!dropped[a]) {
            kept.push_back(found[a]);
        }
    }
    // The count is taken after close pairs are dropped.
    if (int(kept.size()) < minimumMinutiae) {
        return {};
    }
    // Keep those nearest the middle of the print, where placements overlap most.
    if (int(kept.size()) > maxMinutiae) {
        // The centre is the mean position of the kept minutiae.
        float cx = 0, cy = 0;
        for (const Minutia& m : kept) {
            cx += m.x;
            cy += m.y;
        }
        cx /= float(kept.size());
        cy /= float(kept.size());
        // nth_element only separates the nearest maxMinutiae from the rest; their order among
        // themselves is arbitrary.
        std::nth_element(kept.begin(), kept.begin() + maxMinutiae, kept.end(),
                         [cx, cy](const Minutia& a, const Minutia& b) {
                             return std::hypot(a.x - cx, a.y - cy) < std::hypot(b.x - cx, b.y - cy);
                         });
        kept.resize(maxMinutiae);
    }
    return kept;
}

} // namespace ftrsim
