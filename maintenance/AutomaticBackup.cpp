/*
 * Keeps the single backup settings record and writes backups into rotating numbered slots. Each
 * operation opens its own UnitOfWork, and loadOrCreate inserts a default record the first time it
 * finds none. writeNextSlot advances and commits the slot counter before archiving, then stamps
 * the backup time only if the archive was written. onExit backs up on exit when that setting is
 * on, and claimDailyIfDue tells at most once per day per object that a daily backup is due.
 */
#include "AutomaticBackup.h"

#include "DatabaseArchive.h"
#include "TBackupFile.h"
#include "VolumeSpace.h"
#include "store/BackupRecordTable.h"
#include "store/UnitOfWork.h"
#include "store/quorvDatabase.h"

#include <QDir>
#include <QFileInfo>

#include <limits>

namespace {

QDate dayOf(const DateTime& moment)
{
    const DateTime::Parts parts = moment.parts();
    return QDate(parts.year, parts.month, parts.day);
}

// Inside the caller's write unit.
BackupRecord loadOrCreate(quorvDatabase& db)
{
    // Only the first record is used; a new default record takes the oid the insert returns.
    if (std::optional<BackupRecord> record = BackupRecordTable::first(db))
        return *record;
    BackupRecord record;
    record.oid = BackupRecordTable::insert(db, record);
    return record;
}

// The usual reasons first, in plain words; the archive's own text otherwise.
QString reasonOfFailure(const QString& folder, const QString& databaseFile, const QString& archiveError)
{
    const QFileInfo target(folder);
    if (!target.isDir())
        return QStringLiteral("備份位置 %1 不存在").arg(folder);
    if (!target.isWritable())
        return QStringLiteral("沒有寫入備份位置 %1 的權限").arg(folder);
    const qint64 free = VolumeSpace::freeBytes(folder);
    // A negative free size means it could not be found, and no full-disk reason is given then;
    // otherwise free space is compared with the database file's size.
    if (free >= 0 && free < QFileInfo(databaseFile).size())
        return QStringLiteral("備份位置 %1 的磁碟已滿").arg(folder);
    return archiveError;
}

void stampLastBackup(quorvDatabase& db, const DateTime& at)
{
    UnitOfWork work(db);
    BackupRecord record = loadOrCreate(db);
    record.lastBackupDate = at;
    BackupRecordTable::update(db, record);
    work.commit();
}

} // namespace

BackupRecord AutomaticBackup::settings(quorvDatabase& db)
{
    UnitOfWork work(db);
    const BackupRecord record = loadOrCreate(db);
    work.commit();
    return record;
}

void AutomaticBackup::saveSettings(quorvDatabase& db, const BackupRecord& shown)
{
    UnitOfWork work(db);
    BackupRecord record = loadOrCreate(db);
    record.everytime = shown.everytime;
    record.everyday = shown.everyday;
    record.totalBackup = shown.totalBackup;
    // Only these four fields come from the shown record; the slot counter and the last backup date
    // stay as stored, and the path is trimmed.
    record.path = QString::fromStdString(shown.path).trimmed().toStdString();
    BackupRecordTable::update(db, record);
    work.commit();
}

QString AutomaticBackup::folderOf(quorvDatabase& db, const BackupRecord& record)
{
    const QString path = QString::fromStdString(record.path).trimmed();
    // An empty path means the database's root folder, and a relative one is taken under it.
    return path.isEmpty() ? db.rootPath() : QDir(db.rootPath()).filePath(path);
}

AutomaticBackup::Outcome AutomaticBackup::writeNextSlot(quorvDatabase& db)
{
    UnitOfWork work(db);
    BackupRecord record = loadOrCreate(db);
    // A count lowered below the slot lets that slot be written once more, then starts over at 0.
    const int slot = std::max(0, int(record.lastBackup));
    // With totalBackup 3 the slots go 0, 1, 2, 0 and so on. A totalBackup of 0 or less counts as
    // 1, so slot 0 is written each time, and a negative lastBackup counts as 0.
    record.lastBackup = std::int8_t((slot + 1) % std::max(1, int(record.totalBackup)));
    BackupRecordTable::update(db, record);
    // The counter is committed before the archive is written, so a failed backup still moves on to
    // the next slot.
    work.commit();

    Outcome outcome;
    const QString folder = folderOf(db, record);
    outcome.fileName =
        QDir(folder).filePath(db.databaseName() + QString::number(slot) + QStringLiteral(".qbf"));
    TBackupFile archive;
    archive.setMaxSize(std::numeric_limits<qint32>::max());
    DatabaseArchive database(archive);
    if (!database.backup(db, outcome.fileName)) {
        outcome.error = reasonOfFailure(folder, db.filePath(), database.errorText());
        return outcome;
    }
    outcome.written = true;
    outcome.at = DateTime::current();
    // The date is stamped in a separate unit of work, and only once the archive was written.
    stampLastBackup(db, outcome.at);
    return outcome;
}

std::optional<AutomaticBackup::Outcome> AutomaticBackup::onExit(quorvDatabase& db)
{
    if (!settings(db).everytime)
        return std::nullopt;
    return writeNextSlot(db);
}

bool AutomaticBackup::isDailyDue(const BackupRecord& record, const DateTime& now)
{
    // Due when daily backups are on and either no backup has been stamped yet or the last one fell
    // on another calendar day than now.
    return record.everyday && (!record.lastBackupDate.isSet() || dayOf(record.lastBackupDate) != dayOf(now));
}

bool AutomaticBackup::claimDailyIfDue(quorvDatabase& db)
{
    const DateTime now = DateTime::current();
    // m_triedOn holds the day of the last claim, so a second call on the same day returns false
    // without reading the database, whatever came of that backup.
    if (m_triedOn == dayOf(now))
        return false;
    UnitOfWork reading(db, UnitOfWork::Read);
    // With no record yet, a default BackupRecord is judged and nothing is inserted, since this
    // unit only reads.
    const BackupRecord record = BackupRecordTable::first(db).value_or(BackupRecord());
    reading.commit();
    if (!isDailyDue(record, now))
        return false;
    m_triedOn = dayOf(now);
    return true;
}
