#include "BackupCommand.h"

#include "AdminArguments.h"
#include "AdminDatabase.h"
#include "AdminOutput.h"
#include "TerminalProgress.h"
#include "maintenance/DatabaseArchive.h"
#include "maintenance/TBackupFile.h"
#include "store/quorvDatabase.h"

#include <limits>

namespace {

// The size limit of one volume, 0 for none; -1 after complaining when the option is wrong.
qint64 maxSizeOf(const AdminArguments& arguments)
{
    const QString option = QStringLiteral("--max-size");
    if (!arguments.has(option))
        return 0;
    bool number = false;
    const qint64 bytes = arguments.value(option).toLongLong(&number);
    const qint64 smallest = TBackupFile::smallestMaxSize();
    if (!number || bytes < 0 || bytes > std::numeric_limits<qint32>::max()) {
        AdminOutput::complain(QStringLiteral("--max-size 要是位元組數, 0 表示不分開."));
        return -1;
    }
    if (bytes != 0 && bytes < smallest) {
        AdminOutput::complain(QStringLiteral("每個備份檔最少要 %1 位元組.").arg(smallest));
        return -1;
    }
    return bytes;
}

} // namespace

int BackupCommand::run(const AdminArguments& arguments)
{
    const qint64 maxSize = maxSizeOf(arguments);
    if (maxSize < 0)
        return 2;
    const QString archiveName = arguments.plain().first();
    quorvDatabase db;
    if (!AdminDatabase::openExisting(db)) {
        AdminOutput::complain(QStringLiteral("備份失敗."));
        return 1;
    }
    TBackupFile archive;
    archive.setMaxSize(qint32(maxSize));
    // Named once written: a failed backup leaves no volume behind.
    QStringList volumes{archiveName};
    archive.OnNeedDisk = [&](int volume) {
        volumes << TBackupFile::volumeName(archiveName, volume);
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
    if (volumes.size() > 1)
        AdminOutput::say(volumes.join(QLatin1Char('\n')));
    AdminOutput::say(QStringLiteral("備份完成."));
    return 0;
}
