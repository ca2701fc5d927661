#include "MinutiaeExtractor.h"

#include "ForegroundMask.h"
#include "RidgeSkeleton.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace engine {

namespace {

constexpr float pi = 3.14159265358979f;
constexpr int block = ForegroundMask::block;
constexpr int normalisationRadius = 12;
// Gradients averaged over about four ridge periods: on smudged, wet or scarred skin a smaller
// window follows the noise, and the enhancement then draws ridges that are not there. On prints of
// wide ridges that is under two periods each way, and pores and creases turn the flow along a ridge.
constexpr int orientationRadius = 20;
constexpr float orientationReachPerPeriod = 1.9f;
// The filter reaches at least this far, and 0.6 periods on prints of wide ridges (wet and pressed
// skin): cut shorter than about 1.5 times its envelope's width, it no longer bridges the pores and
// breaks along a ridge.
constexpr int gaborRadius = 6;
constexpr float gaborReachPerPeriod = 0.6f;
constexpr int gaborOrientations = 16;
// Ridges repeat every 7 to 12 pixels at 500 dpi; the Gabor envelope follows the period.
constexpr float shortestPeriod = 6.0f;
constexpr float longestPeriod = 13.0f;
constexpr float sigmaPerPeriod = 0.4f;
constexpr int signatureLength = 32;
// Minutiae closer than this, or 0.6 periods on prints of wide ridges, are taken for noise.
constexpr float closePairDistance = 6.0f;
constexpr float closePairPerPeriod = 0.6f;
constexpr int minimumMinutiae = 6;
// Ridges cut off by the print's edge end in false minutiae within about a ridge period of it.
// Minutiae are kept from this many pixels inside the edge (two thirds of a millimetre).
constexpr int edgeMargin = 13;
// A ridge ending is placed this many ridge periods ahead of where its thinned ridge stops.
constexpr float endingLeadPerPeriod = 0.25f;
// Ridges twice as clear as the print's typical ones count no more than that.
constexpr float maxClarityWeight = 2.0f;
// A minutia is of full quality where ridges are at least half as clear as the print's typical ones
// (a minutia itself breaks the ridges' pattern) and run one way with a coherence of 0.3 or more,
// within two ridge periods; neither shortfall takes its quality below the lowest.
constexpr float fullQualityClarity = 0.5f;
constexpr float fullQualityCoherence = 0.3f;
constexpr float coherenceReachPerPeriod = 2.0f;
constexpr float lowestQuality = 0.1f;
// A finger's own minutiae rarely crowd: one with this many others within this many ridge periods
// lies among pores, creases or a scar, and keeps this share of its quality.
constexpr int crowdedNeighbours = 3;
constexpr float crowdReachPerPeriod = 2.75f;
constexpr float crowdedQualityShare = 0.3f;

struct Field
{
    int width, height;
    std::vector<float> values;
    Field(int w, int h, float fill = 0.0f) : width(w), height(h), values(std::size_t(w) * h, fill) {}
    float& at(int x, int y) { return values[std::size_t(y) * width + x]; }
    float at(int x, int y) const { return values[std::size_t(y) * width + x]; }
};

// The foreground blocks as one flag per pixel, and the same shrunk by one block: away from the
// ragged edge, where the print's ridge period, typical clarity and middle are read.
std::vector<std::uint8_t> segment(const GreyImage& frame, std::vector<std::uint8_t>* inner)
{
    const ForegroundMask blocks(frame);
    const int bw = blocks.blocksWide(), bh = blocks.blocksHigh();
    std::vector<std::uint8_t> mask(frame.pixels.size(), 0);
    inner->assign(frame.pixels.size(), 0);
    for (int y = 0; y < bh * block; ++y) {
        const int by = y / block;
        for (int x = 0; x < bw * block; ++x) {
            const int bx = x / block;
            if (!blocks.at(bx, by)) {
                continue;
            }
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
        return m_sums[std::size_t(y1 + 1) * m_width + x1 + 1] - m_sums[std::size_t(y0) * m_width + x1 + 1] -
               m_sums[std::size_t(y1 + 1) * m_width + x0] + m_sums[std::size_t(y0) * m_width + x0];
    }

private:
    int m_width;
    std::vector<double> m_sums;
};

// The pixels of the print at least `margin` pixels from its edge and from the frame's.
std::vector<std::uint8_t> insideBy(const std::vector<std::uint8_t>& mask, int w, int h, int margin)
{
    Field covered(w, h);
    for (std::size_t i = 0; i < mask.size(); ++i) {
        covered.values[i] = mask[i];
    }
    const Integral sums(covered);
    const double whole = double(2 * margin + 1) * (2 * margin + 1);
    std::vector<std::uint8_t> inside(mask.size(), 0);
    for (int y = margin; y < h - margin; ++y) {
        for (int x = margin; x < w - margin; ++x) {
            inside[std::size_t(y) * w + x] =
                sums.box(x - margin, y - margin, x + margin, y + margin) > whole - 0.5 ? 1 : 0;
        }
    }
    return inside;
}

// The grey-level gradient at an inner pixel (Sobel).
std::pair<float, float> gradientAt(const Field& image, int x, int y)
{
    const float gx = (image.at(x + 1, y - 1) + 2 * image.at(x + 1, y) + image.at(x + 1, y + 1)) -
                     (image.at(x - 1, y - 1) + 2 * image.at(x - 1, y) + image.at(x - 1, y + 1));
    const float gy = (image.at(x - 1, y + 1) + 2 * image.at(x, y + 1) + image.at(x + 1, y + 1)) -
                     (image.at(x - 1, y - 1) + 2 * image.at(x, y - 1) + image.at(x + 1, y - 1));
    return {gx, gy};
}

// Ridge orientation at every pixel of the print, in [0, pi), from averaged squared gradients.
Field orientations(const Field& image, const std::vector<std::uint8_t>& mask, int radius)
{
    const int w = image.width, h = image.height;
    Field xx(w, h), xy(w, h);
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            const auto [gx, gy] = gradientAt(image, x, y);
            xx.at(x, y) = gx * gx - gy * gy;
            xy.at(x, y) = 2 * gx * gy;
        }
    }
    const Integral sumXX(xx), sumXY(xy);
    Field theta(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!mask[std::size_t(y) * w + x]) {
                continue;
            }
            const int x0 = std::max(0, x - radius), x1 = std::min(w - 1, x + radius);
            const int y0 = std::max(0, y - radius), y1 = std::min(h - 1, y + radius);
            const float gradient =
                0.5f * std::atan2(float(sumXY.box(x0, y0, x1, y1)), float(sumXX.box(x0, y0, x1, y1)));
            float ridge = gradient + pi / 2;
            if (ridge >= pi) {
                ridge -= pi;
            }
            theta.at(x, y) = ridge;
        }
    }
    return theta;
}

