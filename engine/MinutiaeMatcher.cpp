#include "MinutiaeMatcher.h"

#include "AngleSteps.h"
#include "NeighbourIndex.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace engine {

namespace {

constexpr float stepsPerRadian = AngleSteps::perRadian;
// A quick search takes the most alike of the voted pairs, however weakly alike: prints with few
// minutiae have few alike neighbourhoods, and the right root may be one of them.
constexpr int quickRoots = 12;
constexpr float quickLikeness = 0.3f;
// A finger laid on the reader turns by well under this many steps (60 degrees) from one placement to
// the next; roots asking for more only pair two fingers by chance.
constexpr int maxTurnSteps = 256 * 60 / 360;
// A thorough search takes any pair of somewhat alike neighbourhoods, voted for or not: a false or
// missing minutia among the four nearest can leave the right root with no vote at all.
constexpr int thoroughRoots = 128;
constexpr float thoroughLikeness = 0.3f;
constexpr int pairAngleSteps = int(MinutiaeMatcher::pairAngleTolerance * stepsPerRadian);
// What a pair at the edge of the tolerance, in place or in angle, loses of its count: pairs of two
// fingers lie spread over the whole tolerance, a finger's own pairs mostly near its middle.
constexpr float placeSpreadCost = 0.55f;
constexpr float angleSpreadCost = 0.4f;
// What a pair of an ending and a bifurcation counts for: a finger's own pairs mostly keep their type,
// while chance pairs of two fingers agree in type little more often than not.
constexpr float unlikeTypeShare = 0.6f;
// Scores are whole numbers: this many steps for two sets that pair completely keep the thresholds of
// neighbouring measures apart.
constexpr double fullScore = 1500;
// Fewer shared minutiae than this do not make a small overlap count for more.
constexpr double minimumShared = 12;
// Pairs spread this far from their middle, or farther, count fully; pairs crowded closer count for
// less, by the square root of their spread.
constexpr double fullSpread = 80;
// Pairs within about this distance tell how the skin stretched around a minutia; a weight of this
// much stands for no stretch at all; the stretch is followed this many times, as each pass finds
// more pairs to follow.
constexpr float stretchReach = 40.0f;
constexpr float stretchDoubt = 1.0f;
constexpr int stretchPasses = 2;
// An alignment agrees with a root pair that it lays within this many pixels and the pair tolerance
// in angle, counted among this many most alike roots. A score is scaled by (agreeing + doubt) /
// (typical + doubt) to this power: a finger's own comparison typically agrees with three roots or
// more, and the doubt keeps a small print with few roots from losing much.
constexpr float agreementReach = 12.0f;
constexpr std::size_t agreementRoots = quickRoots;
constexpr double agreementDoubt = 2;
constexpr double typicalAgreement = 3;
constexpr double agreementWeight = 0.3;
// Fewer pairs than this say too little about the turn to fit it again.
constexpr int minimumRefined = 4;
// A quick search first pairs each root's surroundings: the aroundCount minutiae of `b` nearest the
// root. It pairs the whole sets through the aroundKept roots whose surroundings pair best, and
// through any other of which at least aroundNeeded pair.
constexpr int aroundCount = 16;
constexpr int aroundNeeded = 6;
constexpr std::size_t aroundKept = 4;
// When no root pairs even this many of its surroundings, the two are of different fingers: a quick
// search, which compares a sample with every stored template, goes no further.
constexpr int hopelessAround = 3;
// A quick comparison scoring this much asks the cylinders of both sets for a second opinion, which
// adds their likeness, this many for cylinders alike in full: they tell apart distorted prints of
// one finger that the pairing alone scores as low as two fingers. Below it the pairing tells two
// fingers apart on its own, and the cylinders would cost more than the rest of the comparison.
constexpr int secondOpinionFrom = 40;
constexpr double cylinderWeight = 2000;

struct Candidate
{
    float distance;
    int a, b;
    float closeness; // from 1 for a clear pair of one type that coincides down to where the tolerance ends
};

// A pair of doubtful minutiae counts for less: on creased and wet skin they are mostly false, and
// pair by chance.
float closeness(float gap, float tolerance, int angleGapSteps, const Minutia& a, const Minutia& b)
{
    const float place = gap / tolerance, angle = float(angleGapSteps) / float(pairAngleSteps);
    const float spread = 1 - placeSpreadCost * place * place - angleSpreadCost * angle * angle;
    const float quality = std::sqrt(a.quality * b.quality);
    return (a.type == b.type ? spread : unlikeTypeShare * spread) * quality;
}

using Alignment = MinutiaeMatcher::Alignment;

struct Root
{
    float likeness;
    int a, b;
};

// The most alike pairs found so far, most alike first.
class Roots
{
public:
    Roots(std::vector<Root>& kept, int wanted, float least)
        : m_kept(kept), m_wanted(std::size_t(wanted)), m_least(least)
    {
        m_kept.clear();
    }

