#pragma once

#include <QString>

class TBackupFile;
class quorvDatabase;

// Backs the database file up into an archive and puts it back, so that neither a busy clock
// station nor a damaged archive can leave a broken database behind.
class DatabaseArchive
{
public:
    explicit DatabaseArchive(TBackupFile& archive) : m_archive(archive) {}

    // Archives the open database as one consistent file, copied from one snapshot: commits made
    // before the call are all in it. A server's database is archived as the same file, made from
    // one snapshot of its tables.
    bool backup(quorvDatabase& db, const QString& archiveName);
    // Replaces the database file, which no process may have open, by the one in the archive. The
    // archive's file goes to a temporary file beside it first and is put in place only when it is
    // a sound database of this system; on any failure the database file stays as it was.
    // Restricts the archive to entries of the database file's own name. A database file that is a
    // symbolic link is refused, as the station refuses to open it.
    bool restore(const QString& archiveName, const QString& databaseFile);
    // Replaces every record of the server's database by the archive's, in one unit of work under
    // the write lock, once the archive's file has been checked as restore() checks it. Refused
    // while another station is connected; on any failure the server keeps its records.
    bool restoreOnServer(const QString& archiveName, quorvDatabase& db);

    QString errorText() const { return m_error; }
    // The restore was refused because a clock station has the database open.
    bool databaseInUse() const { return m_inUse; }

private:
    bool fail(const QString& text);
    bool snapshotInto(quorvDatabase& db, const QString& snapshot);
    // Writes the archive's file named fileName into the folder and checks it; its path, or empty.
    QString stage(const QString& archiveName, const QString& folder, const QString& fileName);
    bool settleLog(const QString& databaseFile);
    bool replaceDatabase(const QString& staged, const QString& databaseFile, const QString& aside);

    TBackupFile& m_archive;
    QString m_error;
    bool m_inUse = false;
};