using Kernel = std::vector<float>;

// How far the filter reaches each way from its centre, in pixels.
int gaborReach(float period)
{
    return std::max(gaborRadius, int(std::lround(gaborReachPerPeriod * period)));
}

std::array<Kernel, gaborOrientations> gaborKernels(float period)
{
    const float sigma = sigmaPerPeriod * period;
    const int radius = gaborReach(period);
    std::array<Kernel, gaborOrientations> kernels{};
    for (int o = 0; o < gaborOrientations; ++o) {
        const float theta = pi * float(o) / gaborOrientations;
        Kernel& kernel = kernels[std::size_t(o)];
        float sum = 0;
        for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
                const float across = -float(dx) * std::sin(theta) + float(dy) * std::cos(theta);
                const float value = std::exp(-float(dx * dx + dy * dy) / (2 * sigma * sigma)) *
                                    std::cos(2 * pi * across / period);
                kernel.push_back(value);
                sum += value;
            }
        }
        for (float& value : kernel) {
            value -= sum / float(kernel.size());
        }
    }
    return kernels;
}

// The image filtered along the local orientation: negative on ridges, and the stronger the
// clearer they are.
Field enhanced(const Field& image, const Field& theta, const std::vector<std::uint8_t>& mask, float period)
{
    const std::array<Kernel, gaborOrientations> kernels = gaborKernels(period);
    const int w = image.width, h = image.height, radius = gaborReach(period), size = 2 * radius + 1;
    Field response(w, h);
    for (int y = radius; y < h - radius; ++y) {
        for (int x = radius; x < w - radius; ++x) {
            if (!mask[std::size_t(y) * w + x]) {
                continue;
            }
            const int o = int(std::lround(theta.at(x, y) / pi * gaborOrientations)) % gaborOrientations;
            const Kernel& kernel = kernels[std::size_t(o)];
            // Four running sums, so that the compiler multiplies four pixels at a time.
            float lanes[4] = {};
            for (int dy = -radius; dy <= radius; ++dy) {
                const float* row = &image.values[std::size_t(y + dy) * w + x - radius];
                const float* weights = &kernel[std::size_t((dy + radius) * size)];
                int i = 0;
                for (; i + 4 <= size; i += 4) {
                    lanes[0] += row[i] * weights[i];
                    lanes[1] += row[i + 1] * weights[i + 1];
                    lanes[2] += row[i + 2] * weights[i + 2];
                    lanes[3] += row[i + 3] * weights[i + 3];
                }
                for (; i < size; ++i) {
                    lanes[0] += row[i] * weights[i];
                }
            }
            response.at(x, y) = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
        }
    }
    return response;
}

