#include "DatabaseArchive.h"

#include "TBackupFile.h"
#include "store/DatabaseFileLock.h"
#include "store/Schema.h"
#include "store/quorvDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The write-ahead log and its index belong to the file they were written for.
const char* const companions[] = {"-wal", "-shm"};

bool renameFile(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Makes a rename in the folder survive a power cut.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool DatabaseArchive::fail(const QString& text)
{
    m_error = text;
    return false;
}

bool DatabaseArchive::backup(quorvDatabase& db, const QString& archiveName)
{
    m_error.clear();
    m_inUse = false;
    if (!db.isOpen())
        return fail(QStringLiteral("the database is not open"));
    db.commit();
    db.lock();
    QString error;
    if (!db.checkpointAll(&error)) {
        db.rollback();
        return fail(error);
    }
    const bool written = m_archive.Backup({db.filePath()}, archiveName);
    db.commit();
    return written || fail(m_archive.errorText());
}

bool DatabaseArchive::restore(const QString& archiveName, const QString& databaseFile)
{
    m_error.clear();
    m_inUse = false;
    const QFileInfo target(databaseFile);
    DatabaseFileLock lock;
    if (target.exists() && !lock.tryLock(target.absoluteFilePath())) {
        m_inUse = lock.isHeldByOther();
        return fail(lock.errorText());
    }
    QTemporaryDir staging(
        target.absoluteDir().filePath(QStringLiteral(".%1-restore-XXXXXX").arg(target.fileName())));
    if (!staging.isValid())
        return fail(staging.errorString());
    m_archive.setAllowedNames({target.fileName()});
    if (!m_archive.Restore(archiveName, staging.path()))
        return fail(m_archive.errorText());
    const QString staged = QDir(staging.path()).filePath(target.fileName());
    if (!QFileInfo::exists(staged))
        return fail(QStringLiteral("%1 holds no %2").arg(archiveName, target.fileName()));
    QString error;
    if (!Schema::isSoundFile(staged, &error))
        return fail(QStringLiteral("%1 does not hold a sound database: %2").arg(archiveName, error));
    return replaceDatabase(staged, target.absoluteFilePath(), staging.path());
}

// Moves the old log files aside first, so that they can never be applied to the new file, and
// back again when the new file cannot be put in place.
bool DatabaseArchive::replaceDatabase(const QString& staged, const QString& databaseFile,
                                      const QString& aside)
{
    QStringList moved;
    const auto asideName = [&](const QString& suffix) {
        return QDir(aside).filePath(QLatin1String("old") + suffix);
    };
    const auto putBack = [&] {
        for (const QString& suffix : moved)
            renameFile(asideName(suffix), databaseFile + suffix);
    };
    for (const char* suffix : companions) {
        const QString companion = databaseFile + QLatin1String(suffix);
        if (!QFileInfo::exists(companion))
            continue;
        if (!renameFile(companion, asideName(QLatin1String(suffix)))) {
            putBack();
            return fail(QStringLiteral("cannot move %1 aside").arg(companion));
        }
        moved << QLatin1String(suffix);
    }
    if (!renameFile(staged, databaseFile)) {
        putBack();
        return fail(QStringLiteral("cannot put the restored database in place of %1").arg(databaseFile));
    }
    syncFolder(QFileInfo(databaseFile).absolutePath());
    return true;
}
