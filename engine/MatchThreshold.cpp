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
// beyond it the scores rise along the last slope.
struct Point
{
    double decades; // -log10 of the false match rate
    double score;
};
constexpr Point measured[] = {{1, 19}, {2, 39}, {3, 98}, {4, 123}, {5, 160}};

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
    // Between two measured points, and beyond the last along the last slope.
    const Point* upper = std::find_if(std::begin(measured), std::end(measured),
                                      [decades](const Point& p) { return p.decades >= decades; });
    if (upper == std::end(measured)) {
        upper = std::end(measured) - 1;
    }
    const Point& lower = *(upper - 1);
    const double slope = (upper->score - lower.score) / (upper->decades - lower.decades);
    return int(std::ceil(lower.score + (decades - lower.decades) * slope - 1e-9));
}

} // namespace engine
