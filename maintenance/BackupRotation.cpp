/*
 * Writes archives named by the current time into one folder through DatabaseArchive, then prunes
 * the oldest. backup() first clears the previous run's error and removal list, creates the folder,
 * names the archive, and writes it. Only when the write succeeds does it call removeBeyond().
 * removeBeyond() lists the matching archives in name order and deletes each one beyond the newest
 * `keep`, together with its numbered volumes. A failed removal stops at that file, leaving the
 * error text and the files already removed in m_removed.
 */
#include "BackupRotation.h"

#include "DatabaseArchive.h"
#include "store/DateTime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The fixed-width time in the name makes the order of names the order of backups.
const QRegularExpression& archivePattern()
{
    // Exactly eight digits, a dash and six digits, as archiveNameNow() writes them. Volume files
    // and any other name in the folder do not match, so the rotation never lists them.
    static const QRegularExpression pattern(QStringLiteral("^Tavrin-\\d{8}-\\d{6}\\.qbf$"));
    return pattern;
}

} // namespace

QString BackupRotation::archiveNameNow() const
{
    const DateTime::Parts now = DateTime::current().parts();
    const QString name = QString::asprintf("Tavrin-%04d%02d%02d-%02d%02d%02d.qbf", now.year, now.month,
                                           now.day, now.hour, now.minute, now.second);
    return QDir(m_folder).filePath(name);
}

QStringList BackupRotation::archives() const
{
    const QDir folder(m_folder);
    QStringList found;
    // QDir::Name sorts by name. Because the times in the names have a fixed width, this is also
    // time order, so the list runs oldest first.
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        if (archivePattern().match(name).hasMatch())
            found << folder.filePath(name);
    }
    return found;
}

bool BackupRotation::backup(quorvDatabase& db, TBackupFile& archive, int keep)
{
    m_removed.clear();
    m_error.clear();
    if (!QDir().mkpath(m_folder)) {
        m_error = QStringLiteral("無法建立資料夾 %1").arg(m_folder);
        return false;
    }
    // The name is fixed before the write starts, so archiveName() reports it even when the write
    // fails.
    m_archiveName = archiveNameNow();
    DatabaseArchive database(archive);
    if (!database.backup(db, m_archiveName)) {
        m_error = database.errorText();
        return false;
    }
    return removeBeyond(keep);
}

bool BackupRotation::removeBeyond(int keep)
{
    const QStringList all = archives();
    // With five archives and keep 3, i runs over 0 and 1, so the two oldest go. With keep 0, every
    // listed archive goes, the one just written included.
    for (qsizetype i = 0; i + keep < all.size(); ++i) {
        // The further volumes first: an archive whose first volume is gone is still counted.
        QStringList files = volumesOf(all[i]);
        files << all[i];
        for (const QString& file : files) {
            if (!QFile::remove(file)) {
                m_error = QStringLiteral("無法刪除 %1").arg(file);
                return false;
            }
            m_removed << file;
        }
    }
    return true;
}

QStringList BackupRotation::volumesOf(const QString& archive) const
{
    const QString stem = QFileInfo(archive).completeBaseName();
    // The stem is escaped so that its characters match literally. A volume is the stem followed by
    // a three-digit extension.
    const QRegularExpression volume(QStringLiteral("^%1\\.\\d{3}$").arg(QRegularExpression::escape(stem)));
    const QDir folder(m_folder);
    QStringList found;
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        if (volume.match(name).hasMatch())
            found << folder.filePath(name);
    }
    return found;
}
