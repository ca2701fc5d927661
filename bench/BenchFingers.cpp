/*
 * Builds and caches synthetic fingerprint data for benchmarks. For each finger 1..count an
 * enrolled template is made from three impressions, and each sampled finger also gets a
 * one-impression template from a fourth. Two threads build interleaved fingers; the result is
 * saved as length-prefixed blocks led by the key, and load refuses a wrong key, short data or
 * trailing bytes. The constructor then parses the sample bytes back and indexes them.
 */
#include "BenchFingers.h"

#include "FingerTemplate.h"
#include "MinutiaeExtractor.h"
#include "SyntheticFinger.h"
#include "store/AtomicFile.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

constexpr int enrolledImpressions = 3;
constexpr std::size_t builders = 2;

// Four-byte little-endian length, then the bytes: a 300-byte block starts 2C 01 00 00.
void putBlock(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& block)
{
    const std::uint32_t size = std::uint32_t(block.size());
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(std::uint8_t(size >> shift));
    }
    out.insert(out.end(), block.begin(), block.end());
}

bool takeBlock(const std::vector<std::uint8_t>& in, std::size_t& at, std::vector<std::uint8_t>& block)
{
    // Fewer than four bytes left means no length can be read.
    if (in.size() - at < 4) {
        return false;
    }
    std::uint32_t size = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        size |= std::uint32_t(in[at++]) << shift;
    }
    // A length running past the end marks a truncated file.
    if (in.size() - at < size) {
        return false;
    }
    block.assign(in.begin() + std::ptrdiff_t(at), in.begin() + std::ptrdiff_t(at + size));
    at += size;
    return true;
}

} // namespace

// Sized count + 1 so a finger's number is its index; slot 0 stays empty.
BenchFingers::BenchFingers(int count, const std::vector<int>& sampled, const std::string& cache,
                           const std::string& key)
    : m_enrolled(std::size_t(count) + 1), m_sampleBytes(m_enrolled.size()), m_samples(m_enrolled.size())
{
    m_readFromCache = load(cache, key);
    if (!m_readFromCache) {
        build(sampled);
        save(cache, key);
    }
    // As the library makes a sample the base: read from its bytes and indexed.
    for (std::size_t finger = 1; finger < m_sampleBytes.size(); ++finger) {
        engine::FingerTemplate parsed;
        const std::vector<std::uint8_t>& bytes = m_sampleBytes[finger];
        // A finger that is not sampled has no bytes and keeps a default Prepared.
        if (!bytes.empty() && engine::FingerTemplate::fromBytes(bytes.data(), bytes.size(), &parsed)) {
            m_samples[finger] = parsed.samples().front();
            engine::MinutiaeMatcher::index(m_samples[finger]);
        }
    }
}

const std::vector<std::uint8_t>& BenchFingers::enrolled(int finger) const
{
    return m_enrolled[std::size_t(finger)];
}

const engine::MinutiaeMatcher::Prepared& BenchFingers::sample(int finger) const
{
    return m_samples[std::size_t(finger)];
}

void BenchFingers::build(const std::vector<int>& sampled)
{
    std::vector<bool> isSampled(m_enrolled.size(), false);
    for (const int finger : sampled) {
        isSampled[std::size_t(finger)] = true;
    }
    std::vector<std::thread> threads;
    for (std::size_t builder = 0; builder < builders; ++builder) {
        // Builder 0 takes fingers 1, 3, 5… and builder 1 takes 2, 4, 6…; isSampled is only read,
        // and is shared by reference.
        threads.emplace_back([&, builder] { buildEvery(1 + builder, builders, isSampled); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

// Each thread writes only its own fingers' slots.
void BenchFingers::buildEvery(std::size_t first, std::size_t step, const std::vector<bool>& isSampled)
{
    for (std::size_t finger = first; finger < m_enrolled.size(); finger += step) {
        const ftrsim::SyntheticFinger synthetic{std::uint32_t(finger)};
        std::vector<std::vector<engine::Minutia>> samples;
        for (std::uint32_t n = 1; n <= enrolledImpressions; ++n) {
            samples.push_back(engine::MinutiaeExtractor::extract(synthetic.impression(n)));
        }
        m_enrolled[finger] = engine::FingerTemplate::toBytes(samples);
        if (isSampled[finger]) {
            m_sampleBytes[finger] = engine::FingerTemplate::toBytes(
                {engine::MinutiaeExtractor::extract(synthetic.impression(enrolledImpressions + 1))});
        }
    }
}

bool BenchFingers::load(const std::string& cache, const std::string& key)
{
    if (key.empty()) {
        return false;
    }
    std::ifstream file(cache, std::ios::binary);
    const std::vector<std::uint8_t> in{std::istreambuf_iterator<char>(file),
                                       std::istreambuf_iterator<char>()};
    std::size_t at = 0;
    std::vector<std::uint8_t> written;
    // The cache counts only if its first block equals the key's bytes.
    if (!takeBlock(in, at, written) || written != std::vector<std::uint8_t>(key.begin(), key.end())) {
        return false;
    }
    std::vector<std::vector<std::uint8_t>> enrolled(m_enrolled.size()), sampleBytes(m_enrolled.size());
    for (std::size_t finger = 1; finger < m_enrolled.size(); ++finger) {
        if (!takeBlock(in, at, enrolled[finger]) || !takeBlock(in, at, sampleBytes[finger])) {
            return false;
        }
    }
    // Leftover bytes reject the cache, as when it was written for more fingers than count.
    if (at != in.size()) {
        return false;
    }
    // Members are replaced only after the whole file parsed, so a failed load leaves them as the
    // constructor sized them for build.
    m_enrolled = std::move(enrolled);
    m_sampleBytes = std::move(sampleBytes);
    return true;
}

// A cache that cannot be written only costs the next run the time to build it again.
void BenchFingers::save(const std::string& cache, const std::string& key) const
{
    std::vector<std::uint8_t> out;
    putBlock(out, std::vector<std::uint8_t>(key.begin(), key.end()));
    for (std::size_t finger = 1; finger < m_enrolled.size(); ++finger) {
        putBlock(out, m_enrolled[finger]);
        putBlock(out, m_sampleBytes[finger]);
    }
    AtomicFile file(cache);
    std::string error;
    if (!file.create(error) || !file.write(out.data(), out.size(), error) || !file.commit(error)) {
        // The error is only reported on stderr.
        std::fprintf(stderr, "%s: %s\n", cache.c_str(), error.c_str());
    }
}