    void consider(float alike, int a, int b)
    {
        if (alike <= m_least || (m_kept.size() == m_wanted && alike <= m_kept.back().likeness)) {
            return;
        }
        if (m_kept.size() == m_wanted) {
            m_kept.pop_back();
        }
        const auto at = std::find_if(m_kept.begin(), m_kept.end(),
                                     [alike](const Root& root) { return root.likeness < alike; });
        m_kept.insert(at, {alike, a, b});
    }

private:
    std::vector<Root>& m_kept;
    std::size_t m_wanted;
    float m_least;
};

// A minutia of `b` laid onto `a`: where it lies, its angle there, and how far from that place a
// partner may lie.
struct Placed
{
    float x, y, tolerance;
    int angle;
};

// Buffers kept between comparisons, so that comparing against many templates allocates nothing.
struct Scratch
{
    std::vector<std::uint8_t> votes;
    std::vector<Candidate> candidates;
    std::vector<Candidate> pairs;
    std::vector<Candidate> refinedPairs;
    std::vector<Candidate> bestPairs;
    std::vector<Placed> placed;
    std::vector<std::array<float, 2>> shifts;
    std::vector<Minutia> laid;
    std::vector<Root> roots;
    std::vector<Root> allRoots; // before the quick search drops the unpromising
    std::vector<std::pair<float, int>> around;
};

Scratch& scratchSpace()
{
    thread_local Scratch scratch;
    return scratch;
}

// The cosine and sine of each of the 256 turns.
const std::array<std::pair<float, float>, 256>& turns()
{
    static const auto table = [] {
        std::array<std::pair<float, float>, 256> result{};
        for (std::size_t steps = 0; steps < result.size(); ++steps) {
            const float turn = float(steps) / stepsPerRadian;
            result[steps] = {std::cos(turn), std::sin(turn)};
        }
        return result;
    }();
    return table;
}

// `b` laid onto `a` so that one root pair coincides, turned by the difference of their directions.
Alignment throughRoot(const MinutiaeMatcher::Prepared& a, const MinutiaeMatcher::Prepared& b, int rootA,
                      int rootB, int turnSteps)
{
    const Minutia& ra = a.minutiae[std::size_t(rootA)];
    const Minutia& rb = b.minutiae[std::size_t(rootB)];
    Alignment alignment;
    alignment.turn = turnSteps & 255;
    std::tie(alignment.cosine, alignment.sine) = turns()[std::size_t(alignment.turn)];
    alignment.shiftX = ra.x - (alignment.cosine * rb.x - alignment.sine * rb.y);
    alignment.shiftY = ra.y - (alignment.sine * rb.x + alignment.cosine * rb.y);
    alignment.centreX = rb.x;
    alignment.centreY = rb.y;
    return alignment;
}

// A quick search judges alignments by what the score counts: more pairs spread over the whole
// tolerance, as a chance likeness gives, do not win over fewer that lie close. A thorough search
// tries so many roots of weak likeness that the closest of them is often a chance likeness of two
// fingers; it keeps the alignment that pairs the most.
bool better(const Alignment& candidate, const Alignment& than, MinutiaeMatcher::Search search)
{
    return search == MinutiaeMatcher::Search::Quick ? candidate.closeness > than.closeness
                                                    : candidate.paired > than.paired;
}

// The first minutia of an indexed set at or right of the column that holds `x`.
std::ptrdiff_t firstInColumn(const MinutiaeMatcher::Prepared& prepared, float x)
{
    const std::size_t last = prepared.columnStart.size() - 1;
    // Whole columns from 1 on: truncation is the floor there.
    return prepared.columnStart[x < 1 ? 0 : std::min(last, std::size_t(std::min(x, float(last))))];
}

// How far from its place a partner may lie, at a distance from the alignment's centre: skin stretches
// more farther out.
float toleranceAt(float distance)
{
    return MinutiaeMatcher::pairTolerance + MinutiaeMatcher::pairToleranceGrowth * distance;
}

// The minutiae of `b` laid onto `a` by the alignment; the tolerance grows away from the alignment's
// centre, as skin stretches more there.
void place(const MinutiaeMatcher::Prepared& b, const Alignment& alignment, std::vector<Placed>& placed)
{
    const float c = alignment.cosine, s = alignment.sine;
    placed.clear();
    for (std::size_t j = 0; j < b.minutiae.size(); ++j) {
        const Minutia& m = b.minutiae[j];
        const float fromX = m.x - alignment.centreX, fromY = m.y - alignment.centreY;
        placed.push_back({c * m.x - s * m.y + alignment.shiftX, s * m.x + c * m.y + alignment.shiftY,
                          toleranceAt(std::sqrt(fromX * fromX + fromY * fromY)),
                          (b.angles[j] + alignment.turn) & 255});
    }
}

// Pairs the placed minutiae of `b` with those of `a` nearby and alike in angle, nearest first.
// The number of pairs into `alignment.paired` and their closeness into `alignment.closeness`.
void pairPlaced(const MinutiaeMatcher::Prepared& a, const MinutiaeMatcher::Prepared& b,
                const std::vector<Placed>& placed, Alignment& alignment, std::vector<Candidate>& candidates,
                std::vector<Candidate>* pairs)
{
    const Minutia* const aFirst = a.minutiae.data();
    const Minutia* const aEnd = aFirst + a.minutiae.size();
    const int* const aAngles = a.angles.data();
    const float lowestY = a.lowestY, highestY = a.highestY, leftmost = aFirst->x, rightmost = aEnd[-1].x;
    candidates.clear();
    for (std::size_t j = 0; j < placed.size(); ++j) {
        const auto [x, y, tolerance, angle] = placed[j];
        // Nothing of `a` lies so far above or below, nor so far left or right.
        if (y + tolerance < lowestY || y - tolerance > highestY || x + tolerance < leftmost ||
            x - tolerance > rightmost) {
            continue;
        }
        for (const Minutia* i = aFirst + firstInColumn(a, x - tolerance); i != aEnd && i->x <= x + tolerance;
             ++i) {
            const float ex = i->x - x, ey = i->y - y;
            if (ex < -tolerance || std::fabs(ey) > tolerance || ex * ex + ey * ey > tolerance * tolerance) {
                continue;
            }
            const auto index = std::size_t(i - aFirst);
            const int turned = AngleSteps::gap(aAngles[index], angle);
            if (turned <= pairAngleSteps) {
                const float gap = std::sqrt(ex * ex + ey * ey);
                candidates.push_back(
                    {gap, int(index), int(j), closeness(gap, tolerance, turned, *i, b.minutiae[j])});
            }
        }
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& l, const Candidate& r) { return l.distance < r.distance; });
    std::uint64_t takenA[4] = {}, takenB[4] = {};
    alignment.paired = 0;
    alignment.closeness = 0;
    for (const Candidate& candidate : candidates) {
        const auto ia = unsigned(candidate.a), ib = unsigned(candidate.b);
        if (!((takenA[ia / 64] >> (ia % 64)) & 1u) && !((takenB[ib / 64] >> (ib % 64)) & 1u)) {
            takenA[ia / 64] |= std::uint64_t(1) << (ia % 64);
            takenB[ib / 64] |= std::uint64_t(1) << (ib % 64);
            ++alignment.paired;
            alignment.closeness += candidate.closeness;
            if (pairs) {
                pairs->push_back(candidate);
            }
        }
    }
}

