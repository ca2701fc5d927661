#include "BackupCommand.h"

#include "AdminOutput.h"
#include "TerminalProgress.h"
#include "maintenance/DatabaseArchive.h"
#include "maintenance/TBackupFile.h"
#include "store/quorvDatabase.h"

#include <QFileInfo>

#include <limits>

namespace {

const char* const usage = "usage: tavrin-admin backup ARCHIVE [--max-size BYTES]";

// The size limit of one volume, 0 for none; -1 when the arguments are wrong.
qint64 maxSizeOf(const QStringList& arguments)
{
    if (arguments.size() == 1)
        return 0;
    if (arguments.size() != 3 || arguments.at(1) != QLatin1String("--max-size"))
        return -1;
    bool number = false;
    const qint64 bytes = arguments.at(2).toLongLong(&number);
    return number && bytes >= 0 && bytes <= std::numeric_limits<qint32>::max() ? bytes : -1;
}

} // namespace

int BackupCommand::run(const QStringList& arguments)
{
    const qint64 maxSize = arguments.isEmpty() ? -1 : maxSizeOf(arguments);
    if (maxSize < 0) {
        AdminOutput::complain(QLatin1String(usage));
        return 2;
    }
    const QString archiveName = arguments.first();
    if (!QFileInfo::exists(QStringLiteral("Tavrin.qor"))) {
        AdminOutput::complain(QStringLiteral("Tavrin.qor: 檔案不存在."));
        AdminOutput::complain(QStringLiteral("備份失敗."));
        return 1;
    }
    quorvDatabase db;
    if (!db.open(QStringLiteral("Tavrin"))) {
        AdminOutput::complain(db.errorText());
        AdminOutput::complain(QStringLiteral("備份失敗."));
        return 1;
    }
    TBackupFile archive;
    archive.setMaxSize(qint32(maxSize));
    archive.OnNeedDisk = [&](int volume) {
        AdminOutput::say(TBackupFile::volumeName(archiveName, volume));
        return true;
    };
    bool written = false;
    DatabaseArchive database(archive);
    {
        TerminalProgress progress(archive);
        written = database.backup(db, archiveName);
    }
    db.close();
    if (!written) {
        AdminOutput::complain(database.errorText());
        AdminOutput::complain(QStringLiteral("備份失敗."));
        return 1;
    }
    AdminOutput::say(QStringLiteral("備份完成."));
    return 0;
}
