/*
 * Replaces a file by writing a hidden temporary beside it and renaming that over the target.
 * create must come first. Then write, or an outside writer using temporaryPath, fills the
 * temporary. commit sets the mode, flushes the data, renames, and flushes the folder. The
 * destructor closes the descriptor and unlinks the temporary unless the rename happened.
 */
#include "AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// For "data/x.db" this gives "data", for "x.db" it gives ".", and for "/x.db" it gives "/".
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// fsync through a descriptor of its own: the file may have been written by another library.
bool syncPath(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    // close may overwrite errno, which fail() reads afterwards.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return synced;
}

} // namespace

AtomicFile::AtomicFile(std::string target) : m_target(std::move(target)) {}

AtomicFile::~AtomicFile()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    if (!m_committed && !m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
    }
}

bool AtomicFile::create(std::string& error)
{
    // For "data/x.db" the pattern is "data/.x.db.XXXXXX". Staying in the target's folder keeps the
    // rename on one filesystem.
    std::string pattern = folderOf(m_target) + "/." + nameOf(m_target) + ".XXXXXX";
    // mkostemp rewrites the X's in place, so it needs a writable, terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    m_fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_fd < 0) {
        return fail(error);
    }
    m_temporary = name.data();
    return true;
}

bool AtomicFile::write(const void* data, std::size_t size, std::string& error)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(m_fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(error);
        }
        bytes += written;
        size -= std::size_t(written);
    }
    return true;
}

void AtomicFile::setMode(mode_t mode)
{
    m_mode = mode;
    m_modeSet = true;
}

mode_t AtomicFile::finalMode() const
{
    if (m_modeSet) {
        return m_mode;
    }
    struct stat existing
    {
    };
    if (::stat(m_target.c_str(), &existing) == 0) {
        return existing.st_mode & 07777;
    }
    // The umask can only be read by setting it, so it is restored at once. With a umask of 022, a
    // new file gets 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool AtomicFile::commit(std::string& error)
{
    if (m_temporary.empty()) {
        error = "not created";
        return false;
    }
    if (::chmod(m_temporary.c_str(), finalMode()) != 0 || !syncPath(m_temporary, O_RDONLY)) {
        return fail(error);
    }
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        return fail(error);
    }
    // This is set before the folder sync: once renamed, the temporary path names nothing left to
    // delete.
    m_committed = true;
    if (!syncPath(folderOf(m_target), O_RDONLY | O_DIRECTORY)) {
        return fail(error);
    }
    return true;
}

bool AtomicFile::fail(std::string& error)
{
    error = std::strerror(errno);
    return false;
}