void pairUp(const MinutiaeMatcher::Prepared& a, const MinutiaeMatcher::Prepared& b, Alignment& alignment,
            Scratch& scratch, std::vector<Candidate>* pairs)
{
    place(b, alignment, scratch.placed);
    pairPlaced(a, b, scratch.placed, alignment, scratch.candidates, pairs);
}

// Skin stretches unevenly: after the best rigid alignment, the partners of one region lie off their
// places one way and those of another region another way. Each placed minutia moves by the misfit of
// the pairs around it, its own left out so that a chance pair does not pull itself into place, and
// with a share of no misfit at all, so that one or two pairs nearby move it only part of the way.
void followStretch(const MinutiaeMatcher::Prepared& a, const std::vector<Candidate>& pairs,
                   std::vector<Placed>& placed, std::vector<std::array<float, 2>>& shifts)
{
    constexpr float twoReachSquared = 2 * stretchReach * stretchReach;
    shifts.assign(placed.size(), {0, 0});
    for (std::size_t j = 0; j < placed.size(); ++j) {
        float weights = stretchDoubt, shiftX = 0, shiftY = 0;
        for (const Candidate& pair : pairs) {
            const Placed& other = placed[std::size_t(pair.b)];
            const float dx = other.x - placed[j].x, dy = other.y - placed[j].y;
            if (pair.b != int(j)) {
                const float weight = std::exp(-(dx * dx + dy * dy) / twoReachSquared);
                const Minutia& partner = a.minutiae[std::size_t(pair.a)];
                weights += weight;
                shiftX += weight * (partner.x - other.x);
                shiftY += weight * (partner.y - other.y);
            }
        }
        shifts[j] = {shiftX / weights, shiftY / weights};
    }
    for (std::size_t j = 0; j < placed.size(); ++j) {
        placed[j].x += shifts[j][0];
        placed[j].y += shifts[j][1];
    }
}

