#include "CylinderCodes.h"

#include "AngleSteps.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace engine {

namespace {

// The published parameters: the cylinder's radius and cells, the spread in place and direction of a
// neighbour's contribution, and the contribution that sets a cell's bit.
constexpr float pi = AngleSteps::pi;
constexpr float radius = 70.0f;
constexpr float cellSize = 2 * radius / float(CylinderCodes::cellsAcross);
constexpr float placeSigma = 28.0f / 3.0f;
constexpr float directionSigma = 2 * pi / 9;
constexpr float sectionWidth = 2 * pi / float(CylinderCodes::sections);
constexpr float setAbove = 0.01f;
// A cell farther than this from every minutia lies where the print was not taken; a cylinder with
// too few cells where it was, or too few neighbours, says too little to compare.
constexpr float coverReach = 50.0f;
constexpr int leastNeighbours = 2;
constexpr float leastValidShare = 0.75f;
// Two cylinders compare on the cells valid in both, when enough are; minutiae turned more than a
// quarter circle against each other are no pair.
constexpr float leastMatchableShare = 0.6f;
constexpr int maxTurnSteps = 64;
// The likeness is the mean of this many best pairs after relaxation, more for sets of more minutiae.
constexpr int leastPairs = 4, mostPairs = 12;
constexpr double pairsMiddle = 20, pairsSteepness = 0.4;
// Relaxation: rounds, and how far two pairs may disagree in distance (pixels) and in the angles
// between them (radians) and still support each other.
constexpr int relaxationRounds = 5;
constexpr double distanceMiddle = 5, distanceSteepness = -1.6;
constexpr double angleMiddle = pi / 12, angleSteepness = -30;

float wrapped(float angle)
{
    return angle - 2 * pi * std::floor((angle + pi) / (2 * pi));
}

// The share of a neighbour's direction, `gap` off a section's middle, that falls in the section.
float sectionShare(float gap)
{
    constexpr float scale = 1.0f / (1.41421356f * directionSigma);
    return 0.5f * (std::erf((gap + sectionWidth / 2) * scale) - std::erf((gap - sectionWidth / 2) * scale));
}

void setBit(CylinderCodes::Bits& bits, int index)
{
    bits[std::size_t(index / 64)] |= std::uint64_t(1) << (index % 64);
}

int cellsInCircle()
{
    int inside = 0;
    for (int i = 0; i < CylinderCodes::cellsAcross; ++i) {
        for (int j = 0; j < CylinderCodes::cellsAcross; ++j) {
            const float dx = cellSize * (float(i) + 0.5f) - radius,
                        dy = cellSize * (float(j) + 0.5f) - radius;
            inside += dx * dx + dy * dy <= radius * radius ? 1 : 0;
        }
    }
    return inside;
}

double similarityOf(const CylinderCodes::Cylinder& a, const CylinderCodes::Cylinder& b, int leastMatchable)
{
    if (AngleSteps::gap(a.angle, b.angle) > maxTurnSteps) {
        return 0;
    }
    int common = 0, setA = 0, setB = 0, differ = 0;
    for (std::size_t w = 0; w < a.set.size(); ++w) {
        const std::uint64_t valid = a.valid[w] & b.valid[w];
        const std::uint64_t ca = a.set[w] & valid, cb = b.set[w] & valid;
        common += std::popcount(valid);
        setA += std::popcount(ca);
        setB += std::popcount(cb);
        differ += std::popcount(ca ^ cb);
    }
    if (common < leastMatchable || setA + setB == 0) {
        return 0;
    }
    return 1.0 - std::sqrt(double(differ)) / (std::sqrt(double(setA)) + std::sqrt(double(setB)));
}

// A minutia near the one a cylinder describes: where it lies, and the share of its direction,
// against the described minutia's, that falls in each section.
struct Nearby
{
    float x, y;
    std::array<float, CylinderCodes::sections> shares;
    bool contributes; // near enough to set cells, not only to show where the print was taken
};

std::vector<Nearby> nearbyOf(const std::vector<Minutia>& minutiae, std::size_t described)
{
    const Minutia& m = minutiae[described];
    constexpr float coverOrContribute = radius + std::max(coverReach, 3 * placeSigma);
    constexpr float contributes = radius + 3 * placeSigma;
    std::vector<Nearby> nearby;
    for (std::size_t t = 0; t < minutiae.size(); ++t) {
        const float dx = minutiae[t].x - m.x, dy = minutiae[t].y - m.y, d2 = dx * dx + dy * dy;
        if (d2 > coverOrContribute * coverOrContribute) {
            continue;
        }
        Nearby near{minutiae[t].x, minutiae[t].y, {}, t != described && d2 <= contributes * contributes};
        const float relative = wrapped(minutiae[t].angle - m.angle);
        for (int k = 0; k < CylinderCodes::sections; ++k) {
            const float middle = -pi + (float(k) + 0.5f) * sectionWidth;
            near.shares[std::size_t(k)] = sectionShare(wrapped(middle - relative));
        }
        nearby.push_back(near);
    }
    return nearby;
}

// Sets the sections of one cell, centred at (px, py), from the nearby minutiae; false when the cell
// lies where the print was not taken.
bool fillCell(const std::vector<Nearby>& nearby, float px, float py, int cell,
              CylinderCodes::Cylinder& cylinder)
{
    const bool covered = std::any_of(nearby.begin(), nearby.end(), [&](const Nearby& t) {
        return (t.x - px) * (t.x - px) + (t.y - py) * (t.y - py) <= coverReach * coverReach;
    });
    if (!covered) {
        return false;
    }
    std::array<float, CylinderCodes::sections> values{};
    for (const Nearby& t : nearby) {
        const float dx = t.x - px, dy = t.y - py, d2 = dx * dx + dy * dy;
        if (!t.contributes || d2 > 9 * placeSigma * placeSigma) {
            continue;
        }
        const float place = std::exp(-d2 / (2 * placeSigma * placeSigma)) / (placeSigma * 2.5066283f);
        for (std::size_t k = 0; k < values.size(); ++k) {
            values[k] += place * t.shares[k];
        }
    }
    for (int k = 0; k < CylinderCodes::sections; ++k) {
        setBit(cylinder.valid, cell + k);
        if (values[std::size_t(k)] > setAbove) {
            setBit(cylinder.set, cell + k);
        }
    }
    return true;
}

// The cylinder of one minutia; none when too few others lie around it, or too little of its circle
// lies where the print was taken.
std::optional<CylinderCodes::Cylinder> cylinderOf(const std::vector<Minutia>& minutiae, std::size_t described)
{
    static const int circle = cellsInCircle();
    const std::vector<Nearby> nearby = nearbyOf(minutiae, described);
    if (std::count_if(nearby.begin(), nearby.end(), [](const Nearby& t) { return t.contributes; }) <
        leastNeighbours) {
        return std::nullopt;
    }
    const Minutia& m = minutiae[described];
    CylinderCodes::Cylinder cylinder;
    cylinder.angle = AngleSteps::of(m.angle);
    cylinder.x = m.x;
    cylinder.y = m.y;
    cylinder.radians = m.angle;
    const float c = std::cos(m.angle), s = std::sin(m.angle);
    int validCells = 0;
    for (int i = 0; i < CylinderCodes::cellsAcross; ++i) {
        for (int j = 0; j < CylinderCodes::cellsAcross; ++j) {
            const float ox = cellSize * (float(i) + 0.5f) - radius,
                        oy = cellSize * (float(j) + 0.5f) - radius;
            if (ox * ox + oy * oy <= radius * radius &&
                fillCell(nearby, m.x + c * ox - s * oy, m.y + s * ox + c * oy,
                         (i * CylinderCodes::cellsAcross + j) * CylinderCodes::sections, cylinder)) {
                ++validCells;
            }
        }
    }
    if (float(validCells) < leastValidShare * float(circle)) {
        return std::nullopt;
    }
    return cylinder;
}

struct Pair
{
    double alike;
    std::size_t a, b;
};

// The most alike pairs of cylinders, each minutia in one, as many as the smaller set has.
std::vector<Pair> mostAlikePairs(const std::vector<CylinderCodes::Cylinder>& a,
                                 const std::vector<CylinderCodes::Cylinder>& b)
{
    static const int leastMatchable =
        int(leastMatchableShare * float(cellsInCircle() * CylinderCodes::sections));
    std::vector<Pair> all;
    all.reserve(a.size() * b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t j = 0; j < b.size(); ++j) {
            const double alike = similarityOf(a[i], b[j], leastMatchable);
            if (alike > 0) {
                all.push_back({alike, i, j});
            }
        }
    }
    std::sort(all.begin(), all.end(), [](const Pair& l, const Pair& r) { return l.alike > r.alike; });
    const std::size_t wanted = std::min(a.size(), b.size());
    std::vector<Pair> pairs;
    std::vector<bool> usedA(a.size()), usedB(b.size());
    for (const Pair& p : all) {
        if (pairs.size() == wanted) {
            break;
        }
        if (!usedA[p.a] && !usedB[p.b]) {
            usedA[p.a] = usedB[p.b] = true;
            pairs.push_back(p);
        }
    }
    return pairs;
}