std::vector<std::uint8_t> binarised(const Field& response, const std::vector<std::uint8_t>& mask)
{
    std::vector<std::uint8_t> ridges(response.values.size(), 0);
    for (std::size_t i = 0; i < ridges.size(); ++i) {
        ridges[i] = mask[i] && response.values[i] < 0 ? 1 : 0; // ridges are dark
    }
    return ridges;
}

// How clearly the filter found ridges within a ridge period of each minutia, against the print's
// typical clarity (1). Smudges, wet blotches and scars answer weakly.
std::vector<float> clarities(const Field& response, const std::vector<std::uint8_t>& inner,
                             const std::vector<Minutia>& minutiae, float period)
{
    const int w = response.width, h = response.height, radius = int(std::lround(period));
    Field energy(w, h);
    for (std::size_t i = 0; i < energy.values.size(); ++i) {
        energy.values[i] = response.values[i] * response.values[i];
    }
    const Integral sums(energy);
    const auto around = [&](int x, int y) {
        const int x0 = std::max(0, x - radius), x1 = std::min(w - 1, x + radius);
        const int y0 = std::max(0, y - radius), y1 = std::min(h - 1, y + radius);
        return float(sums.box(x0, y0, x1, y1) / (double(x1 - x0 + 1) * (y1 - y0 + 1)));
    };
    std::vector<float> typical;
    for (int y = block / 2; y < h; y += block) {
        for (int x = block / 2; x < w; x += block) {
            if (inner[std::size_t(y) * w + x]) {
                typical.push_back(around(x, y));
            }
        }
    }
    float median = 1;
    if (!typical.empty()) {
        std::nth_element(typical.begin(), typical.begin() + std::ptrdiff_t(typical.size() / 2),
                         typical.end());
        median = std::max(1e-6f, typical[typical.size() / 2]);
    }
    std::vector<float> result;
    for (const Minutia& m : minutiae) {
        result.push_back(around(int(m.x), int(m.y)) / median);
    }
    return result;
}

// How much the ridges around each minutia, within `radius`, run one way: from 0 where gradients
// point every way (a crease crossing the ridges, a wet blotch, pores) to 1 where they all agree.
std::vector<float> coherences(const Field& image, const std::vector<Minutia>& minutiae, int radius)
{
    const int w = image.width, h = image.height;
    std::vector<float> result;
    for (const Minutia& m : minutiae) {
        double along = 0, across = 0, strength = 0;
        const int cx = int(m.x), cy = int(m.y);
        for (int y = std::max(1, cy - radius); y <= std::min(h - 2, cy + radius); ++y) {
            for (int x = std::max(1, cx - radius); x <= std::min(w - 2, cx + radius); ++x) {
                const auto [gx, gy] = gradientAt(image, x, y);
                along += gx * gx - gy * gy;
                across += 2 * gx * gy;
                strength += gx * gx + gy * gy;
            }
        }
        result.push_back(strength > 0 ? float(std::sqrt(along * along + across * across) / strength) : 0.0f);
    }
    return result;
}