// The closeness of the alignment's pairs, or of those found once the minutiae follow the skin's
// stretch, whichever is more. `pairs` are the alignment's own, and are replaced by those found last.
float stretchedCloseness(const MinutiaeMatcher::Prepared& a, const MinutiaeMatcher::Prepared& b,
                         Alignment alignment, std::vector<Candidate>& pairs, Scratch& scratch)
{
    place(b, alignment, scratch.placed);
    float closest = alignment.closeness;
    for (int pass = 0; pass < stretchPasses && alignment.paired >= minimumRefined; ++pass) {
        followStretch(a, pairs, scratch.placed, scratch.shifts);
        pairs.clear();
        pairPlaced(a, b, scratch.placed, alignment, scratch.candidates, &pairs);
        closest = std::max(closest, alignment.closeness);
    }
    return closest;
}

// How many of the minutiae of `b` nearest the alignment's root find a partner in `a`, counted up to
// aroundNeeded.
int pairedAround(const MinutiaeMatcher::Prepared& a, const MinutiaeMatcher::Prepared& b,
                 const Alignment& alignment, int rootB, std::vector<std::pair<float, int>>& around)
{
    const Minutia& root = b.minutiae[std::size_t(rootB)];
    around.clear();
    for (std::size_t j = 0; j < b.minutiae.size(); ++j) {
        const float dx = b.minutiae[j].x - root.x, dy = b.minutiae[j].y - root.y;
        if (int(j) != rootB) {
            around.emplace_back(dx * dx + dy * dy, int(j));
        }
    }
    const auto nearest = std::min(around.size(), std::size_t(aroundCount));
    std::nth_element(around.begin(), around.begin() + std::ptrdiff_t(nearest) - 1, around.end());
    const Minutia* const aFirst = a.minutiae.data();
    const Minutia* const aEnd = aFirst + a.minutiae.size();
    int found = 0;
    for (std::size_t k = 0; k < nearest && found < aroundNeeded; ++k) {
        const auto j = std::size_t(around[k].second);
        const Minutia& m = b.minutiae[j];
        const auto [x, y] = alignment.laid(m.x, m.y);
        const float tolerance = toleranceAt(std::sqrt(around[k].first));
        const int angle = (b.angles[j] + alignment.turn) & 255;
        for (const Minutia* i = aFirst + firstInColumn(a, x - tolerance); i != aEnd && i->x <= x + tolerance;
             ++i) {
            const float ex = i->x - x, ey = i->y - y;
            if (ex * ex + ey * ey <= tolerance * tolerance &&
                AngleSteps::gap(a.angles[std::size_t(i - aFirst)], angle) <= pairAngleSteps) {
                ++found;
                break;
            }
        }
    }
    return found;
}

