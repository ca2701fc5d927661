/*
 * Generates a repeatable synthetic fingerprint from a finger number. The constructor draws the
 * pattern class, the cores and deltas, the ridge period and the orientation waves from a seed that
 * depends on the finger only. growRidges then turns orientationAt into a master ridge map on a
 * larger canvas by repeatedly filtering sparse noise. impression renders a 320 x 480 frame by
 * rotating, shifting and pushing the master and shading it by pressure and contact. Realistic
 * placements add stretch, lifted sides, moisture and creases.
 */
#include "SyntheticFinger.h"

#include "Random.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace ftrsim {

namespace {

constexpr double pi = 3.14159265358979323846;
// The canvas is larger than the 320 x 480 frame, so a shifted and rotated view still finds master
// ridges.
constexpr int canvasWidth = 400;
constexpr int canvasHeight = 560;
constexpr double canvasCentreX = canvasWidth / 2.0;
constexpr double canvasCentreY = canvasHeight / 2.0;
// Orientations are rounded to 24 steps of 7.5 degrees over a half turn, with one precomputed
// kernel for each step.
constexpr int orientationSteps = 24;
constexpr int kernelRadius = 6;
constexpr int kernelSize = 2 * kernelRadius + 1;
constexpr int growthRounds = 12;

// Puts the finger in the high 32 bits and mixes in the impression number. The constructor uses
// impression 0xFFFFFFFF for the pattern's shape, and growRidges uses 0xFFFFFFFE for the seed
// noise.
std::uint64_t seedOf(std::uint32_t finger, std::uint32_t impression)
{
    return (std::uint64_t(finger) << 32) ^ (std::uint64_t(impression) * 0x9E3779B97F4A7C15ULL) ^
           0x7461767269ULL;
}

// A smooth local displacement of the skin.
struct Bump
{
    double x, y, dx, dy, spread;
};

// Moves a point of the print by the smooth, local pushes of the skin pressed on the sensor.
void pushByBumps(std::span<const Bump> bumps, int x, int y, double& px, double& py)
{
    for (const Bump& bump : bumps) {
        // Each bump moves a point by its dx, dy scaled by a Gaussian of the distance. The full
        // push applies at the centre, about 0.61 of it at a distance of spread, and about 0.14 at
        // twice spread.
        const double d2 = (x - bump.x) * (x - bump.x) + (y - bump.y) * (y - bump.y);
        const double weight = std::exp(-d2 / (2 * bump.spread * bump.spread));
        px += bump.dx * weight;
        py += bump.dy * weight;
    }
}

// Realistic placements draw from their own stream, so steady ones stay as they were.
constexpr std::uint64_t realisticSeed = 0x5265616C69ULL;

bool insideMasterArea(double x, double y)
{
    const double dx = (x - canvasCentreX) / 185.0;
    const double dy = (y - canvasCentreY) / 265.0;
    return dx * dx + dy * dy <= 1.0;
}

} // namespace

SyntheticFinger::SyntheticFinger(std::uint32_t finger) : m_finger(finger)
{
    Random random(seedOf(finger, 0xFFFFFFFFu));
    m_period = random.uniform(8.2, 10.2);
    const double cx = canvasCentreX + random.uniform(-25, 25);
    const double cy = canvasCentreY + random.uniform(-50, 10);
    // Pattern classes about as common as among real fingers: mostly loops, few arches.
    const int kind = int(random.next() % 40);
    if (kind < 26) { // loop, opening to either side
        const double side = kind % 2 == 0 ? 1.0 : -1.0;
        m_cores.push_back({cx, cy});
        m_deltas.push_back({cx + side * random.uniform(60, 110), cy + random.uniform(90, 150)});
    } else if (kind < 37) { // whorl
        const double gap = random.uniform(15, 35);
        m_cores.push_back({cx + random.uniform(-12, 12), cy - gap / 2});
        m_cores.push_back({cx + random.uniform(-12, 12), cy + gap / 2});
        m_deltas.push_back({cx - random.uniform(80, 120), cy + random.uniform(100, 150)});
        m_deltas.push_back({cx + random.uniform(80, 120), cy + random.uniform(100, 150)});
    } else if (kind < 39) { // plain arch
        m_archAmplitude = random.uniform(0.6, 1.2);
    } else { // tented arch
        m_cores.push_back({cx, cy + 10});
        m_deltas.push_back({cx + random.uniform(-10, 10), cy + random.uniform(55, 80)});
    }
    for (auto& wave : m_wave) {
        wave[0] = random.uniform(0.15, 0.3);   // amplitude in radians
        wave[1] = random.uniform(0.008, 0.03); // across
        wave[2] = random.uniform(0.008, 0.03); // down
        wave[3] = random.uniform(0, 2 * pi);   // phase
    }
    // Must come last: growRidges reads the period, cores, deltas, arch amplitude and waves set
    // above.
    growRidges();
}