// How well two pairs agree, from 0 to 1: the distance between their minutiae, the angle between
// their directions and the direction of the line joining them, each the same in both sets.
double agreement(const CylinderCodes::Cylinder& at, const CylinderCodes::Cylinder& ak,
                 const CylinderCodes::Cylinder& bt, const CylinderCodes::Cylinder& bk)
{
    const auto squash = [](double v, double middle, double steepness) {
        return 1 / (1 + std::exp(-steepness * (v - middle)));
    };
    const auto turnGap = [](float x, float y) { return std::fabs(double(wrapped(x - y))); };
    const double distances =
        std::fabs(std::hypot(at.x - ak.x, at.y - ak.y) - std::hypot(bt.x - bk.x, bt.y - bk.y));
    const double directions = turnGap(wrapped(at.radians - ak.radians), wrapped(bt.radians - bk.radians));
    const double lines = turnGap(wrapped(at.radians - std::atan2(at.y - ak.y, at.x - ak.x)),
                                 wrapped(bt.radians - std::atan2(bt.y - bk.y, bt.x - bk.x)));
    return squash(distances, distanceMiddle, distanceSteepness) *
           squash(directions, angleMiddle, angleSteepness) * squash(lines, angleMiddle, angleSteepness);
}

// Relaxation: each pair keeps its likeness as far as the other pairs lie where it says they should.
std::vector<double> relaxed(const std::vector<CylinderCodes::Cylinder>& a,
                            const std::vector<CylinderCodes::Cylinder>& b, const std::vector<Pair>& pairs)
{
    const std::size_t n = pairs.size();
    std::vector<double> fits(n * n, 0);
    for (std::size_t t = 0; t < n; ++t) {
        for (std::size_t k = 0; k < n; ++k) {
            if (k != t) {
                fits[t * n + k] = agreement(a[pairs[t].a], a[pairs[k].a], b[pairs[t].b], b[pairs[k].b]);
            }
        }
    }
    std::vector<double> likeness(n), next(n);
    for (std::size_t t = 0; t < n; ++t) {
        likeness[t] = pairs[t].alike;
    }
    for (int round = 0; round < relaxationRounds; ++round) {
        for (std::size_t t = 0; t < n; ++t) {
            double support = 0;
            for (std::size_t k = 0; k < n; ++k) {
                support += fits[t * n + k] * likeness[k];
            }
            next[t] = 0.5 * likeness[t] + 0.5 * support / double(n - 1);
        }
        likeness.swap(next);
    }
    return likeness;
}

} // namespace