// How many of the most alike roots, most alike first, the alignment lays onto each other.
int agreeingRoots(const MinutiaeMatcher::Prepared& a, const MinutiaeMatcher::Prepared& b,
                  const std::vector<Root>& roots, const Alignment& alignment)
{
    int agreeing = 0;
    for (std::size_t r = 0; r < std::min(roots.size(), agreementRoots); ++r) {
        const auto ia = std::size_t(roots[r].a), ib = std::size_t(roots[r].b);
        const auto [x, y] = alignment.laid(b.minutiae[ib].x, b.minutiae[ib].y);
        const float dx = x - a.minutiae[ia].x, dy = y - a.minutiae[ia].y;
        const int angle = (b.angles[ib] + alignment.turn) & 255;
        if (dx * dx + dy * dy <= agreementReach * agreementReach &&
            AngleSteps::gap(a.angles[ia], angle) <= pairAngleSteps) {
            ++agreeing;
        }
    }
    return agreeing;
}

// How far the pairs lie from their middle in `a`, root mean square.
float spreadOf(const MinutiaeMatcher::Prepared& a, const std::vector<Candidate>& pairs)
{
    if (pairs.empty()) {
        return 0;
    }
    double sumX = 0, sumY = 0;
    for (const Candidate& pair : pairs) {
        sumX += a.minutiae[std::size_t(pair.a)].x;
        sumY += a.minutiae[std::size_t(pair.a)].y;
    }
    const double n = double(pairs.size()), middleX = sumX / n, middleY = sumY / n;
    double squares = 0;
    for (const Candidate& pair : pairs) {
        const double dx = a.minutiae[std::size_t(pair.a)].x - middleX,
                     dy = a.minutiae[std::size_t(pair.a)].y - middleY;
        squares += dx * dx + dy * dy;
    }
    return float(std::sqrt(squares / n));
}

// Most roots of two different fingers pair almost nothing around them, while a finger's own root
// pairs its surroundings, where the skin stretches least; the roots not worth pairing through in
// full are dropped. Returns the most any root paired around it.
int keepPromising(const MinutiaeMatcher::Prepared& a, const MinutiaeMatcher::Prepared& b, Scratch& scratch)
{
    std::vector<Root>& roots = scratch.roots;
    std::array<int, quickRoots> found{};
    for (std::size_t r = 0; r < roots.size(); ++r) {
        const int turn = (a.angles[std::size_t(roots[r].a)] - b.angles[std::size_t(roots[r].b)]) & 255;
        found[r] =
            pairedAround(a, b, throughRoot(a, b, roots[r].a, roots[r].b, turn), roots[r].b, scratch.around);
    }
    std::size_t kept = 0;
    for (std::size_t r = 0; r < roots.size(); ++r) {
        // Roots pairing more around them, or as many and more alike.
        std::size_t ahead = 0;
        for (std::size_t q = 0; q < roots.size(); ++q) {
            ahead += found[q] > found[r] || (found[q] == found[r] && q < r) ? 1 : 0;
        }
        if (found[r] >= aroundNeeded || ahead < aroundKept) {
            roots[kept++] = roots[r];
        }
    }
    roots.resize(kept);
    return *std::max_element(found.begin(), found.end());
}

