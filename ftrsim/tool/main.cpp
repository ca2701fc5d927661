// ftrsim: drives the simulated scanner from a shell, and makes synthetic fingers and templates.
#include "Enrollment.h"
#include "MinutiaeExtractor.h"
#include "SampleQuality.h"
#include "SyntheticFinger.h"
#include "VirtualScanner.h"

#include "store/AtomicFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace ftrsim;

namespace {

// Exit statuses returned by main and by every command, matching the last line of usageText.
constexpr int exitOk = 0;
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;

const char* const usageText =
    "usage: ftrsim COMMAND [ARGUMENTS]\n"
    "\n"
    "  generate [--realistic] FINGER IMPRESSION OUT.pgm\n"
    "                                       write one impression of a synthetic finger\n"
    "  generate [--realistic] FINGER FIRST-LAST FOLDER\n"
    "                                       write impressions FIRST to LAST as FOLDER/fFINGER-N.pgm\n"
    "  plug                                 connect the virtual scanner\n"
    "  unplug                               disconnect the virtual scanner\n"
    "  place IMAGE.pgm                      put a finger (a 320 x 480 PGM image) on the scanner\n"
    "  fake                                 make the next placed finger a fake one\n"
    "  enroll OUT.tpl IMAGE.pgm...          build an enrolled template from images of one finger\n"
    "  status                               show the scanner's folder, connection and queue\n"
    "\n"
    "The scanner's folder is $FTRSIM_DEVICE, else ${XDG_RUNTIME_DIR:-/tmp}/ftrsim-<uid>.\n"
    "Exit status: 0 done, 1 failed, 2 wrong usage.\n";

// Prints the usage text to stderr and returns exitUsage, so any command can end with `return
// usage();`.
int usage()
{
    std::fputs(usageText, stderr);
    return exitUsage;
}

// Reports the message on stderr behind "ftrsim: " and returns exitFailed.
int failed(const std::string& message)
{
    std::fprintf(stderr, "ftrsim: %s\n", message.c_str());
    return exitFailed;
}

// A whole decimal number, or nothing.
bool parseNumber(const std::string& text, std::uint32_t* value)
{
    // At most nine digits keeps the value below 1000000000, which fits std::uint32_t, so stoul
    // cannot throw here and the cast cannot truncate. Empty text, signs, spaces and any non-digit
    // are refused before stoul is reached.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    *value = std::uint32_t(std::stoul(text));
    return true;
}

bool parseRange(const std::string& text, std::uint32_t* first, std::uint32_t* last)
{
    // Splits at the first dash: "3-7" gives first 3 and last 7, "7-3" is refused because first
    // must not exceed last, and "3-" or "3-4-5" fail because the text after the first dash must be
    // digits only.
    const std::size_t dash = text.find('-');
    return dash != std::string::npos && parseNumber(text.substr(0, dash), first) &&
           parseNumber(text.substr(dash + 1), last) && *first <= *last;
}

int generate(std::vector<std::string> args)
{
    // Realistic placements differ as real ones do; steady ones hardly at all.
    SyntheticFinger::Contact contact = SyntheticFinger::Contact::Steady;
    // "--realistic" counts only as the first argument; removing it lets the three remaining
    // arguments be checked the same way in both modes.
    if (!args.empty() && args[0] == "--realistic") {
        contact = SyntheticFinger::Contact::Realistic;
        args.erase(args.begin());
    }
    std::uint32_t finger = 0, first = 0, last = 0;
    if (args.size() != 3 || !parseNumber(args[0], &finger)) {
        return usage();
    }
    const SyntheticFinger synthetic(finger);
    std::string error;
    // A plain number in the second place writes one impression to args[2] as a file; anything else
    // must be a range, and args[2] is then a folder.
    if (parseNumber(args[1], &first)) {
        return synthetic.impression(first, contact).savePgm(args[2], &error) ? exitOk : failed(error);
    }
    if (!parseRange(args[1], &first, &last)) {
        return usage();
    }
    std::error_code code;
    // With an error_code, create_directories reports failure through code instead of throwing; a
    // folder that already exists is not an error.
    std::filesystem::create_directories(args[2], code);
    if (code) {
        return failed("cannot create " + args[2] + ": " + code.message());
    }
    // last is at most 999999999, so impression cannot wrap around and the loop ends. For finger 7
    // and range "2-4" it writes f7-2.pgm, f7-3.pgm and f7-4.pgm; the first failed save stops it
    // and leaves earlier files in place.
    for (std::uint32_t impression = first; impression <= last; ++impression) {
        const std::string path =
            args[2] + "/f" + std::to_string(finger) + "-" + std::to_string(impression) + ".pgm";
        if (!synthetic.impression(impression, contact).savePgm(path, &error)) {
            return failed(error);
        }
    }
    return exitOk;
}

int place(const VirtualScanner& scanner, const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        return usage();
    }
    engine::GreyImage image;
    std::string error;
    // The short-circuit tries place only on an image that loaded, and error holds the text of
    // whichever step failed.
    if (!engine::GreyImage::loadPgm(args[0], &image, &error) || !scanner.place(image, &error)) {
        return failed(error);
    }
    return exitOk;
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* error)
{
    AtomicFile file(path);
    // The three AtomicFile steps run in order and stop at the first failure; its reason is then
    // prefixed with the path.
    if (file.create(*error) && file.write(bytes.data(), bytes.size(), *error) && file.commit(*error)) {
        return true;
    }
    *error = "cannot write " + path + ": " + *error;
    return false;
}

