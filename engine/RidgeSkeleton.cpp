#include "RidgeSkeleton.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace engine {

namespace {

constexpr float pi = 3.14159265358979f;
// Around a pixel, clockwise from above; even steps are the four nearest neighbours.
constexpr int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// A minutia's direction is read from where its ridge stands this many steps away.
constexpr int traceLength = 10;
// An ending whose ridge meets another this many ridge periods away is a spur.
constexpr float spurReach = 1.25f;
// Two endings closer than this many ridge periods, facing each other along the ridges, are one
// ridge broken.
constexpr float breakReach = 1.5f;
constexpr float breakAngle = pi / 4;
// A ridge between two bifurcations that crosses the flow by more than this is a bridge. Bridges
// and holes are looked for this many ridge periods along the ridges: where ridges are smudged or
// run close, a bridge slants across the flow or a hole stretches over more than a period.
constexpr float bridgeAngle = pi / 4;
constexpr float bridgeReach = 2.5f;

float angleGap(float a, float b)
{
    return std::fabs(std::remainder(a - b, 2 * pi));
}

// Two neighbours at a right angle are set and the pixel between them is not.
bool isCorner(const bool (&set)[8])
{
    for (int k = 0; k < 8; k += 2) {
        if (set[k] && set[(k + 2) % 8] && !set[k + 1]) {
            return true;
        }
    }
    return false;
}

// Whether the set neighbours of a pixel touch one another without it, as one group.
bool neighboursJoined(const bool (&set)[8])
{
    int group[8];
    int groups = 0;
    for (int k = 0; k < 8; ++k) {
        group[k] = set[k] ? groups++ : -1;
    }
    for (bool merged = true; merged;) {
        merged = false;
        for (int a = 0; a < 8; ++a) {
            for (int b = 0; b < 8; ++b) {
                if (group[a] >= 0 && group[b] > group[a] && std::abs(dx[a] - dx[b]) <= 1 &&
                    std::abs(dy[a] - dy[b]) <= 1) {
                    group[b] = group[a];
                    merged = true;
                }
            }
        }
    }
    for (int k = 0; k < 8; ++k) {
        if (group[k] > 0) {
            return false;
        }
    }
    return groups > 0;
}

// Which pixels each Zhang-Suen pass removes, by the ring of eight neighbours (bit k set for
// neighbour k, clockwise from above): bit 0 of an entry for the first pass, bit 1 for the second.
std::array<std::uint8_t, 256> thinningPasses()
{
    std::array<std::uint8_t, 256> table{};
    for (int ring = 0; ring < 256; ++ring) {
        int p[8];
        int neighbours = 0, transitions = 0;
        for (int k = 0; k < 8; ++k) {
            p[k] = (ring >> k) & 1;
            neighbours += p[k];
        }
        for (int k = 0; k < 8; ++k) {
            transitions += (p[k] == 0 && p[(k + 1) % 8] == 1) ? 1 : 0;
        }
        if (neighbours < 2 || neighbours > 6 || transitions != 1) {
            continue;
        }
        const bool first = p[0] * p[2] * p[4] == 0 && p[2] * p[4] * p[6] == 0;
        const bool second = p[0] * p[2] * p[6] == 0 && p[0] * p[4] * p[6] == 0;
        table[std::size_t(ring)] = std::uint8_t((first ? 1 : 0) | (second ? 2 : 0));
    }
    return table;
}

// Zhang-Suen thinning to one-pixel-wide ridges. Each pass looks only at the pixels still set, and
// removes what it finds only once it has looked at all of them.
void thin(std::vector<std::uint8_t>& pixels, int w, int h)
{
    static const std::array<std::uint8_t, 256> passes = thinningPasses();
    std::vector<std::size_t> set, removal;
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            if (pixels[i]) {
                set.push_back(i);
            }
        }
    }
    const std::size_t row = std::size_t(w);
    bool changed = true;
    while (changed) {
        changed = false;
        for (int pass = 0; pass < 2; ++pass) {
            removal.clear();
            for (const std::size_t i : set) {
                const int ring = pixels[i - row] | pixels[i - row + 1] << 1 | pixels[i + 1] << 2 |
                                 pixels[i + row + 1] << 3 | pixels[i + row] << 4 | pixels[i + row - 1] << 5 |
                                 pixels[i - 1] << 6 | pixels[i - row - 1] << 7;
                if ((passes[std::size_t(ring)] >> pass) & 1) {
                    removal.push_back(i);
                }
            }
            for (const std::size_t i : removal) {
                pixels[i] = 0;
            }
            if (!removal.empty()) {
                changed = true;
                std::erase_if(set, [&pixels](std::size_t i) { return pixels[i] == 0; });
            }
        }
    }
}

} // namespace