// The print's ridge period: across the ridges of each block, grey levels averaged along them change
// sign twice a period. The median over the blocks resists smudges and the core.
float ridgePeriod(const Field& image, const Field& theta, const std::vector<std::uint8_t>& mask)
{
    const int w = image.width, h = image.height;
    std::vector<float> periods;
    for (int cy = block; cy < h - block; cy += block) {
        for (int cx = block; cx < w - block; cx += block) {
            if (!mask[std::size_t(cy) * w + cx]) {
                continue;
            }
            const float t = theta.at(cx, cy);
            const float along[2] = {std::cos(t), std::sin(t)};
            const float across[2] = {-along[1], along[0]};
            float signature[signatureLength];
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
                if ((signature[k - 1] < 0) != (signature[k] < 0)) {
                    ++changes;
                    first = first < 0 ? k : first;
                    last = k;
                }
            }
            if (changes >= 3) {
                periods.push_back(2.0f * float(last - first) / float(changes - 1));
            }
        }
    }
    if (periods.empty()) {
        return (shortestPeriod + longestPeriod) / 2;
    }
    std::nth_element(periods.begin(), periods.begin() + std::ptrdiff_t(periods.size() / 2), periods.end());
    return std::clamp(periods[periods.size() / 2], shortestPeriod, longestPeriod);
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
        const int y0 = std::max(0, y - normalisationRadius), y1 = std::min(h - 1, y + normalisationRadius);
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            if (!mask[i]) {
                continue;
            }
            const int x0 = std::max(0, x - normalisationRadius),
                      x1 = std::min(w - 1, x + normalisationRadius);
            const double n = double(x1 - x0 + 1) * (y1 - y0 + 1);
            const double mean = sums.box(x0, y0, x1, y1) / n;
            const double deviation = std::sqrt(std::max(1.0, squares.box(x0, y0, x1, y1) / n - mean * mean));
            image.values[i] = float((grey.values[i] - mean) / deviation);
        }
    }
    return image;
}

float distance(const Minutia& a, const Minutia& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

struct Point
{
    float x, y;
};

// The middle of the print's foreground. False minutiae crowd where the skin is creased, wet or
// cut off by the frame's edge, and would pull the middle of the minutiae towards them.
Point middleOf(const std::vector<std::uint8_t>& inner, int width)
{
    double sumX = 0, sumY = 0, count = 0;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i]) {
            sumX += double(i % std::size_t(width));
            sumY += double(i / std::size_t(width));
            count += 1;
        }
    }
    return count > 0 ? Point{float(sumX / count), float(sumY / count)} : Point{0, 0};
}

// The minutiae nearest the middle of the print, where placements overlap most, with distances
// shortened where ridges are clear: a clear minutia farther out is worth more than a doubtful one.
std::vector<Minutia> selected(const std::vector<Minutia>& minutiae, const std::vector<float>& clarity,
                              Point middle)
{
    std::vector<std::pair<float, std::size_t>> ranked;
    for (std::size_t i = 0; i < minutiae.size(); ++i) {
        const float weight = std::clamp(clarity[i], 1e-3f, maxClarityWeight);
        ranked.push_back({std::hypot(minutiae[i].x - middle.x, minutiae[i].y - middle.y) / weight, i});
    }
    std::sort(ranked.begin(), ranked.end());
    std::vector<Minutia> kept;
    for (std::size_t i = 0; i < std::size_t(MinutiaeExtractor::maxMinutiae); ++i) {
        kept.push_back(minutiae[ranked[i].second]);
    }
    return kept;
}

// A thinned ridge stops short of where the valley around its end forks, and by how much changes
// with pressure; pressed harder, the same ending joins the next ridge and reads as a bifurcation
// ahead of it. Moving endings forward into the valley brings both nearer their partners.
void placeEndings(std::vector<Minutia>& minutiae, float period)
{
    const float lead = endingLeadPerPeriod * period;
    for (Minutia& m : minutiae) {
        if (m.type == Minutia::Ending) {
            m.x += lead * std::cos(m.angle);
            m.y += lead * std::sin(m.angle);
        }
    }
}

