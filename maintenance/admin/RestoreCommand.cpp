/*
 * Restores an archive, either onto the server named in the folder's setting or into Tavrin.qor of
 * the current folder. TerminalProgress is attached to the archive only for the restore itself. Its
 * scope closes before any message is printed, so the progress line is ended first. A database that
 * is in use gets its own complaint, checked ahead of the general failure.
 */
#include "RestoreCommand.h"

#include "AdminArguments.h"
#include "AdminDatabase.h"
#include "AdminOutput.h"
#include "TerminalProgress.h"
#include "maintenance/DatabaseArchive.h"
#include "maintenance/TBackupFile.h"
#include "store/DatabaseSetting.h"
#include "store/quorvDatabase.h"

#include <QDir>

namespace {

bool restoreOnServer(DatabaseArchive& database, const QString& archiveName)
{
    quorvDatabase db;
    // The restore is not tried when the server cannot be opened.
    return AdminDatabase::openExisting(db) && database.restoreOnServer(archiveName, db);
}

} // namespace

int RestoreCommand::run(const AdminArguments& arguments)
{
    const QString archiveName = arguments.plain().first();
    if (!AdminOutput::archiveExists(archiveName)) {
        return 1;
    }
    TBackupFile archive;
    DatabaseArchive database(archive);
    bool restored = false;
    {
        // The braces end this object before any messages; its destructor unhooks the callback and
        // finishes the progress line.
        TerminalProgress progress(archive);
        restored =
            DatabaseSetting::read(QDir::currentPath()).isServer()
                ? restoreOnServer(database, archiveName)
                : database.restore(archiveName, QDir::current().filePath(QStringLiteral("Tavrin.qor")));
    }
    if (database.databaseInUse()) {
        AdminOutput::complain(database.errorText());
        AdminOutput::complain(QStringLiteral("無法同時問啟."));
        return 1;
    }
    if (!restored) {
        // errorText may be empty, and then only the general failure line is printed.
        if (!database.errorText().isEmpty())
            AdminOutput::complain(database.errorText());
        AdminOutput::complain(QStringLiteral("修復失敗. 請從新執行程式."));
        return 1;
    }
    AdminOutput::say(QStringLiteral("修復完成. 請從新執行程式."));
    return 0;
}
