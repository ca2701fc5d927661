#include "MigrateCommand.h"

#include "AdminArguments.h"
#include "AdminDatabase.h"
#include "AdminOutput.h"
#include "store/DatabaseSetting.h"
#include "store/FirmCopy.h"
#include "store/quorvDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

int failed(const QString& reason)
{
    AdminOutput::complain(reason);
    AdminOutput::complain(QStringLiteral("搬移失敗."));
    return 1;
}

int reported(const std::vector<FirmCopy::Count>& counts)
{
    std::int64_t total = 0;
    for (const FirmCopy::Count& count : counts) {
        AdminOutput::say(
            QStringLiteral("%1 %2 筆").arg(QString::fromStdString(count.table), -14).arg(count.records, 9));
        total += count.records;
    }
    AdminOutput::say(QStringLiteral("搬移完成: %1 筆記錄, 逐筆核對無誤.").arg(total));
    return 0;
}

// A station punching on meanwhile would leave its punches behind in the old database.
bool openQuietSource(quorvDatabase& source)
{
    if (!AdminDatabase::openExisting(source)) {
        return false;
    }
    if (source.getUsers() > 1) {
        source.commit();
        AdminOutput::complain(QStringLiteral("打卡站仍在使用資料庫; 請先關閉所有打卡站."));
        return false;
    }
    source.commit();
    return true;
}

int toServer(const QString& destination)
{
    quorvDatabase source;
    if (!openQuietSource(source)) {
        return failed(QStringLiteral("Tavrin.qor 沒有搬移."));
    }
    quorvDatabase server;
    if (!server.openOnServer(destination.toStdString())) {
        // Only the first line, in our words: libpq's reason below it may quote a piece of a
        // connection string it could not parse, a password too.
        return failed(server.errorText().section(QLatin1Char('\n'), 0, 0));
    }
    FirmCopy copy(source, server);
    return copy.copyIntoEmpty() ? reported(copy.counts()) : failed(copy.errorText());
}

// The file is made under a temporary name beside its place and linked there once every record
// has been checked: never over an existing file, and never half made.
int toFile(const QString& destination)
{
    const QFileInfo target(QDir::current().filePath(destination));
    if (target.exists() || target.isSymLink()) {
        return failed(QStringLiteral("%1 已存在; 請給一個新的檔案名稱.").arg(destination));
    }
    quorvDatabase source;
    if (!openQuietSource(source)) {
        return failed(QStringLiteral("伺服器的資料沒有搬移."));
    }
    QTemporaryDir staging(
        target.absoluteDir().filePath(QStringLiteral(".%1-migrate-XXXXXX").arg(target.fileName())));
    if (!staging.isValid()) {
        return failed(QStringLiteral("無法建立暫存資料夾: %1").arg(staging.errorString()));
    }
    const QString made = QDir(staging.path()).filePath(target.fileName());
    std::vector<FirmCopy::Count> counts;
    QString error;
    if (!FirmCopy::intoNewFile(source, made, counts, error)) {
        return failed(error);
    }
    if (::link(QFile::encodeName(made).constData(),
               QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        return failed(
            QStringLiteral("無法建立 %1: %2").arg(destination, QString::fromLocal8Bit(std::strerror(errno))));
    }
    return reported(counts);
}

} // namespace

int MigrateCommand::run(const AdminArguments& arguments)
{
    const DatabaseSetting setting = DatabaseSetting::read(QDir::currentPath());
    if (!setting.isValid()) {
        return failed(setting.errorText());
    }
    const QString destination = arguments.plain().first();
    return setting.isServer() ? toFile(destination) : toServer(destination);
}