float SyntheticFinger::orientationAt(double x, double y) const
{
    // Each delta adds half its polar angle around the point and each core subtracts half, because
    // a ridge direction repeats every half turn; going once around a lone core turns the
    // orientation by half a turn.
    double theta = 0.0;
    for (const Point& delta : m_deltas) {
        theta += 0.5 * std::atan2(y - delta.y, x - delta.x);
    }
    for (const Point& core : m_cores) {
        theta -= 0.5 * std::atan2(y - core.y, x - core.x);
    }
    if (m_archAmplitude != 0.0) {
        const double u = (x - canvasCentreX) / 120.0;
        // The bend is strongest about 85 pixels either side of the canvas centre, and its strength
        // rises from 0.4 times the amplitude at the top of the canvas to 1.4 times at the bottom.
        const double strength = m_archAmplitude * (0.4 + (y / canvasHeight));
        theta += std::atan(-2.0 * strength * u * std::exp(-u * u));
    }
    for (const auto& wave : m_wave) {
        theta += wave[0] * std::sin(wave[1] * x + wave[3]) * std::cos(wave[2] * y + wave[3]);
    }
    return float(theta);
}

// Ridges grow from noise: each round filters the pattern with a Gabor kernel tuned to the local
// orientation and ridge period and clips it, until ridges fill the area and meet in minutiae.
void SyntheticFinger::growRidges()
{
    const double frequency = 1.0 / m_period;
    const double sigma = 0.5 * m_period;
    std::vector<std::vector<float>> kernels(orientationSteps, std::vector<float>(kernelSize * kernelSize));
    for (int o = 0; o < orientationSteps; ++o) {
        const double theta = pi * o / orientationSteps;
        double sum = 0.0, response = 0.0;
        std::vector<double> k(kernelSize * kernelSize);
        for (int dy = -kernelRadius; dy <= kernelRadius; ++dy) {
            for (int dx = -kernelRadius; dx <= kernelRadius; ++dx) {
                // across is the offset perpendicular to direction theta, so the cosine stripes run
                // along theta.
                const double across = -dx * std::sin(theta) + dy * std::cos(theta);
                const double value = std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma)) *
                                     std::cos(2 * pi * frequency * across);
                k[(dy + kernelRadius) * kernelSize + dx + kernelRadius] = value;
                sum += value;
            }
        }
        // Subtracting the mean makes the kernel ignore flat areas. Dividing by its response to a
        // unit ridge wave of the same orientation and period makes such a wave come back with
        // amplitude 1 at the centre.
        const double mean = sum / (kernelSize * kernelSize);
        for (int dy = -kernelRadius; dy <= kernelRadius; ++dy) {
            for (int dx = -kernelRadius; dx <= kernelRadius; ++dx) {
                const double across = -dx * std::sin(theta) + dy * std::cos(theta);
                response += (k[(dy + kernelRadius) * kernelSize + dx + kernelRadius] - mean) *
                            std::cos(2 * pi * frequency * across);
            }
        }
        for (int i = 0; i < kernelSize * kernelSize; ++i) {
            kernels[o][i] = float((k[i] - mean) / response);
        }
    }

    std::vector<int> orientationIndex(canvasWidth * canvasHeight, -1);
    for (int y = 0; y < canvasHeight; ++y) {
        for (int x = 0; x < canvasWidth; ++x) {
            if (insideMasterArea(x, y)) {
                // Orientation is folded into [0, pi) and rounded to the nearest step, and % wraps
                // the top: theta 3.1 gives 23.7, which rounds to 24 and becomes step 0, the same
                // as theta 0.
                double theta = std::fmod(double(orientationAt(x, y)), pi);
                if (theta < 0) {
                    theta += pi;
                }
                orientationIndex[y * canvasWidth + x] =
                    int(std::lround(theta / pi * orientationSteps)) % orientationSteps;
            }
        }
    }

    Random random(seedOf(m_finger, 0xFFFFFFFEu));
    std::vector<float> current(canvasWidth * canvasHeight, 0.0f);
    for (float& value : current) {
        // About 2% of pixels start with a random value in [-1, 1]; these are the seeds from which
        // the ridges grow.
        value = random.uniform(0, 1) < 0.02 ? float(random.uniform(-1, 1)) : 0.0f;
    }
    std::vector<float> next(current.size(), 0.0f);
    for (int round = 0; round < growthRounds; ++round) {
        // Pixels within kernelRadius of the canvas edge are never written, so the kernel always
        // stays inside current.
        for (int y = kernelRadius; y < canvasHeight - kernelRadius; ++y) {
            for (int x = kernelRadius; x < canvasWidth - kernelRadius; ++x) {
                const int o = orientationIndex[y * canvasWidth + x];
                if (o < 0) {
                    continue;
                }
                const float* kernel = kernels[o].data();
                float sum = 0.0f;
                for (int dy = -kernelRadius; dy <= kernelRadius; ++dy) {
                    const float* row = &current[(y + dy) * canvasWidth + x - kernelRadius];
                    const float* weights = kernel + (dy + kernelRadius) * kernelSize;
                    for (int i = 0; i < kernelSize; ++i) {
                        sum += row[i] * weights[i];
                    }
                }
                // The gain of 2.5 and the clamp drive growing stripes to ±1, so the pattern
                // settles into clear ridges and valleys and does not fade.
                next[y * canvasWidth + x] = std::clamp(2.5f * sum, -1.0f, 1.0f);
            }
        }
        current.swap(next);
    }
    m_master = std::move(current);
}

