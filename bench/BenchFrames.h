#pragma once

#include "GreyImage.h"

#include <filesystem>
#include <string>
#include <vector>

// The frames the accuracy benchmarks compare: the shared FVC sets made into reader frames, and
// synthetic fingers; eight impressions of each finger.
namespace BenchFrames {

constexpr int impressions = 8;
constexpr int fvcFingers = 10;

// $TAVRIN_FINGERPRINTS, or the shared folder beside the source tree.
std::filesystem::path fingerprintFolder();
// The names of the sets in the folder, sorted.
std::vector<std::string> fvcSets(const std::filesystem::path& folder);
// Impression 1-8 of finger 0-9 of a set, placed on a frame as the reader delivers it.
bool loadFvcFrame(const std::filesystem::path& set, int finger, int impression, engine::GreyImage* frame,
                  std::string* error);

std::string syntheticName(int fingers);
// The impressions of synthetic finger 0, 1, ... in order.
std::vector<engine::GreyImage> syntheticImpressions(int finger);

} // namespace BenchFrames
