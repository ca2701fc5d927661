#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

// A file written under a temporary name beside its target and renamed over it only when complete.
// The data and then the folder reach the disk before commit() returns, so after a crash at any
// moment the target is either the old file or the whole new one. An uncommitted temporary file is
// removed. Plain C++, so that the scanner tool can use it too.
class AtomicFile
{
public:
    explicit AtomicFile(std::string target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Each step fails with the system's reason ("No space left on device") in `error`; the caller
    // says which file. Makes the temporary file.
    [[nodiscard]] bool create(std::string& error);
    // For writers that open the file by name themselves (spreadsheets, PDF printing).
    const std::string& temporaryPath() const { return m_temporary; }
    const std::string& target() const { return m_target; }
    [[nodiscard]] bool write(const void* data, std::size_t size, std::string& error);
    // The committed file's mode; without it, the replaced file's, else a new file's under the umask.
    void setMode(mode_t mode);
    // Flushes the file to disk, renames it into place and flushes the folder.
    [[nodiscard]] bool commit(std::string& error);

private:
    static bool fail(std::string& error);
    mode_t finalMode() const;

    std::string m_target;
    std::string m_temporary;
    int m_fd = -1;
    mode_t m_mode = 0;
    bool m_modeSet = false;
    bool m_committed = false;
};
