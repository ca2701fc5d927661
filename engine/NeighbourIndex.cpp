/*
 * Describes each minutia by its nearest neighbours in terms that survive shifting and turning the
 * finger, indexes those neighbours by coarse shape, and scores how alike two neighbourhoods are.
 * `of` builds the neighbourhoods. `build` sorts them into coarse buckets, then for every lookup
 * key joins the buckets that key reads into the prepared set's lookup. A neighbour from another
 * set, through `lookupKeyOf`, then reads one run of candidate minutiae. `likeness` scores a
 * candidate pair by matching neighbours greedily.
 */
#include "NeighbourIndex.h"

#include "AngleSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace engine {

namespace {

using Neighbourhood = NeighbourIndex::Neighbourhood;

// Two neighbours are alike within about this many pixels and angle steps.
constexpr float distanceTolerance = 8.0f;
// Kept in angle steps, so that gaps between step angles divide by it directly.
constexpr float angleTolerance = 0.35f * AngleSteps::perRadian;
// A neighbour pair gains nothing once its distance spread plus angle gaps, each over its
// tolerance, reach 1.5.
constexpr float likenessCutoff = 1.5f;

constexpr int distanceBins = 16;
constexpr int angleBins = 16;
constexpr float distanceBinWidth = 6.0f;

int distanceBin(float distance)
{
    // Distances of 90 pixels or more all fall in the last bin; 20 pixels falls in bin 3.
    return std::min(distanceBins - 1, int(distance / distanceBinWidth));
}

int bucketOf(int distance, int direction, int turn)
{
    // Masking wraps angle bins around the circle, so -1 becomes 15 and 16 becomes 0; this needs
    // angleBins to be a power of two.
    return (distance * angleBins + (direction & (angleBins - 1))) * angleBins + (turn & (angleBins - 1));
}

int bucketOf(const MinutiaeMatcher::Neighbour& n)
{
    // Maps 0–255 steps onto 16 bins: step 200 gives 200 * 16 / 256 = 12.
    return bucketOf(distanceBin(n.distance), n.direction * angleBins / 256, n.turn * angleBins / 256);
}

// A neighbour is looked up in its own coarse bucket and the nearer neighbouring ones; which those
// are follows from its angles at twice the coarse resolution.
constexpr int lookupAngles = 2 * angleBins;
// 16 * 32 * 32 = 16384 keys.
constexpr int lookupKeys = distanceBins * lookupAngles * lookupAngles;

// The coarse buckets a lookup key reads, in the order the votes are counted.
template <typename Visit> void forEachBucket(int key, Visit visit)
{
    const int d = key / (lookupAngles * lookupAngles);
    const int fineDirection = key / lookupAngles % lookupAngles, fineTurn = key % lookupAngles;
    const int direction = fineDirection / 2, turn = fineTurn / 2;
    // An even fine bin is the lower half of its coarse bin, so the coarse bin below is read as
    // well; an odd one reads the bin above. Fine direction 5 gives coarse 2, read with 3.
    const int directionSide = fineDirection % 2 == 0 ? -1 : 1, turnSide = fineTurn % 2 == 0 ? -1 : 1;
    // Distance bins are clamped, not wrapped, so a key reads 8 buckets at the edge bins and 12
    // elsewhere.
    for (int dd = std::max(0, d - 1); dd <= std::min(distanceBins - 1, d + 1); ++dd) {
        for (const int di : {0, directionSide}) {
            for (const int ti : {0, turnSide}) {
                visit(bucketOf(dd, direction + di, turn + ti));
            }
        }
    }
}

// The minutiae whose neighbours fall in each coarse bucket, a minutia once per neighbour.
struct Buckets
{
    std::vector<std::uint16_t> start;
    std::vector<std::uint8_t> minutiae;
};

Buckets bucketsOf(const std::vector<Neighbourhood>& neighbours)
{
    constexpr int buckets = distanceBins * angleBins * angleBins;
    Buckets result;
    // A counting sort: each bucket's count goes one slot later, and the running sum below turns
    // start[b] into bucket b's first slot.
    result.start.assign(buckets + 1, 0);
    for (const Neighbourhood& neighbourhood : neighbours) {
        for (const MinutiaeMatcher::Neighbour& n : neighbourhood) {
            ++result.start[std::size_t(bucketOf(n)) + 1];
        }
    }
    for (int b = 0; b < buckets; ++b) {
        result.start[std::size_t(b) + 1] += result.start[std::size_t(b)];
    }
    result.minutiae.assign(result.start.back(), 0);
    // Each bucket's next free slot, advanced as minutiae are placed; every minutia lands once per
    // neighbour.
    std::vector<std::uint16_t> fill(result.start.begin(), result.start.end() - 1);
    for (std::size_t i = 0; i < neighbours.size(); ++i) {
        for (const MinutiaeMatcher::Neighbour& n : neighbours[i]) {
            result.minutiae[fill[std::size_t(bucketOf(n))]++] = std::uint8_t(i);
        }
    }
    return result;
}

} // namespace

