#pragma once

#include "store/BackupRecord.h"

#include <QDate>
#include <QString>

#include <optional>

class quorvDatabase;

// The automatic backups: a rotation of archives named after the database and a slot number
// (Tavrin0.qbf, Tavrin1.qbf, ...) in the backup folder, written on exit and once a day.
class AutomaticBackup
{
public:
    struct Outcome
    {
        bool written = false;
        QString fileName;
        QString error; // why it failed, in words a user can act on
        DateTime at;   // when it was written
    };

    // The settings; the record is made with its defaults when the database has none.
    static BackupRecord settings(quorvDatabase& db);
    // Stores what a user sets (the path trimmed); the rotation slot and the last date stay.
    static void saveSettings(quorvDatabase& db, const BackupRecord& shown);
    // The folder of the automatic backups: the database folder when no path is set.
    static QString folderOf(quorvDatabase& db, const BackupRecord& record);
    // Writes the next slot of the rotation and moves the rotation on. The archive takes its name
    // only when complete, so a failure leaves the slot's older archive as it was.
    static Outcome writeNextSlot(quorvDatabase& db);
    // The backup on exit, when the settings ask for one.
    static std::optional<Outcome> onExit(quorvDatabase& db);
    // A day without an automatic backup yet, while daily backups are on.
    static bool isDailyDue(const BackupRecord& record, const DateTime& now);

    // Whether the day's backup is to be written now. Once it is, it counts as tried today by this
    // station however it ends, so that a full disk is not tried again every minute.
    bool claimDailyIfDue(quorvDatabase& db);

private:
    QDate m_triedOn;
};