// The ridge flow and period of a print. Where ridges are wide the flow is averaged again over
// their own reach, and the period read again along that steadier flow.
struct Flow
{
    Field theta;
    float period;
};

Flow flowOf(const Field& image, const std::vector<std::uint8_t>& mask, const std::vector<std::uint8_t>& inner)
{
    Flow flow{orientations(image, mask, orientationRadius), 0.0f};
    flow.period = ridgePeriod(image, flow.theta, inner);
    const int radius = int(std::lround(orientationReachPerPeriod * flow.period));
    if (radius > orientationRadius) {
        flow.theta = orientations(image, mask, radius);
        flow.period = ridgePeriod(image, flow.theta, inner);
    }
    return flow;
}

} // namespace

float MinutiaeExtractor::ridgePeriodOf(const GreyImage& frame)
{
    std::vector<std::uint8_t> inner;
    const std::vector<std::uint8_t> mask = segment(frame, &inner);
    if (std::count(mask.begin(), mask.end(), 1) < 20 * block * block) {
        return 0;
    }
    return flowOf(normalised(frame, mask), mask, inner).period;
}

void MinutiaeExtractor::doubtCrowded(std::vector<Minutia>& minutiae, float period)
{
    const float reach = crowdReachPerPeriod * period;
    std::vector<int> near(minutiae.size(), 0);
    for (std::size_t a = 0; a < minutiae.size(); ++a) {
        for (std::size_t b = a + 1; b < minutiae.size(); ++b) {
            if (distance(minutiae[a], minutiae[b]) < reach) {
                ++near[a];
                ++near[b];
            }
        }
    }
    for (std::size_t i = 0; i < minutiae.size(); ++i) {
        if (near[i] >= crowdedNeighbours) {
            minutiae[i].quality = std::max(lowestQuality, minutiae[i].quality * crowdedQualityShare);
        }
    }
}

std::vector<Minutia> MinutiaeExtractor::extract(const GreyImage& frame)
{
    const int w = frame.width, h = frame.height;
    std::vector<std::uint8_t> inner;
    const std::vector<std::uint8_t> mask = segment(frame, &inner);
    if (std::count(mask.begin(), mask.end(), 1) < 20 * block * block) {
        return {};
    }
    const Field image = normalised(frame, mask);
    const Flow flow = flowOf(image, mask, inner);
    const Field& theta = flow.theta;
    const float period = flow.period;
    const Field response = enhanced(image, theta, mask, period);
    RidgeSkeleton skeleton(binarised(response, mask), w, h);
    skeleton.clean(period, theta.values);
    const std::vector<Minutia> found = skeleton.minutiae(insideBy(mask, w, h, edgeMargin), theta.values);

    // Minutiae close together are mostly breaks, spurs and bridges of the binarised ridges.
    const float closePair = std::max(closePairDistance, closePairPerPeriod * period);
    std::vector<bool> dropped(found.size(), false);
    for (std::size_t a = 0; a < found.size(); ++a) {
        for (std::size_t b = a + 1; b < found.size(); ++b) {
            if (distance(found[a], found[b]) < closePair) {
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
    if (int(kept.size()) < minimumMinutiae) {
        return {};
    }
    const std::vector<float> clarity = clarities(response, inner, kept, period);
    const std::vector<float> coherence =
        coherences(image, kept, int(std::lround(coherenceReachPerPeriod * period)));
    for (std::size_t i = 0; i < kept.size(); ++i) {
        kept[i].quality = std::clamp(clarity[i] / fullQualityClarity, lowestQuality, 1.0f) *
                          std::clamp(coherence[i] / fullQualityCoherence, lowestQuality, 1.0f);
    }
    doubtCrowded(kept, period);
    if (int(kept.size()) > maxMinutiae) {
        kept = selected(kept, clarity, middleOf(inner, w));
    }
    placeEndings(kept, period);
    return kept;
}

} // namespace engine