// The turn and shift that lay the paired minutiae of `b` best onto their partners (least squares),
// centred on them: a root minutia placed a little off no longer skews the whole alignment.
Alignment fitted(const MinutiaeMatcher::Prepared& a, const MinutiaeMatcher::Prepared& b,
                 const std::vector<Candidate>& pairs)
{
    double ax = 0, ay = 0, bx = 0, by = 0;
    for (const Candidate& pair : pairs) {
        ax += a.minutiae[std::size_t(pair.a)].x;
        ay += a.minutiae[std::size_t(pair.a)].y;
        bx += b.minutiae[std::size_t(pair.b)].x;
        by += b.minutiae[std::size_t(pair.b)].y;
    }
    const double n = double(pairs.size());
    ax /= n;
    ay /= n;
    bx /= n;
    by /= n;
    double dot = 0, cross = 0;
    for (const Candidate& pair : pairs) {
        const double pax = a.minutiae[std::size_t(pair.a)].x - ax,
                     pay = a.minutiae[std::size_t(pair.a)].y - ay;
        const double pbx = b.minutiae[std::size_t(pair.b)].x - bx,
                     pby = b.minutiae[std::size_t(pair.b)].y - by;
        dot += pbx * pax + pby * pay;
        cross += pbx * pay - pby * pax;
    }
    const double length = std::max(1e-9, std::sqrt(dot * dot + cross * cross));
    Alignment alignment;
    alignment.turn = int(std::lround(std::atan2(cross, dot) * double(stepsPerRadian))) & 255;
    alignment.cosine = float(dot / length);
    alignment.sine = float(cross / length);
    alignment.shiftX = float(ax - (double(alignment.cosine) * bx - double(alignment.sine) * by));
    alignment.shiftY = float(ay - (double(alignment.sine) * bx + double(alignment.cosine) * by));
    alignment.centreX = float(bx);
    alignment.centreY = float(by);
    return alignment;
}

// The minutiae of `b` moved onto `a`'s frame by the alignment, into `laid`.
void layDown(const MinutiaeMatcher::Prepared& b, const Alignment& alignment, std::vector<Minutia>& laid)
{
    laid.clear();
    for (const Minutia& m : b.minutiae) {
        Minutia moved = m;
        std::tie(moved.x, moved.y) = alignment.laid(m.x, m.y);
        laid.push_back(moved);
    }
}

// How many minutiae of the indexed `a`, and how many of `laid`, have one of the other set within
// overlapReach, each counted by its quality: doubtful minutiae that find no partner say little
// against the two prints being of one finger.
std::pair<float, float> sharedCounts(const MinutiaeMatcher::Prepared& a, const std::vector<Minutia>& laid)
{
    std::uint64_t sharedA[4] = {};
    float sharedLaid = 0;
    for (const Minutia& m : laid) {
        bool near = false;
        // Sorted by x: past the reach to the right nothing nearer follows.
        for (auto i = std::size_t(firstInColumn(a, m.x - MinutiaeMatcher::overlapReach - 1));
             i < a.minutiae.size() && a.minutiae[i].x - m.x <= MinutiaeMatcher::overlapReach; ++i) {
            const float dx = a.minutiae[i].x - m.x, dy = a.minutiae[i].y - m.y;
            if (dx * dx + dy * dy <= MinutiaeMatcher::overlapReach * MinutiaeMatcher::overlapReach) {
                sharedA[i / 64] |= std::uint64_t(1) << (i % 64);
                near = true;
            }
        }
        sharedLaid += near ? m.quality : 0.0f;
    }
    float sharedInA = 0;
    for (std::size_t i = 0; i < a.minutiae.size(); ++i) {
        sharedInA += (sharedA[i / 64] >> (i % 64)) & 1u ? a.minutiae[i].quality : 0.0f;
    }
    return {sharedInA, sharedLaid};
}

