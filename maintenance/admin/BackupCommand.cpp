/*
 * Backs up the firm's database for tavrin-admin, either to a named archive or into a rotation
 * folder. Options are checked before the database is opened, so a wrong argument returns 2 without
 * touching it. TBackupFile writes the volumes while DatabaseArchive or BackupRotation drives the
 * backup. The OnNeedDisk callback collects the names of further volumes, and those names are
 * printed only after a successful run.
 */
#include "BackupCommand.h"

#include "AdminArguments.h"
#include "AdminDatabase.h"
#include "AdminOutput.h"
#include "TerminalProgress.h"
#include "maintenance/BackupRotation.h"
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
    // The upper bound is qint32's maximum, because run hands this value to setMaxSize as a qint32.
    if (!number || bytes < 0 || bytes > std::numeric_limits<qint32>::max()) {
        AdminOutput::complain(QStringLiteral("--max-size 要是位元組數, 0 表示不分開."));
        return -1;
    }
    // 0 means no splitting. Any other value must be at least TBackupFile::smallestMaxSize.
    if (bytes != 0 && bytes < smallest) {
        AdminOutput::complain(QStringLiteral("每個備份檔最少要 %1 位元組.").arg(smallest));
        return -1;
    }
    return bytes;
}

// How many archives --rotate keeps; 0 after complaining when the option is wrong.
int keptOf(const AdminArguments& arguments)
{
    const QString option = QStringLiteral("--keep");
    if (!arguments.has(option))
        return 7;
    bool number = false;
    const int kept = arguments.value(option).toInt(&number);
    // Returning 0 doubles as the error signal, because the valid range starts at 1.
    if (!number || kept < 1 || kept > 1000) {
        AdminOutput::complain(QStringLiteral("--keep 要是 1 至 1000 的數目."));
        return 0;
    }
    return kept;
}

int failed(const QString& reason)
{
    AdminOutput::complain(reason);
    AdminOutput::complain(QStringLiteral("備份失敗."));
    return 1;
}

} // namespace

int BackupCommand::run(const AdminArguments& arguments)
{
    const qint64 maxSize = maxSizeOf(arguments);
    if (maxSize < 0)
        return 2;
    const bool rotating = arguments.has(QStringLiteral("--rotate"));
    const int kept = rotating ? keptOf(arguments) : 0;
    if (rotating && kept == 0)
        return 2;
    // --keep without --rotate is rejected rather than ignored.
    if (!rotating && arguments.has(QStringLiteral("--keep"))) {
        AdminOutput::complain(QStringLiteral("--keep 只用於 --rotate."));
        return 2;
    }
    quorvDatabase db;
    if (!AdminDatabase::openExisting(db)) {
        AdminOutput::complain(QStringLiteral("備份失敗."));
        return 1;
    }
    TBackupFile archive;
    // maxSizeOf has already bounded the value to the qint32 range, and 0 keeps volumes unsplit.
    archive.setMaxSize(qint32(maxSize));
    BackupRotation rotation(arguments.value(QStringLiteral("--rotate")));
    const QString named = rotating ? QString() : arguments.plain().first();
    // Written as a lambda so the name is read when a further volume or the final listing needs it,
    // not before the backup runs.
    const auto archiveName = [&] { return rotating ? rotation.archiveName() : named; };
    // Named once written: a failed backup leaves no volume behind.
    QStringList further;
    // Returning true lets the backup go on into volume number volume.
    archive.OnNeedDisk = [&](int volume) {
        further << TBackupFile::volumeName(archiveName(), volume);
        return true;
    };
    bool written = false;
    DatabaseArchive database(archive);
    {
        // The braces end the progress display before the database is closed and the result lines
        // are printed.
        TerminalProgress progress(archive);
        written = rotating ? rotation.backup(db, archive, kept) : database.backup(db, named);
    }
    db.close();
    if (!written)
        return failed(rotating ? rotation.errorText() : database.errorText());
    // The names are printed when rotating, where the name comes from the time, or when the archive
    // was split. A single named archive prints nothing here.
    if (rotating || !further.isEmpty())
        AdminOutput::say((QStringList{archiveName()} + further).join(QLatin1Char('\n')));
    for (const QString& file : rotation.removed())
        AdminOutput::say(QStringLiteral("已刪除 %1").arg(file));
    AdminOutput::say(QStringLiteral("備份完成."));
    return 0;
}
