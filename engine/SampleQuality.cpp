/*
 * Decides whether a set of minutiae can make a template. Only minutiae at or above reliableQuality
 * count: there must be at least minimumReliable of them, and the convex hull of their positions
 * must cover at least minimumArea square pixels. The hull comes from a monotone chain over the
 * sorted points, and its area from the shoelace sum over its corners.
 */
#include "SampleQuality.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

using Point = std::pair<float, float>;

float cross(const Point& o, const Point& a, const Point& b)
{
    return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
}

// The convex hull's corners in order, by the monotone chain.
std::vector<Point> hull(std::vector<Point> points)
{
    std::sort(points.begin(), points.end());
    // Duplicates go after sorting, so two minutiae at one spot add no zero-length edge. Fewer than
    // three distinct points come back as they are and enclose zero area.
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3) {
        return points;
    }
    std::vector<Point> corners(2 * points.size());
    std::size_t k = 0;
    for (const Point& p : points) {
        // Popping on zero as well as on a clockwise turn drops points lying on an edge. Points all
        // on one line leave only the two ends, of area zero.
        while (k >= 2 && cross(corners[k - 2], corners[k - 1], p) <= 0) {
            --k;
        }
        corners[k++] = p;
    }
    // lower keeps the upper chain from popping corners of the lower one.
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(corners[k - 2], corners[k - 1], points[i]) <= 0) {
            --k;
        }
        corners[k++] = points[i];
    }
    // The chain ends on the first point again, so that repeat is cut.
    corners.resize(k - 1);
    return corners;
}

std::vector<Point> reliablePoints(const std::vector<Minutia>& minutiae)
{
    std::vector<Point> points;
    for (const Minutia& m : minutiae) {
        if (m.quality >= SampleQuality::reliableQuality) {
            points.emplace_back(m.x, m.y);
        }
    }
    return points;
}

// The area of the smallest convex shape holding the points.
float spannedArea(const std::vector<Point>& points)
{
    const std::vector<Point> corners = hull(points);
    float twice = 0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Point& a = corners[i];
        const Point& b = corners[(i + 1) % corners.size()];
        twice += a.first * b.second - b.first * a.second;
    }
    return std::fabs(twice) / 2;
}

} // namespace

bool SampleQuality::enrollable(const std::vector<Minutia>& minutiae)
{
    const std::vector<Point> reliable = reliablePoints(minutiae);
    return int(reliable.size()) >= minimumReliable && spannedArea(reliable) >= minimumArea;
}

} // namespace engine
