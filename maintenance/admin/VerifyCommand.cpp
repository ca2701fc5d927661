/*
 * Checks an archive and lists its entries. Entries are printed whether or not Verify succeeds, so
 * a damaged archive still shows what was read, followed by the error.
 */
#include "VerifyCommand.h"

#include "AdminArguments.h"
#include "AdminOutput.h"
#include "maintenance/TBackupFile.h"

namespace {

QString entryLine(const TBackupFile::Entry& entry)
{
    // An entry without a valid date gets a placeholder, so the columns stay in place.
    const QString date = entry.date.isValid() ? entry.date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                              : QStringLiteral("(沒有日期)");
    // The size is right-aligned in 12 columns, and the restored name is followed by the stored
    // name in parentheses.
    return QStringLiteral("%1  %2  %3 (%4)")
        .arg(date)
        .arg(entry.size, 12)
        .arg(entry.restoredName, entry.name);
}

} // namespace

int VerifyCommand::run(const AdminArguments& arguments)
{
    const QString archiveName = arguments.plain().first();
    if (!AdminOutput::archiveExists(archiveName)) {
        return 1;
    }
    TBackupFile archive;
    const bool sound = archive.Verify(archiveName);
    for (const TBackupFile::Entry& entry : archive.entries())
        AdminOutput::say(entryLine(entry));
    if (!sound) {
        AdminOutput::complain(archive.errorText());
        return 1;
    }
    AdminOutput::say(QStringLiteral("%1: 備份檔完好.").arg(archiveName));
    return 0;
}
