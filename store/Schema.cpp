#include "Schema.h"

#include <QFile>

#include <sqlite3.h>

namespace {

const char* const tableNames[] = {"Branch",     "POsition",    "Employee",    "Work",
                                  "OfficeHour", "ColumnWidth", "BackupRecord"};

const char* const createStatements = R"sql(
CREATE TABLE IF NOT EXISTS Branch (
    oid INTEGER PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    district TEXT NOT NULL DEFAULT '',
    phone TEXT NOT NULL DEFAULT '',
    address TEXT NOT NULL DEFAULT '',
    remark TEXT NOT NULL DEFAULT '');
CREATE INDEX IF NOT EXISTS BranchName ON Branch(name);

CREATE TABLE IF NOT EXISTS POsition (
    oid INTEGER PRIMARY KEY,
    name TEXT NOT NULL DEFAULT '',
    description TEXT NOT NULL DEFAULT '',
    permission INTEGER NOT NULL DEFAULT 1,
    canEarlyLeave INTEGER NOT NULL DEFAULT 0,
    earlyEnter INTEGER NOT NULL DEFAULT 0,
    earlyEnterAward INTEGER NOT NULL DEFAULT 0,
    lateEnter INTEGER NOT NULL DEFAULT 0,
    lateEnterPunish INTEGER NOT NULL DEFAULT 0,
    earlyLeave INTEGER NOT NULL DEFAULT 0,
    earlyLeavePunish INTEGER NOT NULL DEFAULT 0,
    lateLeave INTEGER NOT NULL DEFAULT 0,
    lateLeaveAward INTEGER NOT NULL DEFAULT 0);

CREATE TABLE IF NOT EXISTS Employee (
    oid INTEGER PRIMARY KEY,
    id INTEGER NOT NULL,
    name TEXT NOT NULL DEFAULT '',
    hkid TEXT NOT NULL DEFAULT '',
    phone TEXT NOT NULL DEFAULT '',
    address TEXT NOT NULL DEFAULT '',
    email TEXT NOT NULL DEFAULT '',
    remark TEXT NOT NULL DEFAULT '',
    urgentPerson TEXT NOT NULL DEFAULT '',
    urgentPhone TEXT NOT NULL DEFAULT '',
    urgentRelation TEXT NOT NULL DEFAULT '',
    password TEXT NOT NULL DEFAULT '',
    birthDate INTEGER,
    hireDate INTEGER,
    married INTEGER NOT NULL DEFAULT 0,
    sex INTEGER NOT NULL DEFAULT 0,
    quit INTEGER NOT NULL DEFAULT 0,
    salary INTEGER NOT NULL DEFAULT 0,
    branch INTEGER REFERENCES Branch(oid),
    position INTEGER REFERENCES POsition(oid),
    finger BLOB NOT NULL DEFAULT x'');
CREATE INDEX IF NOT EXISTS EmployeeId ON Employee(id);
CREATE INDEX IF NOT EXISTS EmployeeBranch ON Employee(branch);
CREATE INDEX IF NOT EXISTS EmployeePosition ON Employee(position);

CREATE TABLE IF NOT EXISTS Work (
    oid INTEGER PRIMARY KEY,
    enter INTEGER NOT NULL,
    leave INTEGER NOT NULL,
    lateEnter INTEGER NOT NULL DEFAULT 0,
    lateLeave INTEGER NOT NULL DEFAULT 0,
    employee INTEGER NOT NULL REFERENCES Employee(oid));
CREATE INDEX IF NOT EXISTS WorkEnter ON Work(enter);
CREATE INDEX IF NOT EXISTS WorkEmployee ON Work(employee, enter);
-- The board and the punch read only open records; these keep them off the completed history.
CREATE INDEX IF NOT EXISTS WorkOpen ON Work(enter) WHERE enter = leave;
CREATE INDEX IF NOT EXISTS WorkOpenEmployee ON Work(employee) WHERE enter = leave;

CREATE TABLE IF NOT EXISTS OfficeHour (
    oid INTEGER PRIMARY KEY,
    week INTEGER NOT NULL,
    period INTEGER NOT NULL,
    enterHour INTEGER NOT NULL,
    enterMinute INTEGER NOT NULL,
    leaveHour INTEGER NOT NULL,
    leaveMinute INTEGER NOT NULL,
    position INTEGER NOT NULL REFERENCES POsition(oid) ON DELETE CASCADE);
CREATE INDEX IF NOT EXISTS OfficeHourPosition ON OfficeHour(position, week, period);

CREATE TABLE IF NOT EXISTS ColumnWidth (
    oid INTEGER PRIMARY KEY,
    col INTEGER NOT NULL,
    width INTEGER NOT NULL);

CREATE TABLE IF NOT EXISTS BackupRecord (
    oid INTEGER PRIMARY KEY,
    lastBackupDate INTEGER,
    everytime INTEGER NOT NULL DEFAULT 0,
    everyday INTEGER NOT NULL DEFAULT 1,
    lastBackup INTEGER NOT NULL DEFAULT 0,
    totalBackup INTEGER NOT NULL DEFAULT 7,
    path TEXT NOT NULL DEFAULT '');
)sql";

