/*
 * Turns a prepared minutiae set into template bytes and back, and merges several samples of one
 * finger into one set. toBytes writes the header and then one fixed-size record per minutia,
 * taking the angle byte from prepared.angles and the neighbour records as they stand. fromBytes
 * checks the magic, the count and the exact length, then rebuilds minutiae, angles and neighbours
 * in the same order, rejecting records out of x order. consolidate lays every later sample onto
 * the first with MinutiaeMatcher and ranks the merged minutiae by how many samples showed them.
 */
#include "FingerTemplate.h"

#include <algorithm>
#include <cmath>

namespace ftrsim {

namespace {

constexpr std::uint8_t magic[4] = {'F', 'T', 'S', '2'};
constexpr float pi = 3.14159265358979f;
constexpr std::size_t headerBytes = 5;
// Four bytes of position, one of angle and one of type, then three per neighbour, so a template of
// n minutiae is exactly 5 + n * minutiaBytes bytes.
constexpr std::size_t minutiaBytes = 6 + 3 * MinutiaeMatcher::neighbourCount;
constexpr float sameMinutiaDistance = 9.0f;
// Two minutiae count as one when they lie within 9 pixels of each other and within 0.35 radians of
// direction, compared modulo pi.
constexpr float sameMinutiaAngle = 0.35f;

void put16(std::vector<std::uint8_t>& out, float value)
{
    // Rounded and clamped to 16 bits, so a negative coordinate is written as 0; for example, 12.6
    // becomes 13, stored as bytes 13 and 0.
    const auto v = std::uint16_t(std::clamp(int(std::lround(value)), 0, 65535));
    out.push_back(std::uint8_t(v & 0xFF));
    out.push_back(std::uint8_t(v >> 8));
}

float angleGap(float a, float b)
{
    // Example: 0.1 and 3.1 give d = 3.0 and a gap of pi - 3.0, about 0.14, so nearly opposite
    // directions count as close.
    const float d = std::fmod(std::fabs(a - b), pi);
    return std::min(d, pi - d);
}

} // namespace

std::vector<std::uint8_t> FingerTemplate::toBytes(const MinutiaeMatcher::Prepared& prepared)
{
    // At most maxMinutiae are written, so the count fits its single byte.
    const std::size_t count = std::min(prepared.minutiae.size(), maxMinutiae);
    std::vector<std::uint8_t> out(std::begin(magic), std::end(magic));
    out.push_back(std::uint8_t(count));
    for (std::size_t i = 0; i < count; ++i) {
        const Minutia& m = prepared.minutiae[i];
        put16(out, m.x);
        put16(out, m.y);
        // The angle byte comes from prepared.angles, not from m.angle; fromBytes turns it back at
        // pi / 256 per step.
        out.push_back(std::uint8_t(prepared.angles[i]));
        out.push_back(std::uint8_t(m.type));
        for (const MinutiaeMatcher::Neighbour& n : prepared.neighbours[i]) {
            // Distances above 255 pixels are stored as 255.
            out.push_back(std::uint8_t(std::min(255L, std::lround(n.distance))));
            out.push_back(std::uint8_t(n.direction));
            out.push_back(std::uint8_t(n.turn));
        }
    }
    return out;
}

bool FingerTemplate::fromBytes(const std::uint8_t* data, std::size_t size,
                               MinutiaeMatcher::Prepared* prepared)
{
    // A null pointer, fewer bytes than the header, or a wrong magic is rejected before the count
    // is read.
    if (!data || size < headerBytes || !std::equal(std::begin(magic), std::end(magic), data)) {
        return false;
    }
    const std::size_t count = data[4];
    // A template needs more minutiae than each minutia has neighbours, and its length must match
    // the count exactly, so one byte too many or too few fails.
    if (count <= std::size_t(MinutiaeMatcher::neighbourCount) || count > maxMinutiae ||
        size != headerBytes + count * minutiaBytes) {
        return false;
    }
    // The result is built separately, so *prepared changes only once every record has passed.
    MinutiaeMatcher::Prepared result;
    const std::uint8_t* at = data + headerBytes;
    for (std::size_t i = 0; i < count; ++i, at += minutiaBytes) {
        Minutia m;
        m.x = float(at[0] | (at[1] << 8));
        m.y = float(at[2] | (at[3] << 8));
        m.angle = float(at[4]) * pi / 256.0f;
        // Any type byte other than a bifurcation reads as an ending.
        m.type = at[5] == Minutia::Bifurcation ? Minutia::Bifurcation : Minutia::Ending;
        // A record whose x is smaller than the one before it rejects the whole template.
        if (!result.minutiae.empty() && m.x < result.minutiae.back().x) {
            return false;
        }
        result.minutiae.push_back(m);
        result.angles.push_back(at[4]);
        std::array<MinutiaeMatcher::Neighbour, MinutiaeMatcher::neighbourCount> neighbours{};
        for (int k = 0; k < MinutiaeMatcher::neighbourCount; ++k) {
            neighbours[std::size_t(k)] = {float(at[6 + 3 * k]), at[7 + 3 * k], at[8 + 3 * k]};
        }
        result.neighbours.push_back(neighbours);
    }
    *prepared = std::move(result);
    return true;
}

std::vector<Minutia> FingerTemplate::consolidate(const std::vector<std::vector<Minutia>>& samples)
{
    // No samples give an empty set.
    if (samples.empty()) {
        return {};
    }
    struct Seen
    {
        Minutia minutia;
        int times;
    };
    std::vector<Seen> merged;
    for (const Minutia& m : samples.front()) {
        merged.push_back({m, 1});
    }
    const MinutiaeMatcher::Prepared first = MinutiaeMatcher::prepare(samples.front());
    for (std::size_t s = 1; s < samples.size(); ++s) {
        const MinutiaeMatcher::Prepared other = MinutiaeMatcher::prepare(samples[s]);
        const MinutiaeMatcher::Alignment alignment = MinutiaeMatcher::align(first, other);
        // A sample that pairs no minutia with the first adds nothing, not even new minutiae.
        if (alignment.paired == 0) {
            continue;
        }
        for (const Minutia& m : MinutiaeMatcher::moved(first, other, alignment)) {
            // The first merged entry within tolerance takes the count, so several moved minutiae
            // may raise the same entry.
            auto same = std::find_if(merged.begin(), merged.end(), [&m](const Seen& seen) {
                return std::hypot(seen.minutia.x - m.x, seen.minutia.y - m.y) < sameMinutiaDistance &&
                       angleGap(seen.minutia.angle, m.angle) < sameMinutiaAngle;
            });
            if (same != merged.end()) {
                ++same->times;
            } else if (m.x >= 0 && m.y >= 0) {
                merged.push_back({m, 1});
            }
        }
    }
    // The sort is stable, so among equal counts the first sample's order stays ahead of later
    // additions; a minutia seen in three samples comes before one seen once.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const Seen& l, const Seen& r) { return l.times > r.times; });
    std::vector<Minutia> result;
    // Only the first maxMinutiae of the ranking are kept.
    for (std::size_t i = 0; i < merged.size() && i < maxMinutiae; ++i) {
        result.push_back(merged[i].minutia);
    }
    return result;
}

} // namespace ftrsim
