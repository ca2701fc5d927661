/*
 * Turns samples of minutiae into the template's bytes and back, and scores a probe against the
 * parsed samples. toBytes caps the samples and minutiae, has the matcher prepare each sample, and
 * putSample writes it with its neighbours. fromBytes checks the header and sample count, reads
 * each sample with takeSample, which checks lengths and order before using any minutia byte, and
 * accepts the bytes only when nothing is left over. A parsed template then gives score, its best
 * sample's, and threshold, which counts each sample and listed template as one more chance.
 */
#include "FingerTemplate.h"

#include "MatchThreshold.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr std::uint8_t magic[4] = {'F', 'T', 'S', '3'};
constexpr float pi = 3.14159265358979f;
constexpr std::size_t headerBytes = 5;
// Per minutia: two bytes each of x and y, one of direction, one of type and quality, then three
// per neighbour.
constexpr std::size_t minutiaBytes = 6 + 3 * MinutiaeMatcher::neighbourCount;
// The type byte keeps the type in its low two bits and the minutia's quality above them, in 63 steps;
// no steps at all (templates written before qualities were kept) reads as full quality.
constexpr int typeBits = 2;
constexpr int qualitySteps = 63;

std::uint8_t typeByteOf(const Minutia& m)
{
    // At least one step, so a written byte never reads back as the no-steps full-quality case:
    // quality 0.5 gives lround(31.5) = 32 steps, and an ending (1) makes 32 << 2 | 1 = 129, read
    // back as 32 / 63, about 0.51.
    const int steps = std::clamp(int(std::lround(m.quality * qualitySteps)), 1, qualitySteps);
    return std::uint8_t(steps << typeBits | m.type);
}

void readTypeByte(std::uint8_t byte, Minutia& m)
{
    // Any low bits other than a bifurcation's read as an ending.
    m.type = (byte & ((1 << typeBits) - 1)) == Minutia::Bifurcation ? Minutia::Bifurcation : Minutia::Ending;
    const int steps = byte >> typeBits;
    m.quality = steps == 0 ? 1.0f : float(steps) / qualitySteps;
}

void put16(std::vector<std::uint8_t>& out, float value)
{
    // Rounded and clamped into 0 to 65535, then written low byte first.
    const auto v = std::uint16_t(std::clamp(int(std::lround(value)), 0, 65535));
    out.push_back(std::uint8_t(v & 0xFF));
    out.push_back(std::uint8_t(v >> 8));
}

void putSample(std::vector<std::uint8_t>& out, const MinutiaeMatcher::Prepared& prepared)
{
    out.push_back(std::uint8_t(prepared.minutiae.size()));
    for (std::size_t i = 0; i < prepared.minutiae.size(); ++i) {
        const Minutia& m = prepared.minutiae[i];
        put16(out, m.x);
        put16(out, m.y);
        out.push_back(std::uint8_t(prepared.angles[i]));
        out.push_back(typeByteOf(m));
        for (const MinutiaeMatcher::Neighbour& n : prepared.neighbours[i]) {
            // Distances beyond 255 pixels are kept as 255.
            out.push_back(std::uint8_t(std::min(255L, std::lround(n.distance))));
            out.push_back(std::uint8_t(n.direction));
            out.push_back(std::uint8_t(n.turn));
        }
    }
}

// One sample from `at`, which has `left` bytes; advances `at`, or returns false.
bool takeSample(const std::uint8_t*& at, std::size_t& left, MinutiaeMatcher::Prepared* prepared)
{
    if (left < 1) {
        return false;
    }
    const std::size_t count = *at++;
    --left;
    // The sample must hold more minutiae than a neighbourhood and fit whole in the bytes left,
    // checked before any minutia byte is read.
    if (count <= std::size_t(MinutiaeMatcher::neighbourCount) || count > FingerTemplate::maxSampleMinutiae ||
        left < count * minutiaBytes) {
        return false;
    }
    MinutiaeMatcher::Prepared result;
    for (std::size_t i = 0; i < count; ++i, at += minutiaBytes) {
        Minutia m;
        m.x = float(at[0] | (at[1] << 8));
        m.y = float(at[2] | (at[3] << 8));
        m.angle = float(at[4]) * 2 * pi / 256.0f;
        readTypeByte(at[5], m);
        // Minutiae must come in order of x; equal x is allowed.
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
    left -= count * minutiaBytes;
    *prepared = std::move(result);
    return true;
}

} // namespace

std::vector<std::uint8_t> FingerTemplate::toBytes(const std::vector<std::vector<Minutia>>& samples)
{
    std::vector<std::uint8_t> out(std::begin(magic), std::end(magic));
    const std::size_t count = std::min(samples.size(), maxSamples);
    out.push_back(std::uint8_t(count));
    for (std::size_t s = 0; s < count; ++s) {
        std::vector<Minutia> kept = samples[s];
        kept.resize(std::min(kept.size(), maxSampleMinutiae));
        putSample(out, MinutiaeMatcher::prepare(kept));
    }
    return out;
}

bool FingerTemplate::fromBytes(const std::uint8_t* data, std::size_t size, FingerTemplate* parsed)
{
    if (!data || size < headerBytes || !std::equal(std::begin(magic), std::end(magic), data)) {
        return false;
    }
    const std::size_t count = data[4];
    if (count < 1 || count > maxSamples) {
        return false;
    }
    FingerTemplate result;
    const std::uint8_t* at = data + headerBytes;
    std::size_t left = size - headerBytes;
    for (std::size_t s = 0; s < count; ++s) {
        MinutiaeMatcher::Prepared sample;
        if (!takeSample(at, left, &sample)) {
            return false;
        }
        result.m_samples.push_back(std::move(sample));
    }
    // Bytes left after the last sample make the template malformed.
    if (left != 0) {
        return false;
    }
    *parsed = std::move(result);
    return true;
}

int FingerTemplate::threshold(long measure, std::size_t listed) const
{
    // Three samples compared with a list of two templates count as six comparisons.
    return MatchThreshold::forMeasure(measure, m_samples.size() * std::max<std::size_t>(listed, 1));
}

int FingerTemplate::score(const MinutiaeMatcher::Prepared& probe) const
{
    int best = 0;
    for (const MinutiaeMatcher::Prepared& sample : m_samples) {
        best = std::max(best, MinutiaeMatcher::score(probe, sample));
    }
    return best;
}

} // namespace engine
