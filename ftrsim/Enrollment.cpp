#include "Enrollment.h"

#include "FingerTemplate.h"
#include "MatchThreshold.h"
#include "MinutiaeMatcher.h"

#include <algorithm>
#include <numeric>

namespace ftrsim {

namespace {

std::uint32_t percent(int value, int full)
{
    return std::uint32_t(std::clamp(100 * value / std::max(1, full), 0, 100));
}

// Scores of every sample against every other, the lower of both ways round: two samples of one
// finger agree whichever is laid on the other, a chance likeness of two fingers seldom does. The
// search is thorough: a few comparisons can afford every root, and a genuine sample that no quick
// root lines up would otherwise make the finger fail to enroll.
std::vector<std::vector<int>> agreements(const std::vector<std::vector<Minutia>>& samples)
{
    std::vector<MinutiaeMatcher::Prepared> prepared;
    for (const std::vector<Minutia>& minutiae : samples) {
        prepared.push_back(MinutiaeMatcher::prepare(minutiae));
        MinutiaeMatcher::index(prepared.back());
    }
    std::vector<std::vector<int>> scores(samples.size(), std::vector<int>(samples.size(), 0));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        for (std::size_t j = i + 1; j < samples.size(); ++j) {
            scores[i][j] = scores[j][i] =
                std::min(MinutiaeMatcher::score(prepared[i], prepared[j], MinutiaeMatcher::Search::Thorough),
                         MinutiaeMatcher::score(prepared[j], prepared[i], MinutiaeMatcher::Search::Thorough));
        }
    }
    return scores;
}

} // namespace

Enrollment::Result Enrollment::build(const std::vector<std::vector<Minutia>>& samples)
{
    Result result;
    if (samples.empty() ||
        std::any_of(samples.begin(), samples.end(), [](const auto& minutiae) { return minutiae.empty(); })) {
        return result;
    }
    const std::vector<std::vector<int>> scores = agreements(samples);
    const int needed = MatchThreshold::forMeasure(consistencyMeasure);
    // Quality: how far the weakest sample's best agreement clears the default measure's threshold.
    const int strong = 2 * MatchThreshold::forMeasure(207);
    std::vector<int> support(samples.size(), 0);
    result.quality = 100;
    for (std::size_t i = 0; i < samples.size() && samples.size() > 1; ++i) {
        const int best = *std::max_element(scores[i].begin(), scores[i].end());
        if (best < needed) {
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

} // namespace ftrsim
