#pragma once

#include <QString>

// The lock a running clock station holds on its database file for the life of its process.
// Holding it keeps a station from starting on the file; failing to take it means one runs.
class DatabaseFileLock
{
public:
    DatabaseFileLock() = default;
    ~DatabaseFileLock();
    DatabaseFileLock(const DatabaseFileLock&) = delete;
    DatabaseFileLock& operator=(const DatabaseFileLock&) = delete;

    // False when another process holds the file, or it cannot be opened; errorText() says which.
    bool tryLock(const QString& path);
    bool isHeldByOther() const { return m_heldByOther; }
    QString errorText() const { return m_errorText; }

private:
    int m_fd = -1;
    bool m_heldByOther = false;
    QString m_errorText;
};