RidgeSkeleton::RidgeSkeleton(std::vector<std::uint8_t> ridges, int width, int height)
    : m_width(width), m_height(height), m_pixels(std::move(ridges))
{
    // A clear border lets every walk look at all eight neighbours.
    for (int x = 0; x < m_width; ++x) {
        m_pixels[std::size_t(index(x, 0))] = 0;
        m_pixels[std::size_t(index(x, m_height - 1))] = 0;
    }
    for (int y = 0; y < m_height; ++y) {
        m_pixels[std::size_t(index(0, y))] = 0;
        m_pixels[std::size_t(index(m_width - 1, y))] = 0;
    }
    thin(m_pixels, m_width, m_height);
    removeCorners();
}

int RidgeSkeleton::crossings(int i) const
{
    const int x = i % m_width, y = i / m_width;
    int changes = 0;
    for (int k = 0; k < 8; ++k) {
        const int next = (k + 1) % 8;
        changes += std::abs(int(m_pixels[std::size_t(index(x + dx[k], y + dy[k]))]) -
                            int(m_pixels[std::size_t(index(x + dx[next], y + dy[next]))]));
    }
    return changes / 2;
}

// Thinning leaves staircase corners: a pixel whose two neighbours at a right angle touch each other
// anyway. Without them every pixel of a ridge has two neighbours and a walk along it cannot stray.
void RidgeSkeleton::removeCorners()
{
    for (int y = 1; y < m_height - 1; ++y) {
        for (int x = 1; x < m_width - 1; ++x) {
            const std::size_t i = std::size_t(index(x, y));
            if (!m_pixels[i]) {
                continue;
            }
            bool set[8];
            for (int k = 0; k < 8; ++k) {
                set[k] = m_pixels[std::size_t(index(x + dx[k], y + dy[k]))] != 0;
            }
            if (isCorner(set) && neighboursJoined(set)) {
                m_pixels[i] = 0;
            }
        }
    }
}

RidgeSkeleton::Trace RidgeSkeleton::follow(int start, int first, int maxSteps) const
{
    Trace trace;
    trace.path.push_back(start);
    int previous = start, current = first;
    for (;;) {
        if (crossings(current) >= 3) {
            trace.end = End::Junction;
            trace.last = current;
            return trace;
        }
        trace.path.push_back(current);
        if (int(trace.path.size()) > maxSteps) {
            trace.last = current;
            return trace;
        }
        const int cx = current % m_width, cy = current / m_width;
        const int px = previous % m_width, py = previous / m_width;
        int next = -1;
        for (int k = 0; k < 8; ++k) {
            const int nx = cx + dx[k], ny = cy + dy[k];
            const int n = index(nx, ny);
            if (!m_pixels[std::size_t(n)] || (std::abs(nx - px) <= 1 && std::abs(ny - py) <= 1) ||
                std::find(trace.path.begin(), trace.path.end(), n) != trace.path.end()) {
                continue;
            }
            if (next < 0 || k % 2 == 0) {
                next = n;
            }
        }
        if (next < 0) {
            trace.end = End::Ending;
            trace.last = current;
            return trace;
        }
        previous = current;
        current = next;
    }
}

