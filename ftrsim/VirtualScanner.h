#pragma once

#include "GreyImage.h"

#include <cstddef>
#include <optional>
#include <string>

namespace ftrsim {

// The simulated scanner: a spool folder shared by the library and the `ftrsim` tool. The device is
// plugged while the folder, the user's own and writable by no one else, holds the "plugged" marker. Each
// placed finger is a PGM file renamed into "queue/" once complete and consumed oldest first; the "fake"
// marker tags the next placement as a fake finger.
class VirtualScanner
{
public:
    struct Placement
    {
        engine::GreyImage frame; // empty when the file is not a readable sensor frame
        bool fake = false;
    };

    // $FTRSIM_DEVICE, else ${XDG_RUNTIME_DIR:-/tmp}/ftrsim-<uid>.
    static std::string defaultFolder();

    VirtualScanner() : VirtualScanner(defaultFolder()) {}
    explicit VirtualScanner(std::string folder) : m_folder(std::move(folder)) {}

    const std::string& folder() const { return m_folder; }

    bool plugged() const;
    bool plug(std::string* error) const;
    bool unplug(std::string* error) const;
    // Queues one finger; the frame must have the sensor's size.
    bool place(const engine::GreyImage& frame, std::string* error) const;
    bool markFake(std::string* error) const;
    bool fakePending() const;
    std::size_t queued() const;

    // The oldest placement, left in the queue.
    std::optional<Placement> peek() const;
    // The oldest placement, removed from the queue.
    std::optional<Placement> take() const;

private:
    bool folderIsPrivate() const;
    std::optional<std::string> oldest() const;
    static Placement read(const std::string& path);

    std::string m_folder;
};

} // namespace ftrsim