std::vector<Neighbourhood> NeighbourIndex::of(const std::vector<Minutia>& sorted,
                                              const std::vector<int>& angles)
{
    std::vector<Neighbourhood> result;
    std::vector<std::pair<float, std::size_t>> byDistance;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        byDistance.clear();
        for (std::size_t j = 0; j < sorted.size(); ++j) {
            if (j != i) {
                const float dx = sorted[j].x - sorted[i].x, dy = sorted[j].y - sorted[i].y;
                byDistance.emplace_back(std::sqrt(dx * dx + dy * dy), j);
            }
        }
        // Needs at least neighbourCount + 1 minutiae; equal distances are ordered by minutia
        // index.
        std::partial_sort(byDistance.begin(), byDistance.begin() + MinutiaeMatcher::neighbourCount,
                          byDistance.end());
        Neighbourhood neighbours{};
        for (int k = 0; k < MinutiaeMatcher::neighbourCount; ++k) {
            const std::size_t j = byDistance[std::size_t(k)].second;
            const float line = std::atan2(sorted[j].y - sorted[i].y, sorted[j].x - sorted[i].x);
            // Angles relative to the minutia's own, wrapped to 0–255: a line at step 10 from a
            // minutia at 250 gives (10 - 250) & 255 = 16.
            neighbours[std::size_t(k)] = {byDistance[std::size_t(k)].first,
                                          (AngleSteps::of(line) - angles[i]) & 255,
                                          (angles[j] - angles[i]) & 255};
        }
        result.push_back(neighbours);
    }
    return result;
}

void NeighbourIndex::build(MinutiaeMatcher::Prepared& prepared)
{
    const Buckets buckets = bucketsOf(prepared.neighbours);
    // Each lookup key lists, in order, what its buckets hold: one read per neighbour when comparing.
    prepared.lookupStart.assign(lookupKeys + 1, 0);
    prepared.lookupMinutiae.clear();
    for (int key = 0; key < lookupKeys; ++key) {
        forEachBucket(key, [&](int bucket) {
            prepared.lookupMinutiae.insert(prepared.lookupMinutiae.end(),
                                           buckets.minutiae.begin() + buckets.start[std::size_t(bucket)],
                                           buckets.minutiae.begin() + buckets.start[std::size_t(bucket) + 1]);
        });
        // A key's minutiae lie between lookupStart[key] and lookupStart[key + 1]; a minutia may
        // appear several times under one key.
        prepared.lookupStart[std::size_t(key) + 1] = std::uint16_t(prepared.lookupMinutiae.size());
    }
}

int NeighbourIndex::lookupKeyOf(const MinutiaeMatcher::Neighbour& n)
{
    // The same layout forEachBucket decodes: distance bin, then fine direction, then fine turn.
    return (distanceBin(n.distance) * lookupAngles + n.direction * lookupAngles / 256) * lookupAngles +
           n.turn * lookupAngles / 256;
}

float NeighbourIndex::likeness(const Neighbourhood& a, const Neighbourhood& b)
{
    constexpr int count = MinutiaeMatcher::neighbourCount;
    // `b` laid out by field, so that the costs against all its neighbours are figured at once.
    float distances[count];
    int directions[count], turns[count];
    for (int j = 0; j < count; ++j) {
        distances[j] = b[std::size_t(j)].distance;
        directions[j] = b[std::size_t(j)].direction;
        turns[j] = b[std::size_t(j)].turn;
    }
    float total = 0;
    unsigned used = 0;
    for (const auto& na : a) {
        float gains[count];
        for (int j = 0; j < count; ++j) {
            const float spread = std::fabs(na.distance - distances[j]) / distanceTolerance;
            const int gaps =
                AngleSteps::gap(na.direction, directions[j]) + AngleSteps::gap(na.turn, turns[j]);
            // Neighbours 4 pixels apart in distance with equal angles gain 1.5 - 0.5 = 1.0.
            gains[j] = likenessCutoff - (spread + float(gaps) / angleTolerance);
        }
        float best = 0;
        int bestIndex = -1;
        for (int j = 0; j < count; ++j) {
            // Greedy: each neighbour of `a`, in order, takes the unused neighbour of `b` with the
            // largest positive gain, so no neighbour of `b` counts twice.
            if (!((used >> j) & 1u) && gains[j] > best) {
                best = gains[j];
                bestIndex = j;
            }
        }
        if (bestIndex >= 0) {
            used |= 1u << bestIndex;
            // Each pair adds at most 1, so the total stays between 0 and neighbourCount.
            total += best / likenessCutoff;
        }
    }
    return total;
}

} // namespace engine