float SyntheticFinger::sampleMaster(double x, double y) const
{
    // Bilinear interpolation needs the pixels to the right and below, so the last row and column
    // count as outside and give 0.
    if (x < 0 || y < 0 || x >= canvasWidth - 1 || y >= canvasHeight - 1) {
        return 0.0f;
    }
    const int x0 = int(x), y0 = int(y);
    const float fx = float(x - x0), fy = float(y - y0);
    const float* row = &m_master[y0 * canvasWidth + x0];
    const float top = row[0] + fx * (row[1] - row[0]);
    const float bottom = row[canvasWidth] + fx * (row[canvasWidth + 1] - row[canvasWidth]);
    return top + fy * (bottom - top);
}

engine::GreyImage SyntheticFinger::impression(std::uint32_t impression, Contact placement) const
{
    if (placement == Contact::Realistic) {
        return realisticImpression(impression);
    }
    Random random(seedOf(m_finger, impression));
    // Steady placements: a rotation within ±15 degrees, a shift within ±22 and ±28 pixels, two
    // bumps, and a pressure that moves the ridge threshold.
    const double angle = random.uniform(-15, 15) * pi / 180.0;
    const double shiftX = random.uniform(-22, 22);
    const double shiftY = random.uniform(-28, 28);
    Bump bumps[2];
    for (Bump& bump : bumps) {
        bump = {random.uniform(40, 280), random.uniform(60, 420), random.uniform(-5, 5),
                random.uniform(-5, 5), random.uniform(60, 110)};
    }
    const double pressure = random.uniform(-0.35, 0.35);
    const double noise = random.uniform(6, 18);
    const double contactX = 160.0 + random.uniform(-12, 12);
    const double contactY = 240 + random.uniform(-18, 18);
    const double contactA = random.uniform(118, 142);
    const double contactB = random.uniform(180, 215);

    engine::GreyImage frame(320, 480);
    const double cosA = std::cos(angle), sinA = std::sin(angle);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const double ex = (x - contactX) / contactA, ey = (y - contactY) / contactB;
            const double edge = 1.0 - std::sqrt(ex * ex + ey * ey); // > 0 inside the contact area
            double grey = 245.0;
            if (edge > 0) {
                // Takes the frame point relative to the frame centre (160, 240) minus the shift,
                // pushes it by the bumps and rotates it about the canvas centre into master
                // coordinates.
                double px = x - 160.0 - shiftX, py = y - 240.0 - shiftY;
                pushByBumps(bumps, x, y, px, py);
                const double mx = cosA * px + sinA * py + canvasCentreX;
                const double my = -sinA * px + cosA * py + canvasCentreY;
                // A sigmoid turns the master value into ink. Master 0 with no pressure gives 0.5,
                // a grey of 142.5; master 1 gives about 0.993, a grey of about 41. Positive
                // pressure darkens and thickens the ridges.
                const double ridge = 1.0 / (1.0 + std::exp(-5.0 * (sampleMaster(mx, my) + pressure)));
                // Ink fades in across the outer band where edge is below 0.06, which gives the
                // contact area a soft rim.
                const double contact = std::min(1.0, edge / 0.06);
                grey = 245.0 - 205.0 * ridge * contact;
            }
            grey += noise * random.gaussian();
            frame.at(x, y) = std::uint8_t(std::clamp(grey, 0.0, 255.0));
        }
    }
    return frame;
}

