#include "Enrollment.h"

#include "FingerTemplate.h"
#include "MatchThreshold.h"
#include "MinutiaeMatcher.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace engine {

namespace {

std::uint32_t percent(int value, int full)
{
    return std::uint32_t(std::clamp(100 * value / std::max(1, full), 0, 100));
}

using Alignment = MinutiaeMatcher::Alignment;

// How far, in pixels and angle steps, two ways of laying one sample onto another may differ.
constexpr float chainReach = 24.0f;
constexpr int chainTurn = 16;

struct Agreements
{
    // Scores of every sample against every other, the lower of both ways round.
    std::vector<std::vector<int>> scores;
    // How each later sample was laid onto each earlier one.
    std::vector<std::vector<Alignment>> placements;
};

// Two samples of one finger agree whichever is laid on the other, a chance likeness of two fingers
// seldom does. The search is thorough: a few comparisons can afford every root, and a genuine
// sample that no quick root lines up would otherwise make the finger fail to enroll.
Agreements agreements(const std::vector<std::vector<Minutia>>& samples)
{
    std::vector<MinutiaeMatcher::Prepared> prepared;
    for (const std::vector<Minutia>& minutiae : samples) {
        prepared.push_back(MinutiaeMatcher::prepare(minutiae));
        MinutiaeMatcher::index(prepared.back());
    }
    const std::size_t n = samples.size();
    Agreements result{std::vector<std::vector<int>>(n, std::vector<int>(n, 0)),
                      std::vector<std::vector<Alignment>>(n, std::vector<Alignment>(n))};
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            result.placements[i][j] =
                MinutiaeMatcher::align(prepared[i], prepared[j], MinutiaeMatcher::Search::Thorough);
            result.scores[i][j] = result.scores[j][i] =
                std::min(MinutiaeMatcher::score(prepared[i], prepared[j], result.placements[i][j]),
                         MinutiaeMatcher::score(prepared[j], prepared[i], MinutiaeMatcher::Search::Thorough));
        }
    }
    return result;
}

// Three samples of one finger lie where their placements say: laying the last onto the middle one
// and that onto the first puts it where laying it onto the first directly does. Chance likenesses
// of another finger place it anywhere.
bool chained(const Agreements& agreed, std::size_t first, std::size_t middle, std::size_t last)
{
    const Alignment& direct = agreed.placements[first][last];
    const Alignment& toMiddle = agreed.placements[middle][last];
    const Alignment& toFirst = agreed.placements[first][middle];
    const auto once = direct.laid(direct.centreX, direct.centreY);
    const auto [middleX, middleY] = toMiddle.laid(direct.centreX, direct.centreY);
    const auto twice = toFirst.laid(middleX, middleY);
    const int turnGap = (toFirst.turn + toMiddle.turn - direct.turn) & 255;
    return std::hypot(once.first - twice.first, once.second - twice.second) <= chainReach &&
           std::min(turnGap, 256 - turnGap) <= chainTurn;
}

// The sample agrees with every other one, and all of them lie where their placements say.
bool agreesWithAll(const Agreements& agreed, std::size_t sample, int needed)
{
    const std::size_t n = agreed.scores.size();
    for (std::size_t j = 0; j < n; ++j) {
        if (j != sample && agreed.scores[sample][j] < needed) {
            return false;
        }
    }
    for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = a + 1; b < n; ++b) {
            for (std::size_t c = b + 1; c < n; ++c) {
                if ((a == sample || b == sample || c == sample) && !chained(agreed, a, b, c)) {
                    return false;
                }
            }
        }
    }
    return true;
}

} // namespace

std::optional<std::size_t> Enrollment::onlyOutlier(const std::vector<std::vector<Minutia>>& samples,
                                                   std::size_t disagreeing)
{
    if (samples.size() < 3) {
        return std::nullopt;
    }
    std::vector<std::vector<Minutia>> others = samples;
    others.erase(others.begin() + std::ptrdiff_t(disagreeing));
    return build(others).consistent ? std::optional<std::size_t>(disagreeing) : std::nullopt;
}

Enrollment::Result Enrollment::build(const std::vector<std::vector<Minutia>>& samples)
{
    Result result;
    if (samples.empty() ||
        std::any_of(samples.begin(), samples.end(), [](const auto& minutiae) { return minutiae.empty(); })) {
        return result;
    }
    const Agreements agreed = agreements(samples);
    const std::vector<std::vector<int>>& scores = agreed.scores;
    const int shared = sharedScore;
    const int single = singleScore;
    // Quality: how far the weakest sample's best agreement clears the default measure's threshold.
    const int strong = 2 * MatchThreshold::forMeasure(207);
    std::vector<int> support(samples.size(), 0);
    result.quality = 100;
    for (std::size_t i = 0; i < samples.size() && samples.size() > 1; ++i) {
        const int best = *std::max_element(scores[i].begin(), scores[i].end());
        if (best < single && !agreesWithAll(agreed, i, shared)) {
            result.retake = onlyOutlier(samples, i);
            return result;
        }
        support[i] = std::accumulate(scores[i].begin(), scores[i].end(), 0);
        result.quality = std::min(result.quality, percent(best, strong));
    }
    // When more samples were taken than a template keeps, keep those that agree best with the rest.
    std::vector<std::size_t> order(samples.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&support](std::size_t l, std::size_t r) { return support[l] > support[r]; });
    order.resize(std::min(order.size(), FingerTemplate::maxSamples));
    std::sort(order.begin(), order.end());
    std::vector<std::vector<Minutia>> kept;
    for (const std::size_t i : order) {
        kept.push_back(samples[i]);
    }
    result.consistent = true;
    result.bytes = FingerTemplate::toBytes(kept);
    return result;
}

} // namespace engine
