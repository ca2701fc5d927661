#include "DatabaseArchive.h"

#include "TBackupFile.h"
#include "store/DatabaseFileLock.h"
#include "store/FirmCopy.h"
#include "store/Schema.h"
#include "store/quorvDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The write-ahead log and its index belong to the file they were written for.
const char* const companions[] = {"-wal", "-shm"};

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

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

// A hidden folder of the owner's only beside the database, for a file on its way in or out.
QString stagingPattern(const QString& folder, const QString& fileName, const char* purpose)
{
    return QDir(folder).filePath(QStringLiteral(".%1-%2-XXXXXX").arg(fileName, QLatin1String(purpose)));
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
        return fail(QStringLiteral("資料庫未開啟"));
    db.commit();
    // The archive reads a copy: the station's own file is read by SQLite alone (see copyFileTo).
    const QString fileName =
        db.isServer() ? db.databaseName() + QStringLiteral(".qor") : QFileInfo(db.filePath()).fileName();
    QTemporaryDir staging(stagingPattern(db.rootPath(), fileName, "backup"));
    if (!staging.isValid())
        return fail(QStringLiteral("無法建立暫存資料夾: %1").arg(staging.errorString()));
    const QString snapshot = QDir(staging.path()).filePath(fileName);
    if (!snapshotInto(db, snapshot))
        return false;
    // Stored under the database's own name, as archives have always named it.
    const QString storedName = db.isServer() ? snapshot : db.filePath();
    return m_archive.BackupNamed({{snapshot, storedName}}, archiveName) || fail(m_archive.errorText());
}

// One committed state of the database as a file of its own: the server's tables copied into a new
// embedded database, or the embedded file copied page by page. Stations go on punching meanwhile.
bool DatabaseArchive::snapshotInto(quorvDatabase& db, const QString& snapshot)
{
    QString error;
    if (!db.isServer())
        return db.copyFileTo(snapshot, error) || fail(error);
    std::vector<FirmCopy::Count> counts;
    return FirmCopy::intoNewFile(db, snapshot, counts, error) || fail(error);
}

QString DatabaseArchive::stage(const QString& archiveName, const QString& folder, const QString& fileName)
{
    m_archive.setAllowedNames({fileName});
    if (!m_archive.Restore(archiveName, folder)) {
        fail(m_archive.errorText());
        return {};
    }
    const QString staged = QDir(folder).filePath(fileName);
    if (!QFileInfo::exists(staged)) {
        fail(QStringLiteral("%1 中沒有 %2").arg(archiveName, fileName));
        return {};
    }
    QString error;
    if (!Schema::isSoundFile(staged, error)) {
        fail(QStringLiteral("%1 中的資料庫不能使用: %2").arg(archiveName, error));
        return {};
    }
    return staged;
}

bool DatabaseArchive::restoreOnServer(const QString& archiveName, quorvDatabase& db)
{
    m_error.clear();
    m_inUse = false;
    if (!db.isOpen())
        return fail(QStringLiteral("資料庫未開啟"));
    const int others = db.getUsers() - 1;
    db.commit();
    if (others > 0) {
        m_inUse = true;
        return fail(QStringLiteral("還有 %1 個打卡站連線到資料庫; 請先關閉它們").arg(others));
    }
    const QString fileName = db.databaseName() + QStringLiteral(".qor");
    QTemporaryDir staging(stagingPattern(db.rootPath(), fileName, "restore"));
    if (!staging.isValid())
        return fail(QStringLiteral("無法建立暫存資料夾: %1").arg(staging.errorString()));
    const QString staged = stage(archiveName, staging.path(), fileName);
    if (staged.isEmpty())
        return false;
    quorvDatabase file;
    if (!file.openEmbedded(staged))
        return fail(file.errorText());
    FirmCopy copy(file, db);
    return copy.replaceAll() || fail(copy.errorText());
}

bool DatabaseArchive::restore(const QString& archiveName, const QString& databaseFile)
{
    m_error.clear();
    m_inUse = false;
    const QFileInfo target(databaseFile);
    if (target.isSymLink())
        return fail(QStringLiteral("%1 是符號連結; 請把資料庫檔案本身放在這裡").arg(databaseFile));
    DatabaseFileLock lock;
    if (target.exists() && !lock.tryLock(target.absoluteFilePath())) {
        m_inUse = lock.isHeldByOther();
        return fail(m_inUse ? QStringLiteral("打卡站正在使用 %1").arg(databaseFile) : lock.errorText());
    }
    QTemporaryDir staging(stagingPattern(target.absolutePath(), target.fileName(), "restore"));
    if (!staging.isValid())
        return fail(QStringLiteral("無法建立暫存資料夾: %1").arg(staging.errorString()));
    const QString staged = stage(archiveName, staging.path(), target.fileName());
    if (staged.isEmpty())
        return false;
    if (!settleLog(target.absoluteFilePath()))
        return false;
    return replaceDatabase(staged, target.absoluteFilePath(), staging.path());
}

// Copies the current database's log into it, so that a crash while it is being replaced leaves a
// whole database behind whichever file holds the name. A file that is not a sound database of
// this system is replaced as it is: it would not be opened anyway.
bool DatabaseArchive::settleLog(const QString& databaseFile)
{
    QString error;
    sqlite3* db = QFileInfo::exists(databaseFile + QLatin1String("-wal"))
                      ? Schema::openIfSound(databaseFile, error)
                      : nullptr;
    if (!db)
        return true;
    const bool settled =
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK;
    if (!settled)
        error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close(db);
    return settled || fail(QStringLiteral("無法把 %1 的記錄寫入資料庫: %2").arg(databaseFile, error));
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
            const QString reason = systemReason();
            putBack();
            return fail(QStringLiteral("無法移開 %1: %2").arg(companion, reason));
        }
        moved << QLatin1String(suffix);
    }
    if (!renameFile(staged, databaseFile)) {
        const QString reason = systemReason();
        putBack();
        return fail(QStringLiteral("無法以修復的資料庫取代 %1: %2").arg(databaseFile, reason));
    }
    syncFolder(QFileInfo(databaseFile).absolutePath());
    return true;
}
