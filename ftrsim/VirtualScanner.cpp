/*
 * Keeps the simulated scanner's spool folder, with no state in memory beyond the folder path, so
 * every call reads the file system afresh. plug and unplug create and remove a marker file. place
 * writes a frame as a hidden PGM in the folder and renames it into "queue/", so a frame appears
 * there only once complete. peek and take pick the queued file whose name sorts first. Names begin
 * with a zero-padded nanosecond time, so name order is placement order. A "-fake.pgm" ending
 * carries markFake's mark from the writer to the reader.
 */
#include "VirtualScanner.h"

#include "ftrsim.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ftrsim {

namespace {

const char* const pluggedMarker = "plugged";
const char* const fakeMarker = "fake";
const char* const queueFolder = "queue";
const char* const fakeSuffix = "-fake.pgm";

bool endsWith(const std::string& text, const std::string& end)
{
    // The size test comes first so compare never starts before the text; e.g. "a.pgm" against
    // ".pgm" compares 4 characters from offset 1.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Creates the file empty or truncates it; a stream that failed to open also fails flush, so the
// result says whether the file could be written.
bool touch(const fs::path& path, std::string* error)
{
    std::ofstream out(path, std::ios::trunc);
    if (!out.flush()) {
        *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

// Names sort in the order the placements were made: time in nanoseconds, then process and count.
std::string placementName(bool fake)
{
    // Shared by all threads through the atomic; the modulo keeps it to the six digits of %06u,
    // e.g. 1234567 becomes 234567.
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    char name[96];
    // Padding the time to 20 digits lets plain string comparison in oldest() order by time; pid
    // and counter separate placements made in the same nanosecond.
    std::snprintf(name, sizeof name, "%020lld-%08d-%06u%s", static_cast<long long>(now), int(getpid()),
                  counter++ % 1000000, fake ? fakeSuffix : ".pgm");
    return name;
}

} // namespace

std::string VirtualScanner::defaultFolder()
{
    // An empty FTRSIM_DEVICE counts as unset and falls through to the default.
    if (const char* device = std::getenv("FTRSIM_DEVICE"); device && *device) {
        return device;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // E.g. with XDG_RUNTIME_DIR unset and uid 1000 the folder is "/tmp/ftrsim-1000".
    const std::string base = runtime && *runtime ? runtime : "/tmp";
    return base + "/ftrsim-" + std::to_string(getuid());
}

// Whoever can write the folder can put fingers on the scanner: it must be ours alone.
bool VirtualScanner::folderIsPrivate() const
{
    struct stat info;
    // Needs a directory, owned by the calling user, with neither group nor other write bits set.
    return ::stat(m_folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool VirtualScanner::plugged() const
{
    std::error_code code;
    // A marker in a folder others could write still reads as unplugged.
    return folderIsPrivate() && fs::exists(fs::path(m_folder) / pluggedMarker, code);
}

bool VirtualScanner::plug(std::string* error) const
{
    std::error_code code;
    const bool created = fs::create_directories(fs::path(m_folder) / queueFolder, code);
    // create_directories is true only when it made something, so mode 0700 is set only on a new
    // folder; an existing one keeps its mode and must pass the check below.
    if (created) {
        fs::permissions(m_folder, fs::perms::owner_all, code);
    }
    if (code) {
        *error = "cannot create " + m_folder + ": " + code.message();
        return false;
    }
    if (!folderIsPrivate()) {
        *error = m_folder + " must be a folder that only you can write to";
        return false;
    }
    return touch(fs::path(m_folder) / pluggedMarker, error);
}

bool VirtualScanner::unplug(std::string* error) const
{
    std::error_code code;
    // Removing an absent marker is no error, so unplugging twice succeeds.
    fs::remove(fs::path(m_folder) / pluggedMarker, code);
    if (code) {
        *error = "cannot unplug " + m_folder + ": " + code.message();
        return false;
    }
    return true;
}

bool VirtualScanner::place(const engine::GreyImage& frame, std::string* error) const
{
    if (frame.width != FTRSIM_FRAME_WIDTH || frame.height != FTRSIM_FRAME_HEIGHT) {
        *error = "a placed image must be " + std::to_string(FTRSIM_FRAME_WIDTH) + " x " +
                 std::to_string(FTRSIM_FRAME_HEIGHT) + " pixels";
        return false;
    }
    const fs::path queue = fs::path(m_folder) / queueFolder;
    std::error_code code;
    // The queue may have been deleted since plug, so it is made again here.
    fs::create_directories(queue, code);
    if (code) {
        *error = "cannot create " + queue.string() + ": " + code.message();
        return false;
    }
    // The fake mark belongs to this placement only when this call is the one that removes it.
    const bool fake = fs::remove(fs::path(m_folder) / fakeMarker, code);
    const std::string name = placementName(fake);
    // The dot prefix and the place outside "queue/" keep readers from seeing the file while it is
    // written; the rename below moves it in whole.
    const fs::path temporary = fs::path(m_folder) / ("." + name);
    if (!frame.savePgm(temporary.string(), error)) {
        return false;
    }
    fs::rename(temporary, queue / name, code);
    if (code) {
        // The temporary is removed so failed placements leave nothing behind; this removal's own
        // error is not reported.
        fs::remove(temporary, code);
        *error = "cannot queue " + name + " in " + queue.string();
        return false;
    }
    return true;
}

bool VirtualScanner::markFake(std::string* error) const
{
    std::error_code code;
    // Neither plugged state nor privacy is checked; the mark waits for the next place().
    fs::create_directories(m_folder, code);
    return touch(fs::path(m_folder) / fakeMarker, error);
}

bool VirtualScanner::fakePending() const
{
    std::error_code code;
    return fs::exists(fs::path(m_folder) / fakeMarker, code);
}

std::size_t VirtualScanner::queued() const
{
    std::size_t count = 0;
    std::error_code code;
    // Iteration stops at the first error, so a missing queue folder counts as 0.
    for (fs::directory_iterator it(fs::path(m_folder) / queueFolder, code), end; !code && it != end;
         it.increment(code)) {
        const std::string name = it->path().filename().string();
        // Only visible ".pgm" files count, matching what oldest() would pick.
        count += name.front() != '.' && endsWith(name, ".pgm") ? 1 : 0;
    }
    return count;
}

std::optional<std::string> VirtualScanner::oldest() const
{
    std::optional<std::string> first;
    std::error_code code;
    for (fs::directory_iterator it(fs::path(m_folder) / queueFolder, code), end; !code && it != end;
         it.increment(code)) {
        const std::string name = it->path().filename().string();
        // With fixed-width names, string order is time order: "…0005-…" sorts before "…0010-…".
        if (name.front() != '.' && endsWith(name, ".pgm") && (!first || name < *first)) {
            first = name;
        }
    }
    if (!first) {
        return std::nullopt;
    }
    return (fs::path(m_folder) / queueFolder / *first).string();
}

VirtualScanner::Placement VirtualScanner::read(const std::string& path)
{
    Placement placement;
    placement.fake = endsWith(path, fakeSuffix);
    std::string error;
    engine::GreyImage image;
    // A file that fails to load or has the wrong size still yields a placement, with an empty
    // frame, so take() removes it instead of finding it again forever.
    if (engine::GreyImage::loadPgm(path, &image, &error) && image.width == FTRSIM_FRAME_WIDTH &&
        image.height == FTRSIM_FRAME_HEIGHT) {
        placement.frame = std::move(image);
    }
    return placement;
}

std::optional<VirtualScanner::Placement> VirtualScanner::peek() const
{
    const std::optional<std::string> path = oldest();
    if (!path) {
        return std::nullopt;
    }
    return read(*path);
}

std::optional<VirtualScanner::Placement> VirtualScanner::take() const
{
    // Another reader may claim the same file first; then the next one is ours.
    for (std::optional<std::string> path = oldest(); path; path = oldest()) {
        Placement placement = read(*path);
        std::error_code code;
        // Only the caller whose remove deletes the file gets true; one that lost the race finds it
        // gone and loops to the next oldest.
        if (fs::remove(*path, code)) {
            return placement;
        }
        if (fs::exists(*path, code)) {
            return std::nullopt; // cannot be removed: leave it rather than take it forever
        }
    }
    return std::nullopt;
}

} // namespace ftrsim
