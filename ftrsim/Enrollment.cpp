#include "Enrollment.h"

#include "FingerTemplate.h"
#include "MatchThreshold.h"
#include "MinutiaeMatcher.h"

#include <algorithm>

namespace ftrsim {

namespace {

// A sample with this many minutiae or more is as good as one can be.
constexpr int fullMinutiae = 40;

std::uint32_t percent(int value, int full)
{
    return std::uint32_t(std::clamp(100 * value / std::max(1, full), 0, 100));
}

} // namespace

Enrollment::Result Enrollment::build(const std::vector<std::vector<Minutia>>& samples)
{
    Result result;
    if (samples.empty() || samples.front().empty()) {
        return result;
    }
    MinutiaeMatcher::Prepared first = MinutiaeMatcher::prepare(samples.front());
    MinutiaeMatcher::index(first);
    const int needed = MatchThreshold::forMeasure(consistencyMeasure);
    // Quality: how far the weakest agreement clears the default measure's threshold.
    const int strong = 2 * MatchThreshold::forMeasure(207);
    result.quality = percent(int(samples.front().size()), fullMinutiae);
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const int score = MinutiaeMatcher::score(first, MinutiaeMatcher::prepare(samples[i]));
        if (score < needed) {
            return result;
        }
        result.quality = std::min(result.quality, percent(score, strong));
    }
    result.consistent = true;
    result.bytes = FingerTemplate::toBytes(MinutiaeMatcher::prepare(FingerTemplate::consolidate(samples)));
    return result;
}

} // namespace ftrsim
