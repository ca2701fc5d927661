#include "VerifyCommand.h"

#include "AdminOutput.h"
#include "maintenance/TBackupFile.h"

#include <QFileInfo>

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
    if (arguments.size() != 1) {
        AdminOutput::complain(QStringLiteral("usage: tavrin-admin verify ARCHIVE"));
        return 2;
    }
    const QString archiveName = arguments.first();
    if (!QFileInfo(archiveName).isFile()) {
        AdminOutput::complain(QStringLiteral("檔案不存在."));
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
    AdminOutput::say(QStringLiteral("%1: sound").arg(archiveName));
    return 0;
}