// Where each pixel column starts in minutiae sorted by x; the first column also holds everything
// left of the frame, the last everything right of what a template can hold.
std::vector<std::uint16_t> columnStarts(const std::vector<Minutia>& sorted)
{
    constexpr float lastColumn = 65536;
    const auto columns =
        std::size_t(sorted.empty() ? 1.0f : std::clamp(sorted.back().x, 0.0f, lastColumn) + 2);
    std::vector<std::uint16_t> starts(columns, 0);
    std::size_t at = 0;
    for (std::size_t column = 1; column < columns; ++column) {
        while (at < sorted.size() && sorted[at].x < float(column)) {
            ++at;
        }
        starts[column] = std::uint16_t(at);
    }
    return starts;
}

} // namespace

MinutiaeMatcher::Prepared MinutiaeMatcher::prepare(const std::vector<Minutia>& minutiae)
{
    Prepared prepared;
    if (minutiae.size() <= std::size_t(neighbourCount) || minutiae.size() > 256) {
        return prepared;
    }
    prepared.minutiae = minutiae;
    std::sort(prepared.minutiae.begin(), prepared.minutiae.end(),
              [](const Minutia& l, const Minutia& r) { return l.x < r.x; });
    const std::vector<Minutia>& sorted = prepared.minutiae;
    for (const Minutia& m : sorted) {
        prepared.angles.push_back(AngleSteps::of(m.angle));
    }
    prepared.neighbours = NeighbourIndex::of(sorted, prepared.angles);
    return prepared;
}

void MinutiaeMatcher::index(Prepared& prepared)
{
    prepared.cylinders = CylinderCodes::of(prepared.minutiae);
    prepared.columnStart = columnStarts(prepared.minutiae);
    if (!prepared.minutiae.empty()) {
        const auto [lowest, highest] =
            std::minmax_element(prepared.minutiae.begin(), prepared.minutiae.end(),
                                [](const Minutia& l, const Minutia& r) { return l.y < r.y; });
        prepared.lowestY = lowest->y;
        prepared.highestY = highest->y;
    }
    NeighbourIndex::build(prepared);
}