// The first pixel of each ridge leaving pixel i.
std::vector<int> RidgeSkeleton::branchStarts(int i) const
{
    const int x = i % m_width, y = i / m_width;
    std::vector<int> starts;
    for (int k = 0; k < 8; ++k) {
        const int previous = (k + 7) % 8;
        if (m_pixels[std::size_t(index(x + dx[k], y + dy[k]))] &&
            !m_pixels[std::size_t(index(x + dx[previous], y + dy[previous]))]) {
            starts.push_back(index(x + dx[k], y + dy[k]));
        }
    }
    return starts;
}

// The minutia's direction over the whole circle: an ending points away from its ridge, a
// bifurcation along its stem, away from its two branches; so an ending that a heavier press joins
// to the next ridge keeps its direction. The ridge orientation gives the precise angle; the
// skeleton says which way round.
float RidgeSkeleton::direction(int i, float orientation) const
{
    const int x = i % m_width, y = i / m_width;
    std::vector<float> branches;
    for (int start : branchStarts(i)) {
        const Trace trace = follow(i, start, traceLength);
        branches.push_back(std::atan2(float(trace.last / m_width - y), float(trace.last % m_width - x)));
    }
    float away = 0;
    if (branches.size() == 1) {
        away = branches[0] + pi;
    } else if (branches.size() == 3) {
        // The stem is the branch farthest in angle from the other two.
        std::size_t stem = 0;
        float widest = -1;
        for (std::size_t a = 0; a < 3; ++a) {
            float nearest = 2 * pi;
            for (std::size_t b = 0; b < 3; ++b) {
                if (b != a) {
                    nearest = std::min(nearest, angleGap(branches[a], branches[b]));
                }
            }
            if (nearest > widest) {
                widest = nearest;
                stem = a;
            }
        }
        away = branches[stem];
    } else {
        return orientation;
    }
    const float flipped = orientation + pi;
    return angleGap(away, orientation) <= angleGap(away, flipped) ? orientation : flipped;
}

void RidgeSkeleton::erase(const std::vector<int>& pixels)
{
    for (int i : pixels) {
        m_pixels[std::size_t(i)] = 0;
    }
}

// An ending whose ridge meets another within `reach` steps is a spur; one that ends as soon is a
// short piece of noise.
void RidgeSkeleton::removeSpurs(int reach)
{
    std::vector<int> endings;
    for (int i = 0; i < int(m_pixels.size()); ++i) {
        if (m_pixels[std::size_t(i)] && crossings(i) == 1) {
            endings.push_back(i);
        }
    }
    for (int i : endings) {
        if (!m_pixels[std::size_t(i)] || crossings(i) != 1) {
            continue;
        }
        const std::vector<int> starts = branchStarts(i);
        const Trace trace = follow(i, starts.front(), reach);
        if (trace.end != End::Open) {
            erase(trace.path);
        }
    }
    removeCorners();
}

// A short ridge joining two bifurcations across the flow is a bridge between neighbouring ridges;
// two short ridges joining the same two bifurcations enclose a hole. Either way one goes.
void RidgeSkeleton::removeBridges(int reach, const std::vector<float>& orientation)
{
    std::vector<int> junctions;
    for (int i = 0; i < int(m_pixels.size()); ++i) {
        if (m_pixels[std::size_t(i)] && crossings(i) >= 3) {
            junctions.push_back(i);
        }
    }
    const auto near = [this](int a, int b) {
        return std::abs(a % m_width - b % m_width) <= 2 && std::abs(a / m_width - b / m_width) <= 2;
    };
    for (int j : junctions) {
        if (!m_pixels[std::size_t(j)] || crossings(j) < 3) {
            continue;
        }
        std::vector<Trace> joins;
        for (int start : branchStarts(j)) {
            Trace trace = follow(j, start, reach);
            if (trace.end == End::Junction && !near(trace.last, j)) {
                joins.push_back(std::move(trace));
            }
        }
        const Trace* removed = nullptr;
        for (const Trace& trace : joins) {
            const int ex = trace.last % m_width - j % m_width, ey = trace.last / m_width - j / m_width;
            const float flow = orientation[std::size_t(trace.path[trace.path.size() / 2])];
            const float across = angleGap(std::atan2(float(ey), float(ex)), flow);
            if (std::fabs(std::sin(across)) > std::sin(bridgeAngle)) {
                removed = &trace;
                break;
            }
            for (const Trace& other : joins) {
                if (&other != &trace && near(other.last, trace.last) &&
                    trace.path.size() <= other.path.size()) {
                    removed = &trace;
                }
            }
        }
        if (removed) {
            erase(std::vector<int>(removed->path.begin() + 1, removed->path.end()));
        }
    }
    removeCorners();
}

