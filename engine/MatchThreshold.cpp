#include "MatchThreshold.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace engine {

namespace {

// Impostor scores at which the share of comparisons scoring as high or higher falls to each rate,
// measured on the impostor pairs of real fingers: every impression against every impression of every
// other finger of the seven shared FVC sets, within and across sets (153,920 comparisons; the same
// finger taken on two sensors is no impostor). The last point rests on one or two comparisons;
// beyond it the scores rise as they did over the last measured decade.
struct Point
{
    double decades; // -log10 of the false match rate
    double score;
};
constexpr Point measured[] = {{1, 17},    {1.5, 28}, {2, 38},    {2.5, 83}, {3, 97},
                              {3.5, 113}, {4, 123},  {4.5, 139}, {5, 160}};
constexpr const Point& last = measured[std::size(measured) - 1];
constexpr double risePerDecadeBeyond = last.score - measured[std::size(measured) - 3].score;

} // namespace

double MatchThreshold::falseMatchRate(long measure)
{
    return std::pow(10.0, -4.0 * double(std::clamp(measure, 1L, 1000L)) / 207.0);
}

int MatchThreshold::forMeasure(long measure, std::size_t comparisons)
{
    const double decades =
        -std::log10(falseMatchRate(measure)) + std::log10(double(std::max<std::size_t>(comparisons, 1)));
    if (decades <= measured[0].decades) {
        return int(measured[0].score);
    }
    if (decades >= last.decades) {
        return int(std::ceil(last.score + (decades - last.decades) * risePerDecadeBeyond - 1e-9));
    }
    // Between two measured points.
    const Point* upper = std::find_if(std::begin(measured), std::end(measured),
                                      [decades](const Point& p) { return p.decades >= decades; });
    const Point& lower = *(upper - 1);
    const double slope = (upper->score - lower.score) / (upper->decades - lower.decades);
    return int(std::ceil(lower.score + (decades - lower.decades) * slope - 1e-9));
}

} // namespace engine
