// Accuracy of the scanner library's matching on the shared FVC sets (made into 320 x 480 frames
// as the reader delivers them), two ways: the FVC protocol per set, and the station's punches over
// one gallery of all sets; the false matches among real impostor pairs within and across sets, on
// which the measure list is calibrated, with synthetic fingers as a check; and the cost of one
// identification against 1,000 templates.
//
//   bench_fingerprint [--set NAME]... [--synthetic FINGERS] [--quick] [--diagnose]
//
// Without --set every set found in $TAVRIN_FINGERPRINTS (default: the shared folder beside the
// source tree) is run; --synthetic 0 leaves the synthetic fingers out; --quick runs 20 synthetic
// fingers and skips the timing; --diagnose also says, for the genuine pairs, how the minutiae of
// one impression find their partners in the other.
#include "BenchFrames.h"
#include "Enrollment.h"
#include "FingerTemplate.h"
#include "MatchThreshold.h"
#include "MinutiaeExtractor.h"
#include "MinutiaeMatcher.h"
#include "SampleQuality.h"
#include "SyntheticFinger.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

using namespace engine;

namespace {

using BenchFrames::impressions;
constexpr int enrolledImpressions = 3;
constexpr int timingPasses = 5;
constexpr long measures[] = {2,   18,  38,  60,  76,  113, 126, 156, 169, 196, 207, 232, 242,
                             270, 278, 303, 321, 340, 360, 381, 400, 420, 440, 460, 480};

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

int countAtOrAbove(const std::vector<int>& scores, int threshold)
{
    return int(std::count_if(scores.begin(), scores.end(), [threshold](int s) { return s >= threshold; }));
}

double shareAtOrAbove(const std::vector<int>& scores, int threshold)
{
    return scores.empty() ? 0.0 : double(countAtOrAbove(scores, threshold)) / double(scores.size());
}

struct FingerSet
{
    std::string name;
    std::vector<std::vector<std::vector<Minutia>>> minutiae; // finger, impression
    std::vector<std::vector<MinutiaeMatcher::Prepared>> prepared;
    int poorFrames = 0;
    double extractionSeconds = 0;
    int frames = 0;
};

void add(FingerSet& set, std::size_t finger, const GreyImage& frame)
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<Minutia> found = MinutiaeExtractor::extract(frame);
    set.extractionSeconds += seconds(std::chrono::steady_clock::now() - start);
    ++set.frames;
    set.poorFrames += found.empty() ? 1 : 0;
    set.minutiae.resize(std::max(set.minutiae.size(), finger + 1));
    set.prepared.resize(set.minutiae.size());
    MinutiaeMatcher::Prepared prepared = MinutiaeMatcher::prepare(found);
    MinutiaeMatcher::index(prepared);
    set.minutiae[finger].push_back(std::move(found));
    set.prepared[finger].push_back(std::move(prepared));
}