MinutiaeMatcher::Alignment MinutiaeMatcher::align(const Prepared& a, const Prepared& b, Search search)
{
    Alignment best;
    if (a.minutiae.empty() || b.minutiae.empty()) {
        return best;
    }
    if (a.lookupStart.empty()) {
        Prepared indexed = a;
        index(indexed);
        return align(indexed, b, search);
    }
    Scratch& scratch = scratchSpace();
    const auto plausibleTurn = [&a, &b](std::size_t i, std::size_t j) {
        return AngleSteps::gap(a.angles[i], b.angles[j]) <= maxTurnSteps;
    };
    if (search == Search::Thorough) {
        Roots roots(scratch.roots, thoroughRoots, thoroughLikeness);
        for (std::size_t i = 0; i < a.minutiae.size(); ++i) {
            for (std::size_t j = 0; j < b.minutiae.size(); ++j) {
                if (plausibleTurn(i, j)) {
                    roots.consider(NeighbourIndex::likeness(a.neighbours[i], b.neighbours[j]), int(i),
                                   int(j));
                }
            }
        }
    } else {
        // Votes: pairs whose neighbourhoods share at least two coarse shapes are worth a close look.
        Roots roots(scratch.roots, quickRoots, quickLikeness);
        scratch.votes.assign(a.minutiae.size() * b.minutiae.size(), 0);
        for (std::size_t j = 0; j < b.minutiae.size(); ++j) {
            for (const Neighbour& n : b.neighbours[j]) {
                const auto key = std::size_t(NeighbourIndex::lookupKeyOf(n));
                for (int k = a.lookupStart[key]; k < a.lookupStart[key + 1]; ++k) {
                    const std::size_t i = a.lookupMinutiae[std::size_t(k)];
                    if (++scratch.votes[i * b.minutiae.size() + j] == 2 && plausibleTurn(i, j)) {
                        roots.consider(NeighbourIndex::likeness(a.neighbours[i], b.neighbours[j]), int(i),
                                       int(j));
                    }
                }
            }
        }
    }
    std::vector<Root>& allRoots = scratch.allRoots;
    allRoots.assign(scratch.roots.begin(), scratch.roots.end());
    if (search == Search::Quick && keepPromising(a, b, scratch) < hopelessAround) {
        return best;
    }
    std::vector<Candidate>& pairs = scratch.pairs;
    std::vector<Candidate>& refinedPairs = scratch.refinedPairs;
    std::vector<Candidate>& bestPairs = scratch.bestPairs;
    bestPairs.clear();
    for (const Root& root : scratch.roots) {
        const int turn = (a.angles[std::size_t(root.a)] - b.angles[std::size_t(root.b)]) & 255;
        Alignment alignment = throughRoot(a, b, root.a, root.b, turn);
        pairs.clear();
        pairUp(a, b, alignment, scratch, &pairs);
        if (alignment.paired >= minimumRefined) {
            Alignment refined = fitted(a, b, pairs);
            refinedPairs.clear();
            pairUp(a, b, refined, scratch, &refinedPairs);
            if (better(refined, alignment, search)) {
                alignment = refined;
                pairs.swap(refinedPairs);
            }
        }
        if (better(alignment, best, search)) {
            best = alignment;
            bestPairs.swap(pairs);
        }
    }
    best.agreeingRoots = agreeingRoots(a, b, allRoots, best);
    if (best.paired >= minimumRefined) {
        best.closeness = stretchedCloseness(a, b, best, bestPairs, scratch);
    }
    best.pairSpread = spreadOf(a, bestPairs);
    return best;
}

int MinutiaeMatcher::score(const Prepared& a, const Prepared& b, Search search)
{
    if (a.minutiae.empty() || b.minutiae.empty()) {
        return 0;
    }
    if (a.lookupStart.empty()) {
        Prepared indexed = a;
        index(indexed);
        return score(indexed, b, search);
    }
    const int paired = score(a, b, align(a, b, search));
    if (search == Search::Thorough || paired < secondOpinionFrom) {
        return paired;
    }
    const double alike = b.cylinders.empty()
                             ? CylinderCodes::similarity(a.cylinders, CylinderCodes::of(b.minutiae))
                             : CylinderCodes::similarity(a.cylinders, b.cylinders);
    return paired + int(std::lround(cylinderWeight * alike));
}

int MinutiaeMatcher::score(const Prepared& a, const Prepared& b, const Alignment& alignment)
{
    if (a.minutiae.empty() || b.minutiae.empty() || alignment.paired == 0) {
        return 0;
    }
    if (a.columnStart.empty()) {
        Prepared indexed = a;
        index(indexed);
        return score(indexed, b, alignment);
    }
    // Only minutiae where both prints were taken could have paired: a partial placement is judged on
    // the area it shares with the other, not on everything the other saw.
    std::vector<Minutia>& laid = scratchSpace().laid;
    layDown(b, alignment, laid);
    const auto [sharedA, sharedB] = sharedCounts(a, laid);
    const double paired = alignment.closeness;
    const double agreement = std::pow(
        (alignment.agreeingRoots + agreementDoubt) / (typicalAgreement + agreementDoubt), agreementWeight);
    const double spread = std::sqrt(std::min(double(alignment.pairSpread), fullSpread) / fullSpread);
    return int(
        std::lround(fullScore * agreement * spread * paired * paired /
                    (std::max(double(sharedA), minimumShared) * std::max(double(sharedB), minimumShared))));
}

} // namespace engine
