/*
 * Reads the database setting of a folder. Each key comes from the environment when it is set and
 * non-empty there, and otherwise from the folder's configuration file, whose "KEY=value" lines
 * readLines loads into a map. read then fills in the connection string and the station name. It
 * checks that the string parses as libpq connection info, and that a password written in the file
 * is not readable by group or others. Either failure sets the error text, which makes isValid()
 * false.
 */
#include "DatabaseSetting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <libpq-fe.h>

#include <map>

namespace {

using Lines = std::map<QString, QString>;

// "KEY=value" lines; blank lines and lines starting with '#' are skipped.
bool readLines(const QString& path, Lines& lines, QString& error)
{
    QFile file(path);
    // A missing file counts as no lines, not as an error, so the environment alone can set up a
    // station. With neither, isServer() is false.
    if (!file.exists()) {
        return true;
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("無法讀取 %1: %2").arg(path, file.errorString());
        return false;
    }
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // equals <= 0 rejects both a line with no '=' (index -1) and one that starts with '='
        // (index 0), such as "=abc", because a key must not be empty.
        if (equals <= 0) {
            error = QStringLiteral("%1 第 %2 行不是 名稱=值").arg(path).arg(number);
            return false;
        }
        // Only the first '=' splits the line, so "A = b=c" gives key "A" and value "b=c". A later
        // line with the same key overwrites an earlier one.
        lines[line.left(equals).trimmed()] = line.mid(equals + 1).trimmed();
    }
    return true;
}

bool holdsPassword(const std::string& connectionString)
{
    // Any "password" keyword with a non-empty value counts. A string libpq cannot parse gives null
    // options, the loop never runs, and the answer is false.
    PQconninfoOption* options = PQconninfoParse(connectionString.c_str(), nullptr);
    bool found = false;
    for (PQconninfoOption* option = options; option && option->keyword; ++option) {
        found = found || (QByteArrayView(option->keyword) == "password" && option->val && *option->val);
    }
    PQconninfoFree(options);
    return found;
}

} // namespace

DatabaseSetting DatabaseSetting::read(const QString& folder)
{
    DatabaseSetting setting;
    const QString path = QDir(folder).filePath(QLatin1String(configurationFile));
    Lines lines;
    // On a read failure the setting keeps an empty connection string and station name, with only
    // the error set.
    if (!readLines(path, lines, setting.m_errorText)) {
        return setting;
    }
    const auto value = [&lines](const char* name) {
        const QString fromEnvironment = qEnvironmentVariable(name);
        // A missing key reads as empty because operator[] inserts an empty value. As a result, the
        // count below always finds TAVRIN_DATABASE, and an absent line is checked as an empty
        // string, which holds no password.
        return fromEnvironment.isEmpty() ? lines[QLatin1String(name)] : fromEnvironment;
    };
    setting.m_connectionString = value("TAVRIN_DATABASE").toStdString();
    setting.m_stationName = value("TAVRIN_STATION");
    if (setting.m_stationName.isEmpty()) {
        setting.m_stationName = QSysInfo::machineHostName();
    }
    if (!setting.m_connectionString.empty()) {
        // libpq's reason quotes pieces of the string, which may be a password.
        PQconninfoOption* options = PQconninfoParse(setting.m_connectionString.c_str(), nullptr);
        if (!options) {
            setting.m_errorText = QStringLiteral("TAVRIN_DATABASE 不是有效的連線設定");
        }
        PQconninfoFree(options);
    }
    // Like libpq's own password file: a password is kept only where no one else can read it.
    const bool passwordInFile = lines.count(QStringLiteral("TAVRIN_DATABASE")) &&
                                holdsPassword(lines[QStringLiteral("TAVRIN_DATABASE")].toStdString());
    // The check looks at the file's own line even when the environment overrides it. For example,
    // mode 644 carries group and other read bits and fails, while 600 passes. It runs only when no
    // earlier error was set.
    if (setting.isValid() && passwordInFile &&
        (QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther))) {
        setting.m_errorText =
            QStringLiteral("%1 含有資料庫密碼, 但其他使用者也可以讀取它; 請執行 chmod 600 %1").arg(path);
    }
    return setting;
}