// Two endings facing each other along the ridges, closer than about a period and a half, are one
// ridge broken by a pore, a crease or dry skin: the gap is drawn in.
void RidgeSkeleton::joinBreaks(float period, const std::vector<float>& orientation)
{
    struct Ending
    {
        int x, y;
        float angle;
    };
    std::vector<Ending> endings;
    for (int i = 0; i < int(m_pixels.size()); ++i) {
        if (m_pixels[std::size_t(i)] && crossings(i) == 1) {
            endings.push_back({i % m_width, i / m_width, direction(i, orientation[std::size_t(i)])});
        }
    }
    const float reach = breakReach * period;
    std::vector<std::pair<float, std::pair<std::size_t, std::size_t>>> pairs;
    for (std::size_t a = 0; a < endings.size(); ++a) {
        for (std::size_t b = a + 1; b < endings.size(); ++b) {
            const float vx = float(endings[b].x - endings[a].x), vy = float(endings[b].y - endings[a].y);
            const float gap = std::hypot(vx, vy);
            if (gap >= reach) {
                continue;
            }
            const float towards = std::atan2(vy, vx);
            const float flow = orientation[std::size_t(index(endings[a].x, endings[a].y))];
            const float offset = std::fabs(-std::sin(flow) * vx + std::cos(flow) * vy);
            if (angleGap(endings[a].angle, towards) < breakAngle &&
                angleGap(endings[b].angle, towards + pi) < breakAngle && offset < period / 2) {
                pairs.push_back({gap, {a, b}});
            }
        }
    }
    std::sort(pairs.begin(), pairs.end());
    std::vector<bool> joined(endings.size(), false);
    for (const auto& [gap, ends] : pairs) {
        const auto [a, b] = ends;
        if (joined[a] || joined[b]) {
            continue;
        }
        joined[a] = joined[b] = true;
        const int steps = int(std::ceil(gap));
        for (int s = 1; s < steps; ++s) {
            const float t = float(s) / float(steps);
            const int x = int(std::lround(float(endings[a].x) + t * float(endings[b].x - endings[a].x)));
            const int y = int(std::lround(float(endings[a].y) + t * float(endings[b].y - endings[a].y)));
            m_pixels[std::size_t(index(x, y))] = 1;
        }
    }
    removeCorners();
}

void RidgeSkeleton::clean(float period, const std::vector<float>& orientation)
{
    removeSpurs(int(std::lround(spurReach * period)));
    removeBridges(int(std::lround(bridgeReach * period)), orientation);
    joinBreaks(period, orientation);
}

std::vector<Minutia> RidgeSkeleton::minutiae(const std::vector<std::uint8_t>& within,
                                             const std::vector<float>& orientation) const
{
    std::vector<Minutia> found;
    for (int y = 1; y < m_height - 1; ++y) {
        for (int x = 1; x < m_width - 1; ++x) {
            const int i = index(x, y);
            if (!m_pixels[std::size_t(i)] || !within[std::size_t(i)]) {
                continue;
            }
            const int c = crossings(i);
            if (c == 1 || c == 3) {
                found.push_back({float(x), float(y), direction(i, orientation[std::size_t(i)]),
                                 c == 1 ? Minutia::Ending : Minutia::Bifurcation});
            }
        }
    }
    return found;
}

} // namespace engine