bool loadFvc(const std::filesystem::path& folder, FingerSet* set)
{
    set->name = folder.filename().string();
    for (int f = 0; f < BenchFrames::fvcFingers; ++f) {
        for (int i = 1; i <= impressions; ++i) {
            GreyImage frame;
            std::string error;
            if (!BenchFrames::loadFvcFrame(folder, f, i, &frame, &error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return false;
            }
            add(*set, std::size_t(f), frame);
        }
    }
    return true;
}

FingerSet syntheticSet(int fingers)
{
    FingerSet set;
    set.name = BenchFrames::syntheticName(fingers);
    for (int f = 0; f < fingers; ++f) {
        for (const GreyImage& frame : BenchFrames::syntheticImpressions(f)) {
            add(set, std::size_t(f), frame);
        }
    }
    return set;
}

double equalErrorRate(const std::vector<int>& genuine, const std::vector<int>& impostor)
{
    const int top = std::max(*std::max_element(genuine.begin(), genuine.end()),
                             *std::max_element(impostor.begin(), impostor.end())) +
                    1;
    double eer = 1.0;
    for (int t = 0; t <= top; ++t) {
        eer = std::min(eer, std::max(shareAtOrAbove(impostor, t), 1.0 - shareAtOrAbove(genuine, t)));
    }
    return eer;
}

// Fingers 101-110 of these two sets are the same ten fingers taken on two sensors.
bool sameFinger(const FingerSet& s, std::size_t f, const FingerSet& t, std::size_t g)
{
    const auto twins = [](const std::string& name) { return name == "fvc2000_DB1" || name == "fvc2000_DB2"; };
    return f == g && (&s == &t || (twins(s.name) && twins(t.name)));
}

// The last fingers of each set are never enrolled: strangers at the station.
constexpr std::size_t strangersPerSet = 2;

struct Enrolled
{
    const FingerSet* set;
    std::size_t finger;
    FingerTemplate stored;
    int threshold;
};

// Enrollment as the library takes it: each sample from the next impression the quality check lets
// through, and the next in place of a sample that agrees with none of the others, as often as the
// library asks again. Fails when the impressions run out.
Enrollment::Result enrollAsTheLibrary(const std::vector<std::vector<Minutia>>& impressions,
                                      std::size_t* taken)
{
    *taken = 0;
    const auto nextSample = [&]() -> const std::vector<Minutia>* {
        while (*taken < impressions.size()) {
            const std::vector<Minutia>& minutiae = impressions[(*taken)++];
            if (SampleQuality::enrollable(minutiae)) {
                return &minutiae;
            }
        }
        return nullptr;
    };
    std::vector<std::vector<Minutia>> samples;
    while (samples.size() < std::size_t(enrolledImpressions)) {
        const std::vector<Minutia>* sample = nextSample();
        if (!sample) {
            return {};
        }
        samples.push_back(*sample);
    }
    Enrollment::Result result = Enrollment::build(samples);
    for (int again = 0; again < Enrollment::maxRetakes && !result.consistent && result.retake; ++again) {
        const std::vector<Minutia>* sample = nextSample();
        if (!sample) {
            return {};
        }
        samples[*result.retake] = *sample;
        result = Enrollment::build(samples);
    }
    return result;
}

// What the punches of one set's fingers came to at the station.
struct Punches
{
    std::vector<std::size_t> firstPunch; // per finger: the impressions before it went to enrollment
    int enrollmentFailures = 0, enrolled = 0;
    int placed = 0, refused = 0, wrongEmployee = 0;
    int strangerPlacements = 0, strangersLetIn = 0;
};

// Each finger but the strangers enrolled from its first impressions as the library enrolls, in table
// order: set by set, finger by finger.
std::vector<Enrolled> enrollGallery(const std::vector<const FingerSet*>& sets, std::vector<Punches>* punches)
{
    std::vector<Enrolled> gallery;
    for (std::size_t s = 0; s < sets.size(); ++s) {
        const FingerSet& set = *sets[s];
        (*punches)[s].firstPunch.assign(set.minutiae.size(), enrolledImpressions);
        for (std::size_t f = 0; f + strangersPerSet < set.minutiae.size(); ++f) {
            Enrolled entry{&set, f, {}, 0};
            const Enrollment::Result result =
                enrollAsTheLibrary(set.minutiae[f], &(*punches)[s].firstPunch[f]);
            if (result.consistent &&
                FingerTemplate::fromBytes(result.bytes.data(), result.bytes.size(), &entry.stored)) {
                gallery.push_back(std::move(entry));
                ++(*punches)[s].enrolled;
            } else {
                ++(*punches)[s].enrollmentFailures;
            }
        }
    }
    return gallery;
}

// The station: the impressions after those enrolled (4-8, unless the enrollment asked again) walk the
// gallery and punch the first template they match at 207, as the punch loop takes the first match in
// table order.
void station(const std::vector<const FingerSet*>& sets, const char* title)
{
    std::vector<Punches> punches(sets.size());
    std::vector<Enrolled> gallery = enrollGallery(sets, &punches);
    for (Enrolled& entry : gallery) {
        entry.threshold = entry.stored.threshold(207, gallery.size());
    }
    for (std::size_t s = 0; s < sets.size(); ++s) {
        const FingerSet& set = *sets[s];
        Punches& outcome = punches[s];
        for (std::size_t f = 0; f < set.prepared.size(); ++f) {
            const bool stranger = f + strangersPerSet >= set.prepared.size();
            for (std::size_t i = outcome.firstPunch[f]; i < set.prepared[f].size(); ++i) {
                const auto first = std::find_if(gallery.begin(), gallery.end(), [&](const Enrolled& entry) {
                    return entry.stored.score(set.prepared[f][i]) >= entry.threshold;
                });
                const bool matched = first != gallery.end();
                if (stranger) {
                    ++outcome.strangerPlacements;
                    outcome.strangersLetIn += matched ? 1 : 0;
                } else {
                    ++outcome.placed;
                    outcome.refused += matched ? 0 : 1;
                    outcome.wrongEmployee +=
                        matched && !sameFinger(*first->set, first->finger, set, f) ? 1 : 0;
                }
            }
        }
    }
    std::printf("station, %s (%zu templates):\n", title, gallery.size());
    for (std::size_t s = 0; s < sets.size(); ++s) {
        const Punches& p = punches[s];
        std::printf("  %s: enrollment failed for %d of %d fingers; %d of %d punches refused (%.2f%%), %d to "
                    "a wrong employee; %d of %d strangers' placements let in\n",
                    sets[s]->name.c_str(), p.enrollmentFailures, p.enrollmentFailures + p.enrolled, p.refused,
                    p.placed, p.placed ? 100.0 * p.refused / p.placed : 0.0, p.wrongEmployee,
                    p.strangersLetIn, p.strangerPlacements);
    }
}

// Every impression against every impression of the other sets' fingers; the same finger taken on
// two sensors is no impostor.
std::vector<int> crossSetImpostors(const std::vector<FingerSet>& sets)
{
    const int threshold = MatchThreshold::forMeasure(207);
    std::vector<int> scores;
    for (std::size_t s = 0; s < sets.size(); ++s) {
        for (std::size_t t = s + 1; t < sets.size(); ++t) {
            for (std::size_t f = 0; f < sets[s].prepared.size(); ++f) {
                for (std::size_t g = 0; g < sets[t].prepared.size(); ++g) {
                    if (sameFinger(sets[s], f, sets[t], g)) {
                        continue;
                    }
                    for (std::size_t i = 0; i < sets[s].prepared[f].size(); ++i) {
                        for (std::size_t j = 0; j < sets[t].prepared[g].size(); ++j) {
                            scores.push_back(
                                MinutiaeMatcher::score(sets[s].prepared[f][i], sets[t].prepared[g][j]));
                            if (scores.back() >= threshold) {
                                std::printf("  false match at 207, score %d: %s %zu_%zu and %s %zu_%zu\n",
                                            scores.back(), sets[s].name.c_str(), 101 + f, i + 1,
                                            sets[t].name.c_str(), 101 + g, j + 1);
                            }
                        }
                    }
                }
            }
        }
    }
    std::printf("across sets: %d false matches at 207 (score %d) in %zu impostor pairs; max %d\n",
                countAtOrAbove(scores, threshold), threshold, scores.size(),
                scores.empty() ? 0 : *std::max_element(scores.begin(), scores.end()));
    return scores;
}

// How the minutiae of a genuine pair that lie where both impressions overlap find partners in the
// other, once the two are laid on each other: paired, turned (in place but at another angle,
// split by how far), misplaced (within twice the place tolerance) or alone.
struct Partnering
{
    static constexpr float tolerance = MinutiaeMatcher::pairTolerance;
    static constexpr float toleranceGrowth = MinutiaeMatcher::pairToleranceGrowth;
    static constexpr float angleTolerance = MinutiaeMatcher::pairAngleTolerance;
    static constexpr float overlapReach = MinutiaeMatcher::overlapReach;
    static constexpr float fullTurn = 6.2831853f;
    long paired = 0, sameType = 0, turnedSome = 0, turnedSquare = 0, turnedRound = 0, misplaced = 0,
         misplacedAlong = 0, alone = 0;
    long roundSameType = 0, aloneEndings = 0;

    void merge(const Partnering& other)
    {
        paired += other.paired;
        sameType += other.sameType;
        turnedSome += other.turnedSome;
        turnedSquare += other.turnedSquare;
        turnedRound += other.turnedRound;
        misplaced += other.misplaced;
        misplacedAlong += other.misplacedAlong;
        alone += other.alone;
        roundSameType += other.roundSameType;
        aloneEndings += other.aloneEndings;
    }

    long total() const { return paired + turnedSome + turnedSquare + turnedRound + misplaced + alone; }
    void add(const std::vector<Minutia>& own, const std::vector<Minutia>& other, float centreX, float centreY)
    {
        for (const Minutia& m : own) {
            float nearest = overlapReach + 1, bestTurn = 0, bestAlong = 0;
            bool bestType = false, nearestType = false;
            const float reach = tolerance + toleranceGrowth * std::hypot(m.x - centreX, m.y - centreY);
            float bestPairedGap = -1;
            for (const Minutia& o : other) {
                const float gap = std::hypot(m.x - o.x, m.y - o.y);
                const float turn = std::fabs(std::remainder(m.angle - o.angle, fullTurn));
                if (gap <= reach && turn <= angleTolerance && (bestPairedGap < 0 || gap < bestPairedGap)) {
                    bestPairedGap = gap;
                    bestType = m.type == o.type;
                }
                if (gap < nearest) {
                    nearest = gap;
                    bestTurn = turn;
                    nearestType = m.type == o.type;
                    bestAlong = std::fabs(std::cos(m.angle) * (o.x - m.x) + std::sin(m.angle) * (o.y - m.y));
                }
            }
            if (nearest > overlapReach) {
                continue; // outside the other impression
            }
            if (bestPairedGap >= 0) {
                ++paired;
                sameType += bestType ? 1 : 0;
            } else if (nearest <= reach) {
                long& bucket = bestTurn > 2.6f ? turnedRound : bestTurn > 0.8f ? turnedSquare : turnedSome;
                ++bucket;
                roundSameType += bestTurn > 2.6f && nearestType ? 1 : 0;
            } else if (nearest <= 2 * reach) {
                ++misplaced;
                misplacedAlong += bestAlong > nearest * std::sqrt(0.5f) ? 1 : 0;
            } else {
                ++alone;
                aloneEndings += m.type == Minutia::Ending ? 1 : 0;
            }
        }
    }
    void print(const char* what) const
    {
        const double n = std::max(1L, total());
        std::printf("  %s: %ld minutiae in the overlap: paired %.1f%% (same type %.1f%% of them), "
                    "turned 15-45 deg %.1f%%, 45-150 deg %.1f%%, over 150 deg %.1f%% (%.0f%% of them of the "
                    "same type), "
                    "misplaced %.1f%% (%.0f%% of them mostly along the minutia's direction), alone %.1f%% "
                    "(%.0f%% of them endings)\n",
                    what, total(), 100 * paired / n, 100.0 * sameType / std::max(1L, paired),
                    100 * turnedSome / n, 100 * turnedSquare / n, 100 * turnedRound / n,
                    100.0 * roundSameType / std::max(1L, turnedRound), 100 * misplaced / n,
                    100.0 * misplacedAlong / std::max(1L, misplaced), 100 * alone / n,
                    100.0 * aloneEndings / std::max(1L, alone));
    }
};

std::vector<Minutia> laidOnto(const std::vector<Minutia>& minutiae, const MinutiaeMatcher::Alignment& a)
{
    std::vector<Minutia> laid;
    constexpr float fullTurn = Partnering::fullTurn;
    for (Minutia m : minutiae) {
        std::tie(m.x, m.y) = a.laid(m.x, m.y);
        m.angle = std::fmod(m.angle + float(a.turn) * fullTurn / 256 + fullTurn, fullTurn);
        laid.push_back(m);
    }
    return laid;
}

void diagnose(const FingerSet& set)
{
    const int threshold = MatchThreshold::forMeasure(207);
    Partnering all, refused;
    for (const auto& own : set.prepared) {
        for (std::size_t i = 0; i < own.size(); ++i) {
            for (std::size_t j = i + 1; j < own.size(); ++j) {
                if (own[i].minutiae.empty() || own[j].minutiae.empty()) {
                    continue;
                }
                const MinutiaeMatcher::Alignment alignment =
                    MinutiaeMatcher::align(own[i], own[j], MinutiaeMatcher::Search::Thorough);
                const std::vector<Minutia> laid = laidOnto(own[j].minutiae, alignment);
                const auto [centreX, centreY] = alignment.laid(alignment.centreX, alignment.centreY);
                Partnering pair;
                pair.add(own[i].minutiae, laid, centreX, centreY);
                pair.add(laid, own[i].minutiae, centreX, centreY);
                all.merge(pair);
                if (MinutiaeMatcher::score(own[i], own[j]) < threshold) {
                    refused.merge(pair);
                }
            }
        }
    }
    all.print("all genuine pairs");
    refused.print("refused genuine pairs");
}

// The enrollment check: how many impressions it refuses, and how the FVC-protocol refusals fall
// when pairs with a refused impression are left out. `genuine`: the scores of every two impressions
// of each finger, finger by finger, in the order of the impressions.
void enrollmentCheck(const FingerSet& set, const std::vector<int>& genuine)
{
    const int threshold = MatchThreshold::forMeasure(207);
    int refusedImpressions = 0, impressionCount = 0, pairs = 0, refusedPairs = 0, keptPairs = 0,
        refusedKept = 0;
    auto score = genuine.begin();
    for (std::size_t f = 0; f < set.minutiae.size(); ++f) {
        const auto& own = set.minutiae[f];
        std::vector<bool> enrollable;
        for (const std::vector<Minutia>& minutiae : own) {
            enrollable.push_back(SampleQuality::enrollable(minutiae));
            refusedImpressions += enrollable.back() ? 0 : 1;
            ++impressionCount;
        }
        for (std::size_t i = 0; i < own.size(); ++i) {
            for (std::size_t j = i + 1; j < own.size(); ++j) {
                const bool refused = *score++ < threshold;
                ++pairs;
                refusedPairs += refused ? 1 : 0;
                if (enrollable[i] && enrollable[j]) {
                    ++keptPairs;
                    refusedKept += refused ? 1 : 0;
                }
            }
        }
    }
    std::printf("  enrollment check: %d of %d impressions refused; genuine pairs refused %d of %d (%.2f%%), "
                "without the refused impressions %d of %d (%.2f%%)\n",
                refusedImpressions, impressionCount, refusedPairs, pairs,
                100.0 * refusedPairs / std::max(1, pairs), refusedKept, keptPairs,
                100.0 * refusedKept / std::max(1, keptPairs));
}

// Prints the set's figures and adds its all-impostor scores to `pool`; returns its genuine scores.
std::vector<int> report(const FingerSet& set, std::vector<int>* pool)
{
    const int threshold = MatchThreshold::forMeasure(207);
    const std::size_t fingers = set.prepared.size();
    std::vector<int> genuine, impostor, allImpostor;
    for (std::size_t f = 0; f < fingers; ++f) {
        const auto& own = set.prepared[f];
        for (std::size_t i = 0; i < own.size(); ++i) {
            for (std::size_t j = i + 1; j < own.size(); ++j) {
                genuine.push_back(MinutiaeMatcher::score(own[i], own[j]));
            }
        }
        for (std::size_t g = f + 1; g < fingers; ++g) {
            impostor.push_back(MinutiaeMatcher::score(own[0], set.prepared[g][0]));
            for (const auto& x : own) {
                for (const auto& y : set.prepared[g]) {
                    allImpostor.push_back(MinutiaeMatcher::score(x, y));
                }
            }
        }
    }
    const int refused = int(genuine.size()) - countAtOrAbove(genuine, threshold);
    std::printf("%s: %d of %d frames without minutiae; extraction %.1f ms a frame\n", set.name.c_str(),
                set.poorFrames, set.frames, 1000 * set.extractionSeconds / set.frames);
    std::printf("  FVC protocol at 207 (score %d): %d of %zu genuine pairs refused (%.2f%%), %d of %zu "
                "impostor pairs matched; all-impostor pairs: %d false matches in %zu; EER %.2f%%\n",
                threshold, refused, genuine.size(), 100.0 * refused / double(genuine.size()),
                countAtOrAbove(impostor, threshold), impostor.size(), countAtOrAbove(allImpostor, threshold),
                allImpostor.size(), 100 * equalErrorRate(genuine, allImpostor));
    enrollmentCheck(set, genuine);
    std::sort(genuine.begin(), genuine.end());
    std::sort(allImpostor.begin(), allImpostor.end());
    std::printf("  scores: genuine median %d, 10%% %d; impostor median %d, 99%% %d, max %d\n",
                genuine[genuine.size() / 2], genuine[genuine.size() / 10],
                allImpostor[allImpostor.size() / 2], allImpostor[allImpostor.size() * 99 / 100],
                allImpostor.back());
    pool->insert(pool->end(), allImpostor.begin(), allImpostor.end());
    return genuine;
}

// The score that the given share of the sorted scores reaches or passes.
int scoreAtShare(const std::vector<int>& sorted, double share)
{
    return sorted[std::min(sorted.size() - 1, std::size_t(double(sorted.size()) * (1.0 - share)))];
}

void printTail(const char* what, std::vector<int> scores)
{
    std::sort(scores.begin(), scores.end());
    std::printf(
        "%s, %zu impostor scores: score at 10%% %d, 1%% %d, 0.1%% %d, 0.01%% %d, 0.001%% %d, max %d\n", what,
        scores.size(), scoreAtShare(scores, 0.1), scoreAtShare(scores, 0.01), scoreAtShare(scores, 0.001),
        scoreAtShare(scores, 0.0001), scoreAtShare(scores, 0.00001), scores.back());
}

// The measure list against the real fingers' impostor scores, within and across sets: what each
// measure's threshold lets through. The synthetic fingers' scores are shown beside them as a check.
void calibration(std::vector<int> real, const std::vector<int>& synthetic,
                 const std::vector<std::pair<std::string, std::vector<int>>>& genuine)
{
    std::sort(real.begin(), real.end());
    printTail("calibration on real fingers", real);
    // The points of the measure table: the real score at each half decade of false-match rate.
    std::printf("  real score at rate 10^-d:");
    for (double decades = 1; decades <= 5; decades += 0.5) {
        std::printf(" d=%.1f %d", decades, scoreAtShare(real, std::pow(10.0, -decades)));
    }
    std::printf("\n");
    if (!synthetic.empty()) {
        printTail("check on synthetic fingers", synthetic);
    }
    // What a table fitted on exactly these scores would refuse, to compare matchers before calibrating.
    const int tenThousandth = scoreAtShare(real, 0.0001), aboveAll = real.back() + 1;
    for (const auto& [name, scores] : genuine) {
        std::printf("  %s refuses of its genuine pairs: %.2f%% at 207 (score %d), %.2f%% at the real 0.01%% "
                    "score (%d), %.2f%% above every real impostor (%d)\n",
                    name.c_str(), 100 * (1.0 - shareAtOrAbove(scores, MatchThreshold::forMeasure(207))),
                    MatchThreshold::forMeasure(207), 100 * (1.0 - shareAtOrAbove(scores, tenThousandth)),
                    tenThousandth, 100 * (1.0 - shareAtOrAbove(scores, aboveAll)), aboveAll);
    }
    for (const long measure : measures) {
        const int threshold = MatchThreshold::forMeasure(measure);
        std::printf(
            "  measure %3ld: score %4d, rate asked %.6f%%; real false matches %d (%.6f%%), synthetic %d "
            "(%.6f%%)\n",
            measure, threshold, 100 * MatchThreshold::falseMatchRate(measure),
            countAtOrAbove(real, threshold), 100 * shareAtOrAbove(real, threshold),
            countAtOrAbove(synthetic, threshold), 100 * shareAtOrAbove(synthetic, threshold));
    }
}

// Seconds to read every stored template from its bytes and compare it with the probe, as the library
// does for one identification.
double identificationPass(const std::vector<std::vector<std::uint8_t>>& stored,
                          const MinutiaeMatcher::Prepared& probe, int threshold, int* matches)
{
    const auto start = std::chrono::steady_clock::now();
    *matches = 0;
    for (const auto& bytes : stored) {
        FingerTemplate candidate;
        FingerTemplate::fromBytes(bytes.data(), bytes.size(), &candidate);
        *matches += candidate.score(probe) >= threshold ? 1 : 0;
    }
    return seconds(std::chrono::steady_clock::now() - start);
}

// Seconds to read every stored template from its bytes alone.
double readingPass(const std::vector<std::vector<std::uint8_t>>& stored)
{
    const auto start = std::chrono::steady_clock::now();
    for (const auto& bytes : stored) {
        FingerTemplate candidate;
        FingerTemplate::fromBytes(bytes.data(), bytes.size(), &candidate);
    }
    return seconds(std::chrono::steady_clock::now() - start);
}

// One sample against 1,000 stored three-sample templates of the real sets, each read from its bytes
// as the library does: the sample's own finger enrolled once, last, among the other fingers enrolled
// again and again from other impressions.
void timing(const std::vector<FingerSet>& sets)
{
    std::vector<const std::vector<std::vector<Minutia>>*> others;
    for (const FingerSet& set : sets) {
        for (std::size_t f = 0; f < set.minutiae.size(); ++f) {
            if (!sameFinger(set, f, sets.front(), 0)) {
                others.push_back(&set.minutiae[f]);
            }
        }
    }
    const auto enrolled = [](const std::vector<std::vector<Minutia>>& own, std::size_t from) {
        std::vector<std::vector<Minutia>> samples;
        for (std::size_t i = 0; i < std::size_t(enrolledImpressions); ++i) {
            samples.push_back(own[(i + from) % own.size()]);
        }
        return FingerTemplate::toBytes(samples);
    };
    std::vector<std::vector<std::uint8_t>> stored;
    for (std::size_t k = 0; stored.size() < 999; ++k) {
        stored.push_back(enrolled(*others[k % others.size()], k / others.size()));
    }
    stored.push_back(enrolled(sets.front().minutiae.front(), 0));
    MinutiaeMatcher::Prepared probe = MinutiaeMatcher::prepare(sets.front().minutiae.front().back());
    MinutiaeMatcher::index(probe);
    const int threshold = MatchThreshold::forMeasure(207, FingerTemplate::maxSamples);
    // The fastest of a few passes: a machine shared with other work only ever adds time.
    double fastest = 0, reading = 0;
    int matches = 0;
    for (int pass = 0; pass < timingPasses; ++pass) {
        const double took = identificationPass(stored, probe, threshold, &matches);
        const double read = readingPass(stored);
        fastest = pass == 0 ? took : std::min(fastest, took);
        reading = pass == 0 ? read : std::min(reading, read);
    }
    std::size_t largest = 0;
    for (const auto& bytes : stored) {
        largest = std::max(largest, bytes.size());
    }
    std::printf("identification: 1,000 three-sample templates of the real sets %.1f ms on one core, of which "
                "reading the templates %.1f ms (fastest of %d; %d matches; largest template %zu bytes)\n",
                1000 * fastest, 1000 * reading, timingPasses, matches, largest);
}

} // namespace

