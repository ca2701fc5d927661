/*
 * Supplies benchmark frames from two sources. One is FVC set folders under a fingerprint folder
 * that an environment variable can override; each file is found by finger and impression and
 * turned into a scanner frame. The other is synthetic fingers chosen by index, which yield
 * impressions 1 to `impressions` with realistic contact.
 */
#include "BenchFrames.h"

#include "ScannerFrame.h"
#include "SyntheticFinger.h"

#include <algorithm>
#include <cstdlib>

namespace BenchFrames {

namespace {

// The file numbers start here, so finger 0, impression 3 is read from "101_3.pgm" and finger 9
// from "110_*.pgm".
constexpr int fvcFirstFinger = 101;

} // namespace

std::filesystem::path fingerprintFolder()
{
    const char* overridden = std::getenv("TAVRIN_FINGERPRINTS");
    // An unset or empty variable falls back to the build-time FINGERPRINTS_DIR.
    return overridden && *overridden ? std::filesystem::path(overridden)
                                     : std::filesystem::path(FINGERPRINTS_DIR);
}

std::vector<std::string> fvcSets(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    // A missing folder gives an empty list instead of iterating a path that is not there.
    if (std::filesystem::is_directory(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.is_directory()) {
                names.push_back(entry.path().filename().string());
            }
        }
    }
    // Sorting makes the set order independent of the order in which the directory lists its
    // entries.
    std::sort(names.begin(), names.end());
    return names;
}

bool loadFvcFrame(const std::filesystem::path& set, int finger, int impression, engine::GreyImage* frame,
                  std::string* error)
{
    const std::string file =
        (set / (std::to_string(fvcFirstFinger + finger) + "_" + std::to_string(impression) + ".pgm"))
            .string();
    engine::GreyImage image;
    // On a failed load the function returns false and never writes *frame.
    if (!engine::GreyImage::loadPgm(file, &image, error)) {
        return false;
    }
    *frame = engine::ScannerFrame::fromImage(image);
    return true;
}

std::string syntheticName(int fingers)
{
    return "synthetic (realistic contact) " + std::to_string(fingers) + " x " + std::to_string(impressions);
}

std::vector<engine::GreyImage> syntheticImpressions(int finger)
{
    // The seed is the index plus one, so finger 0 is built from seed 1 and finger 1 from seed 2.
    const ftrsim::SyntheticFinger synthetic(std::uint32_t(finger + 1));
    std::vector<engine::GreyImage> frames;
    for (int i = 1; i <= impressions; ++i) {
        frames.push_back(synthetic.impression(std::uint32_t(i), ftrsim::SyntheticFinger::Contact::Realistic));
    }
    return frames;
}

} // namespace BenchFrames