std::vector<CylinderCodes::Cylinder> CylinderCodes::of(const std::vector<Minutia>& minutiae)
{
    std::vector<Cylinder> cylinders;
    for (std::size_t m = 0; m < minutiae.size(); ++m) {
        if (std::optional<Cylinder> cylinder = cylinderOf(minutiae, m)) {
            cylinders.push_back(*cylinder);
        }
    }
    return cylinders;
}

double CylinderCodes::similarity(const std::vector<Cylinder>& a, const std::vector<Cylinder>& b)
{
    if (a.size() < 2 || b.size() < 2) {
        return 0;
    }
    const std::vector<Pair> pairs = mostAlikePairs(a, b);
    const std::size_t n = pairs.size();
    if (n < 2) {
        return 0;
    }
    const std::vector<double> likeness = relaxed(a, b, pairs);
    // The pairs the relaxation kept the most of.
    std::vector<std::size_t> order(n);
    for (std::size_t t = 0; t < n; ++t) {
        order[t] = t;
    }
    std::sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) {
        return likeness[l] / pairs[l].alike > likeness[r] / pairs[r].alike;
    });
    const double smaller = double(std::min(a.size(), b.size()));
    const auto counted = std::min(
        n,
        std::size_t(std::lround(leastPairs + (mostPairs - leastPairs) /
                                                 (1 + std::exp(-pairsSteepness * (smaller - pairsMiddle))))));
    double total = 0;
    for (std::size_t k = 0; k < counted; ++k) {
        total += likeness[order[k]];
    }
    return total / double(counted);
}

} // namespace engine