engine::GreyImage SyntheticFinger::realisticImpression(std::uint32_t impression) const
{
    Random random(seedOf(m_finger, impression) ^ realisticSeed);
    const double angle = random.uniform(-25, 25) * pi / 180.0;
    const double shiftX = random.uniform(-60, 60);
    const double shiftY = random.uniform(-80, 80);
    const double contactX = 160.0 + random.uniform(-20, 20), contactY = 240.0 + random.uniform(-30, 30);
    const double contactA = random.uniform(105, 145), contactB = random.uniform(160, 215);
    // Skin stretch grows with the square of the distance from where the finger presses.
    const double stretch = random.uniform(5, 18);
    const double stretchAngle = random.uniform(0, 2 * pi);
    const double twist = random.uniform(-0.08, 0.08);
    Bump bumps[3];
    for (Bump& bump : bumps) {
        bump = {random.uniform(40, 280), random.uniform(60, 420), random.uniform(-6, 6),
                random.uniform(-6, 6), random.uniform(50, 100)};
    }
    // Half the placements lose a side of the contact area, up to a third of the print and more.
    const bool lifted = random.uniform(0, 1) < 0.5;
    const double liftAngle = random.uniform(0, 2 * pi);
    const double liftAt = random.uniform(0.1, 0.8);
    const double pressure = random.uniform(-0.45, 0.45);
    const double moisture = random.uniform(-1.5, 1.5); // below 0 dry, above 0 wet
    double blotches[4][4];
    for (auto& blotch : blotches) {
        blotch[0] = random.uniform(-0.08, 0.08);
        blotch[1] = random.uniform(-0.08, 0.08);
        blotch[2] = random.uniform(0, 2 * pi);
        blotch[3] = random.uniform(0.5, 1.0);
    }
    // At most 3 creases are used, but all three are drawn, so the draws that follow do not depend
    // on the count.
    const int creaseCount = int(random.next() % 4);
    double creases[3][4];
    for (auto& crease : creases) {
        crease[0] = random.uniform(40, 280);
        crease[1] = random.uniform(80, 400);
        // 70% of creases lie within ±0.5 rad of horizontal; the rest are turned a quarter turn to
        // near vertical.
        crease[2] = random.uniform(-0.5, 0.5) + (random.uniform(0, 1) < 0.7 ? 0.0 : pi / 2);
        crease[3] = random.uniform(1.0, 2.5);
    }
    const double noise = random.uniform(6, 24);

    engine::GreyImage frame(320, 480);
    const double cosA = std::cos(angle), sinA = std::sin(angle);
    const double rim = 150.0;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const double ex = (x - contactX) / contactA, ey = (y - contactY) / contactB;
            double edge = 1.0 - std::sqrt(ex * ex + ey * ey);
            if (lifted) {
                // along is the position in direction liftAngle in ellipse units. Capping edge at
                // liftAt - along cuts the print off along a straight line where along passes
                // liftAt.
                const double along = (ex * std::cos(liftAngle) + ey * std::sin(liftAngle));
                edge = std::min(edge, liftAt - along);
            }
            double grey = 245.0;
            if (edge > 0) {
                const double rx = x - contactX, ry = y - contactY;
                // reach is the squared distance from the contact centre over 150 squared. At 150
                // pixels the point moves by stretch pixels along stretchAngle, at 75 pixels by a
                // quarter of that, and twist adds a turn that grows with reach.
                const double reach = (rx * rx + ry * ry) / (rim * rim);
                double px =
                    x - 160.0 - shiftX + stretch * reach * std::cos(stretchAngle) - twist * reach * ry;
                double py =
                    y - 240.0 - shiftY + stretch * reach * std::sin(stretchAngle) + twist * reach * rx;
                pushByBumps(bumps, x, y, px, py);
                const double mx = cosA * px + sinA * py + canvasCentreX;
                const double my = -sinA * px + cosA * py + canvasCentreY;
                double blotch = 0;
                for (const auto& b : blotches) {
                    blotch += b[3] * std::sin(b[0] * x + b[1] * y + b[2]);
                }
                // The four blotch waves sum to at most 4 in size, so skin reaches up to 2 ×
                // moisture where they peak and is 0 where their sum is negative; wet skin darkens
                // there and dry skin fades.
                const double skin = moisture * std::max(0.0, blotch / 2);
                const double ridge = 1.0 / (1.0 + std::exp(-5.0 * (sampleMaster(mx, my) + pressure + skin)));
                const double contact = std::min(1.0, edge / 0.06);
                grey = 245.0 - 205.0 * ridge * contact;
                for (int c = 0; c < creaseCount; ++c) {
                    const double across = std::fabs(-(x - creases[c][0]) * std::sin(creases[c][2]) +
                                                    (y - creases[c][1]) * std::cos(creases[c][2]));
                    // A crease is a light line of half-width crease[3] through (crease[0],
                    // crease[1]); its pixels move 85% of the way back to the 245 background.
                    if (across < creases[c][3]) {
                        grey += 0.85 * (245.0 - grey);
                    }
                }
            }
            grey += noise * random.gaussian();
            frame.at(x, y) = std::uint8_t(std::clamp(grey, 0.0, 255.0));
        }
    }
    return frame;
}

} // namespace ftrsim