int enroll(const std::vector<std::string>& args)
{
    // args[0] is the output template and every later argument is an image, so at least one image
    // is required.
    if (args.size() < 2) {
        return usage();
    }
    std::vector<std::vector<engine::Minutia>> samples;
    std::string error;
    // Each image is loaded, reduced to minutiae and checked as enrollable before the next one is
    // read; the first bad image ends the command before anything is written.
    for (std::size_t i = 1; i < args.size(); ++i) {
        engine::GreyImage image;
        if (!engine::GreyImage::loadPgm(args[i], &image, &error)) {
            return failed(error);
        }
        samples.push_back(engine::MinutiaeExtractor::extract(image));
        if (!engine::SampleQuality::enrollable(samples.back())) {
            return failed(args[i] + " shows too little of a finger");
        }
    }
    // When the samples are judged not to come from one finger, nothing is written.
    const engine::Enrollment::Result result = engine::Enrollment::build(samples);
    if (!result.consistent) {
        return failed("the images do not come from one finger");
    }
    if (!writeFile(args[0], result.bytes, &error)) {
        return failed(error);
    }
    // On success prints the template path, its size in bytes and its quality.
    std::printf("%s: %zu bytes, quality %u\n", args[0].c_str(), result.bytes.size(), result.quality);
    return exitOk;
}

// Only reads the scanner's state; nothing is changed.
int status(const VirtualScanner& scanner)
{
    std::printf("folder: %s\n", scanner.folder().c_str());
    std::printf("scanner: %s\n", scanner.plugged() ? "plugged" : "unplugged");
    std::printf("fingers waiting: %zu\n", scanner.queued());
    std::printf("next finger fake: %s\n", scanner.fakePending() ? "yes" : "no");
    return exitOk;
}

// Turns a scanner call's success flag and error text into an exit status.
int simple(bool done, const std::string& error)
{
    return done ? exitOk : failed(error);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        return usage();
    }
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    // One scanner object serves every command; generate and enroll never use it.
    const VirtualScanner scanner;
    std::string error;
    if (command == "generate") {
        return generate(args);
    }
    if (command == "place") {
        return place(scanner, args);
    }
    if (command == "enroll") {
        return enroll(args);
    }
    // The commands below take no arguments, so any extra argument is a usage error before the name
    // is even matched: "plug x" prints the usage. A name matching nothing also ends in usage.
    if (!args.empty()) {
        return usage();
    }
    if (command == "plug") {
        return simple(scanner.plug(&error), error);
    }
    if (command == "unplug") {
        return simple(scanner.unplug(&error), error);
    }
    if (command == "fake") {
        return simple(scanner.markFake(&error), error);
    }
    if (command == "status") {
        return status(scanner);
    }
    // Help goes to stdout with status 0, unlike a usage error, which goes to stderr with status 2.
    if (command == "help" || command == "--help" || command == "-h") {
        std::fputs(usageText, stdout);
        return exitOk;
    }
    return usage();
}
