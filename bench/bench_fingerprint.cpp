// Accuracy of the scanner library's matching by the FVC protocol on synthetic fingers, and the cost
// of one identification: extracting a sample, then comparing it with 1,000 stored templates.
//
//   bench_fingerprint [fingers] [impressions]      (default 100 x 8)
#include "FingerTemplate.h"
#include "MatchThreshold.h"
#include "MinutiaeExtractor.h"
#include "MinutiaeMatcher.h"
#include "SyntheticFinger.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace ftrsim;

namespace {

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Share of scores at or above the threshold.
double shareAtOrAbove(const std::vector<int>& scores, int threshold)
{
    return double(
               std::count_if(scores.begin(), scores.end(), [threshold](int s) { return s >= threshold; })) /
           double(scores.size());
}

} // namespace

int main(int argc, char* argv[])
{
    const int fingers = argc > 1 ? std::atoi(argv[1]) : 100;
    const int impressions = argc > 2 ? std::atoi(argv[2]) : 8;

    std::vector<std::vector<MinutiaeMatcher::Prepared>> sets(static_cast<std::size_t>(fingers));
    std::vector<GreyImage> someFrames;
    double extraction = 0;
    int extracted = 0, failed = 0;
    const auto generationStart = std::chrono::steady_clock::now();
    for (int f = 0; f < fingers; ++f) {
        const SyntheticFinger finger(std::uint32_t(f + 1));
        for (int i = 0; i < impressions; ++i) {
            const GreyImage frame = finger.impression(std::uint32_t(i + 1));
            const auto start = std::chrono::steady_clock::now();
            const std::vector<Minutia> minutiae = MinutiaeExtractor::extract(frame);
            extraction += seconds(std::chrono::steady_clock::now() - start);
            ++extracted;
            failed += minutiae.empty() ? 1 : 0;
            sets[std::size_t(f)].push_back(MinutiaeMatcher::prepare(minutiae));
        }
    }
    std::printf(
        "%d fingers x %d impressions made in %.1f s; extraction %.1f ms a frame; %d frames too poor\n",
        fingers, impressions, seconds(std::chrono::steady_clock::now() - generationStart),
        1000 * extraction / extracted, failed);

    std::vector<int> genuine, impostor;
    for (int f = 0; f < fingers; ++f) {
        for (int i = 0; i < impressions; ++i) {
            for (int j = i + 1; j < impressions; ++j) {
                genuine.push_back(MinutiaeMatcher::score(sets[std::size_t(f)][std::size_t(i)],
                                                         sets[std::size_t(f)][std::size_t(j)]));
            }
        }
        for (int g = f + 1; g < fingers; ++g) {
            impostor.push_back(MinutiaeMatcher::score(sets[std::size_t(f)][0], sets[std::size_t(g)][0]));
        }
    }
    std::sort(impostor.begin(), impostor.end());
    std::sort(genuine.begin(), genuine.end());
    const int top = impostor.back() + 1;

    double eer = 1.0, fmr100 = 1.0, fmr1000 = 1.0, fmrZero = 1.0;
    for (int t = 0; t <= std::max(top, genuine.back() + 1); ++t) {
        const double fmr = shareAtOrAbove(impostor, t);
        const double fnmr = 1.0 - shareAtOrAbove(genuine, t);
        eer = std::min(eer, std::max(fmr, fnmr));
        if (fmr <= 0.01) {
            fmr100 = std::min(fmr100, fnmr);
        }
        if (fmr <= 0.001) {
            fmr1000 = std::min(fmr1000, fnmr);
        }
        if (fmr == 0.0) {
            fmrZero = std::min(fmrZero, fnmr);
        }
    }
    const int threshold = MatchThreshold::forMeasure(207);
    std::printf("%zu genuine, %zu impostor comparisons\n", genuine.size(), impostor.size());
    std::printf("impostor scores: median %d, 99%% %d, 99.9%% %d, max %d; genuine median %d\n",
                impostor[impostor.size() / 2], impostor[impostor.size() * 99 / 100],
                impostor[impostor.size() * 999 / 1000], impostor.back(), genuine[genuine.size() / 2]);
    std::printf("EER %.2f%%  FMR100 %.2f%%  FMR1000 %.2f%%  ZeroFMR %.2f%%\n", 100 * eer, 100 * fmr100,
                100 * fmr1000, 100 * fmrZero);
    std::printf("at measure 207 (score %d): false match rate %.4f%%, false non-match rate %.2f%%\n",
                threshold, 100 * shareAtOrAbove(impostor, threshold),
                100 * (1.0 - shareAtOrAbove(genuine, threshold)));

    // Every impression against every impression of every other finger: the tail of the impostor
    // scores that the strictness measure is calibrated on.
    std::vector<int> tail;
    for (int f = 0; f < fingers; ++f) {
        for (int g = f + 1; g < fingers; ++g) {
            for (const auto& x : sets[std::size_t(f)]) {
                for (const auto& y : sets[std::size_t(g)]) {
                    tail.push_back(MinutiaeMatcher::score(x, y));
                }
            }
        }
    }
    std::sort(tail.begin(), tail.end());
    std::printf("calibration on %zu impostor comparisons: score at 1%% %d, 0.1%% %d, 0.01%% %d, max %d; "
                "false match rate at %d: %.5f%%\n",
                tail.size(), tail[tail.size() * 99 / 100], tail[tail.size() * 999 / 1000],
                tail[tail.size() * 9999 / 10000], tail.back(), threshold,
                100 * shareAtOrAbove(tail, threshold));

    // Identification: one sample against 1,000 stored templates, each read from its bytes as the
    // library does for every comparison.
    std::vector<std::vector<std::uint8_t>> stored;
    for (std::size_t k = 0; stored.size() < 1000; ++k) {
        const std::size_t f = k % sets.size();
        std::vector<std::vector<Minutia>> samples;
        for (std::size_t i = 0; i < 3 && i < sets[f].size(); ++i) {
            samples.push_back(sets[f][(i + k / sets.size()) % sets[f].size()].minutiae);
        }
        stored.push_back(
            FingerTemplate::toBytes(MinutiaeMatcher::prepare(FingerTemplate::consolidate(samples))));
    }
    const SyntheticFinger probeFinger(1);
    const GreyImage probeFrame = probeFinger.impression(99);
    auto start = std::chrono::steady_clock::now();
    MinutiaeMatcher::Prepared probe = MinutiaeMatcher::prepare(MinutiaeExtractor::extract(probeFrame));
    MinutiaeMatcher::index(probe);
    const double extractOne = seconds(std::chrono::steady_clock::now() - start);
    start = std::chrono::steady_clock::now();
    int matches = 0;
    std::size_t largest = 0;
    for (const auto& bytes : stored) {
        MinutiaeMatcher::Prepared candidate;
        FingerTemplate::fromBytes(bytes.data(), bytes.size(), &candidate);
        matches += MinutiaeMatcher::score(probe, candidate) >= threshold ? 1 : 0;
        largest = std::max(largest, bytes.size());
    }
    std::printf("identification: extraction %.1f ms, 1,000 comparisons %.1f ms on one core (%d matches; "
                "largest template %zu bytes)\n",
                1000 * extractOne, 1000 * seconds(std::chrono::steady_clock::now() - start), matches,
                largest);
    return 0;
}
