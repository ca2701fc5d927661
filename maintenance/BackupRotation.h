#pragma once

#include <QString>
#include <QStringList>

class TBackupFile;
class quorvDatabase;

// Scheduled backups into a folder of their own: archives named by the time they were written
// (Tavrin-YYYYMMDD-HHMMSS.qbf, further volumes .002, .003, ...), of which the newest are kept.
// Files of any other name in the folder are never touched.
class BackupRotation
{
public:
    explicit BackupRotation(const QString& folder) : m_folder(folder) {}

    // Writes a new archive named by the current time, then removes the oldest of the folder's
    // archives beyond `keep`, the new one counted. Nothing is removed when the backup failed.
    bool backup(quorvDatabase& db, TBackupFile& archive, int keep);

    // The archive the last backup wrote, or is writing.
    const QString& archiveName() const { return m_archiveName; }
    // The folder's archives of this rotation, oldest first.
    QStringList archives() const;
    // Every file removed by the last backup, volumes included.
    const QStringList& removed() const { return m_removed; }
    QString errorText() const { return m_error; }

private:
    QString archiveNameNow() const;
    bool removeBeyond(int keep);
    QStringList volumesOf(const QString& archive) const;

    QString m_folder;
    QString m_archiveName;
    QStringList m_removed;
    QString m_error;
};