int main(int argc, char* argv[])
{
    std::vector<std::string> names;
    int syntheticFingers = 100;
    bool quick = false;
    bool diagnosing = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--set") == 0 && i + 1 < argc) {
            names.emplace_back(argv[++i]);
        } else if (std::strcmp(argv[i], "--synthetic") == 0 && i + 1 < argc) {
            syntheticFingers = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
            syntheticFingers = std::min(syntheticFingers, 20);
        } else if (std::strcmp(argv[i], "--diagnose") == 0) {
            diagnosing = true;
        } else {
            std::fputs(
                "usage: bench_fingerprint [--set NAME]... [--synthetic FINGERS] [--quick] [--diagnose]\n",
                stderr);
            return 2;
        }
    }
    const std::filesystem::path folder = BenchFrames::fingerprintFolder();
    if (names.empty()) {
        names = BenchFrames::fvcSets(folder);
    }
    if (names.empty()) {
        std::printf("no FVC sets in %s\n", folder.string().c_str());
    }
    std::vector<FingerSet> sets(names.size());
    std::vector<int> real, synthetic;
    std::vector<std::pair<std::string, std::vector<int>>> genuine;
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (!loadFvc(folder / names[k], &sets[k])) {
            return 1;
        }
        genuine.emplace_back(sets[k].name, report(sets[k], &real));
        if (diagnosing) {
            diagnose(sets[k]);
        }
    }
    // One gallery holds every set but the one whose fingers another set took again on its sensor.
    std::vector<const FingerSet*> shared, apart;
    for (const FingerSet& set : sets) {
        (set.name == "fvc2000_DB2" ? apart : shared).push_back(&set);
    }
    if (!shared.empty()) {
        station(shared, "one gallery of the real sets");
    }
    if (!apart.empty()) {
        station(apart, "a gallery of its own");
    }
    const std::vector<int> across = crossSetImpostors(sets);
    real.insert(real.end(), across.begin(), across.end());
    if (syntheticFingers > 1) {
        const FingerSet set = syntheticSet(syntheticFingers);
        genuine.emplace_back(set.name, report(set, &synthetic));
        station({&set}, "synthetic fingers");
        if (diagnosing) {
            diagnose(set);
        }
    }
    if (!real.empty()) {
        calibration(real, synthetic, genuine);
    }
    if (!quick && !sets.empty()) {
        timing(sets);
    }
    return 0;
}
