#pragma once

#include "MinutiaeMatcher.h"

#include <cstdint>
#include <string>
#include <vector>

// Synthetic fingers 1, 2, ... enrolled as a station enrolls them (three impressions kept in one
// template), and a later impression of some of them made the base sample as the scanner library
// makes it. Every finger is grown and read from its own frames, on two threads; as that takes
// minutes, the bytes are kept in a cache file for the next run of the same program.
class BenchFingers
{
public:
    // `key` names the program and the fingers: a cache written under another key is built again.
    BenchFingers(int count, const std::vector<int>& sampled, const std::string& cache,
                 const std::string& key);

    bool readFromCache() const { return m_readFromCache; }
    const std::vector<std::uint8_t>& enrolled(int finger) const;
    // Finger is one of `sampled`.
    const engine::MinutiaeMatcher::Prepared& sample(int finger) const;

private:
    void build(const std::vector<int>& sampled);
    void buildEvery(std::size_t first, std::size_t step, const std::vector<bool>& isSampled);
    bool load(const std::string& cache, const std::string& key);
    void save(const std::string& cache, const std::string& key) const;

    std::vector<std::vector<std::uint8_t>> m_enrolled;    // by finger, from 1
    std::vector<std::vector<std::uint8_t>> m_sampleBytes; // a template of one sample; empty when not sampled
    std::vector<engine::MinutiaeMatcher::Prepared> m_samples;
    bool m_readFromCache = false;
};
