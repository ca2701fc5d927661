/*
 * Takes a non-blocking exclusive flock on the database file. On failure it records the system's
 * reason and whether another holder caused it. The destructor releases the lock by closing the
 * descriptor.
 */
#include "DatabaseFileLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

DatabaseFileLock::~DatabaseFileLock()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool DatabaseFileLock::tryLock(const QString& path)
{
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        m_errorText = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        m_heldByOther = errno == EWOULDBLOCK;
        m_errorText = QString::fromLocal8Bit(std::strerror(errno));
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    return true;
}
