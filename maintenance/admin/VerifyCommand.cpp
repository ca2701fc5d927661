#include "VerifyCommand.h"

#include "AdminOutput.h"
#include "maintenance/TBackupFile.h"

namespace {

QString entryLine(const TBackupFile::Entry& entry)
{
    const QString date = entry.date.isValid() ? entry.date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                              : QStringLiteral("(no date)");
    return QStringLiteral("%1  %2  %3").arg(date).arg(entry.size, 12).arg(entry.name);
}

} // namespace

int VerifyCommand::run(const QStringList& arguments)
{
    QString archiveName;
    if (const int status = AdminOutput::takeArchiveArgument(
            arguments, QStringLiteral("usage: tavrin-admin verify ARCHIVE"), &archiveName)) {
        return status;
    }
    TBackupFile archive;
    const bool sound = archive.Verify(archiveName);
    for (const TBackupFile::Entry& entry : archive.entries())
        AdminOutput::say(entryLine(entry));
    if (!sound) {
        AdminOutput::complain(archive.errorText());
        return 1;
    }
    AdminOutput::say(QStringLiteral("%1: sound").arg(archiveName));
    return 0;
}