std::uint32_t bigEndian32(const unsigned char* bytes)
{
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
           (std::uint32_t(bytes[2]) << 8) | std::uint32_t(bytes[3]);
}

} // namespace

bool Schema::headerIsOurs(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    const QByteArray header = file.read(100);
    const auto* bytes = reinterpret_cast<const unsigned char*>(header.constData());
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3", 16))) {
        *error = QStringLiteral("not a database file");
        return false;
    }
    if (bigEndian32(bytes + 68) != std::uint32_t(applicationId)) {
        *error = QStringLiteral("not a database of this system");
        return false;
    }
    // A file cut short of the pages its header counts is damaged. The count is valid only when
    // its version-valid-for number matches the change counter.
    std::uint32_t pageSize = (std::uint32_t(bytes[16]) << 8) | bytes[17];
    if (pageSize == 1) {
        pageSize = 65536;
    }
    const std::uint32_t pageCount = bigEndian32(bytes + 28);
    if (bigEndian32(bytes + 24) == bigEndian32(bytes + 92) && qint64(pageSize) * pageCount > file.size()) {
        *error = QStringLiteral("database file is truncated");
        return false;
    }
    return true;
}

bool Schema::create(sqlite3* db, QString* error)
{
    const QByteArray pragmas = QStringLiteral("PRAGMA application_id=%1; PRAGMA user_version=%2;")
                                   .arg(applicationId)
                                   .arg(version)
                                   .toUtf8();
    for (const char* sql : {pragmas.constData(), createStatements}) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
            sqlite3_free(message);
            return false;
        }
    }
    return true;
}

int Schema::missingTables(sqlite3* db, QString* error)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?", -1,
                           &statement, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return -1;
    }
    int missing = 0;
    for (const char* table : tableNames) {
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, table, -1, SQLITE_STATIC);
        if (sqlite3_step(statement) != SQLITE_ROW) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
            missing = -1;
            break;
        }
        missing += sqlite3_column_int(statement, 0) == 1 ? 0 : 1;
    }
    sqlite3_finalize(statement);
    return missing;
}

bool Schema::isSoundFile(const QString& path, QString* error)
{
    error->clear();
    if (!headerIsOurs(path, error)) {
        return false;
    }
    sqlite3* db = nullptr;
    bool sound = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
                 SQLITE_OK;
    sqlite3_stmt* check = nullptr;
    if (sound && sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK) {
        QString problems;
        while (sqlite3_step(check) == SQLITE_ROW) {
            const QString line =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
            if (line != QLatin1String("ok")) {
                problems += (problems.isEmpty() ? QString() : QStringLiteral("; ")) + line;
            }
        }
        sound = sqlite3_finalize(check) == SQLITE_OK && problems.isEmpty();
        if (!problems.isEmpty()) {
            *error = QStringLiteral("database is damaged: %1").arg(problems);
        }
    } else {
        sound = false;
    }
    if (!sound && error->isEmpty()) {
        *error = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
    }
    if (sound && missingTables(db, error) != 0) {
        sound = false;
        if (error->isEmpty()) {
            *error = QStringLiteral("database lacks tables of this system");
        }
    }
    sqlite3_close(db);
    return sound;
}
