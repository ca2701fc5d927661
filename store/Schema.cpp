#include "Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <vector>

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
CREATE INDEX IF NOT EXISTS PositionName ON POsition(name);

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
-- Covers the search dialog: a name filter scans this index, not the rows with their templates.
CREATE INDEX IF NOT EXISTS EmployeeIdName ON Employee(id, name);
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

// Tables added beside the schema's seven. A database without them is still one of this system
// (an older file or archive); opening it adds them.
const char* const addedStatements = R"sql(
-- The employee search's order, read a page at a time from a neighbouring page's last row.
CREATE INDEX IF NOT EXISTS EmployeeNumber ON Employee(id, oid);
CREATE TABLE IF NOT EXISTS WorkChange (
    oid INTEGER PRIMARY KEY,
    work INTEGER NOT NULL,
    employee INTEGER NOT NULL,
    changed INTEGER NOT NULL,
    editor INTEGER,
    enterBefore INTEGER NOT NULL,
    leaveBefore INTEGER NOT NULL,
    lateEnterBefore INTEGER NOT NULL,
    lateLeaveBefore INTEGER NOT NULL,
    enterAfter INTEGER NOT NULL,
    leaveAfter INTEGER NOT NULL,
    lateEnterAfter INTEGER NOT NULL,
    lateLeaveAfter INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS WorkChangeEmployee ON WorkChange(employee);
CREATE INDEX IF NOT EXISTS WorkChangeChanged ON WorkChange(changed);
CREATE TABLE IF NOT EXISTS PunchReceipt (
    token TEXT PRIMARY KEY,
    made INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS PunchReceiptMade ON PunchReceipt(made);

-- One record at most; the reports take their defaults while there is none.
CREATE TABLE IF NOT EXISTS ReportSetting (
    oid INTEGER PRIMARY KEY,
    forgottenHours INTEGER NOT NULL);
)sql";

// A copy of the templates is read again only when this number moved (the server keeps it by a
// trigger of its own kind).
const char* const enrolledVersionStatements = R"sql(
CREATE TABLE IF NOT EXISTS EnrolledVersion (version INTEGER NOT NULL);
INSERT INTO EnrolledVersion (version) SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM EnrolledVersion);
CREATE TRIGGER IF NOT EXISTS EnrolledAdded AFTER INSERT ON Employee
    BEGIN UPDATE EnrolledVersion SET version = version + 1; END;
CREATE TRIGGER IF NOT EXISTS EnrolledAgain AFTER UPDATE OF finger ON Employee
    BEGIN UPDATE EnrolledVersion SET version = version + 1; END;
CREATE TRIGGER IF NOT EXISTS EnrolledRemoved AFTER DELETE ON Employee
    BEGIN UPDATE EnrolledVersion SET version = version + 1; END;
)sql";

// The name searches of the embedded file. A text of three characters or more is found through a
// trigram index; shorter ones through every one- and two-character piece of each name, kept with
// the value the dialog orders by, so that a page is read along that order. Triggers keep both in
// step with every write, whoever makes it.
const char* const searchIndexTemplate = R"sql(
CREATE VIRTUAL TABLE IF NOT EXISTS @TNameText USING fts5(name, content='@T', content_rowid='oid',
    tokenize='trigram');
CREATE TABLE IF NOT EXISTS @TNameGram (
    gram TEXT NOT NULL,
    @O NOT NULL,
    oid INTEGER NOT NULL,
    PRIMARY KEY (gram, @K, oid)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS @TNameGramOwner ON @TNameGram(oid);
CREATE TRIGGER IF NOT EXISTS @TNameAdded AFTER INSERT ON @T BEGIN
    INSERT INTO @TNameText(rowid, name) VALUES (NEW.oid, NEW.name);
    INSERT OR IGNORE INTO @TNameGram @GRAMS(NEW);
END;
CREATE TRIGGER IF NOT EXISTS @TNameRemoved AFTER DELETE ON @T BEGIN
    INSERT INTO @TNameText(@TNameText, rowid, name) VALUES ('delete', OLD.oid, OLD.name);
    DELETE FROM @TNameGram WHERE oid = OLD.oid;
END;
CREATE TRIGGER IF NOT EXISTS @TNameChanged AFTER UPDATE OF @K, name ON @T BEGIN
    INSERT INTO @TNameText(@TNameText, rowid, name) VALUES ('delete', OLD.oid, OLD.name);
    INSERT INTO @TNameText(rowid, name) VALUES (NEW.oid, NEW.name);
    DELETE FROM @TNameGram WHERE oid = OLD.oid;
    INSERT OR IGNORE INTO @TNameGram @GRAMS(NEW);
END;
)sql";

// Fills the search indexes of a table that had rows before they existed.
const char* const searchFillTemplate = R"sql(
INSERT INTO @TNameText(@TNameText) VALUES ('rebuild');
INSERT OR IGNORE INTO @TNameGram @GRAMS(t);
)sql";

// The pieces of a record's name one and two characters long, lowered as LIKE compares them.
// Triggers allow no recursive query: json_each counts the characters off an array of zeros.
const char* const gramsTemplate =
    "SELECT lower(substr(@R.name, j.key + 1, w.n)), @R.@K, @R.oid FROM @SOURCE json_each('[' || "
    "replace(hex(zeroblob(length(@R.name))), '00', '0,') || '0]') j, (SELECT 1 AS n UNION ALL SELECT 2) w "
    "WHERE j.key + w.n <= length(@R.name)";

struct SearchedTable
{
    const char* name;
    const char* orderColumn; // as the search dialog orders it
    const char* orderType;
};
const SearchedTable searchedTables[] = {
    {"Employee", "id", "INTEGER"}, {"POsition", "name", "TEXT"}, {"Branch", "name", "TEXT"}};

QByteArray searchStatements(const char* pattern, const SearchedTable& table)
{
    QString text = QString::fromLatin1(pattern);
    // In a trigger the record is NEW; filling, it is each row t of the table.
    text.replace(QLatin1String("@GRAMS(NEW)"), QString::fromLatin1(gramsTemplate)
                                                   .replace(QLatin1String("@SOURCE "), QString())
                                                   .replace(QLatin1String("@R"), QLatin1String("NEW")));
    text.replace(QLatin1String("@GRAMS(t)"), QString::fromLatin1(gramsTemplate)
                                                 .replace(QLatin1String("@SOURCE"), QLatin1String("@T t,"))
                                                 .replace(QLatin1String("@R"), QLatin1String("t")));
    text.replace(QLatin1String("@O"),
                 QLatin1String(table.orderColumn) + QLatin1Char(' ') + QLatin1String(table.orderType));
    text.replace(QLatin1String("@K"), QLatin1String(table.orderColumn));
    text.replace(QLatin1String("@T"), QLatin1String(table.name));
    return text.toUtf8();
}

bool execute(sqlite3* db, const char* sql, QString& error)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        return false;
    }
    return true;
}

std::uint32_t bigEndian32(const unsigned char* bytes)
{
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
           (std::uint32_t(bytes[2]) << 8) | std::uint32_t(bytes[3]);
}

// Long enough for another station's unit of work, short enough that a stuck lock is reported.
constexpr int busyWaitMilliseconds = 10000;

QString sqliteText(sqlite3* db)
{
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
}

QString damagedText(const QString& path, const QString& reason)
{
    return QStringLiteral("%1 已損壞: %2").arg(path, reason);
}

// SQLite would follow a link and write beside it; a folder or a device is no database file.
bool isPlainFile(const QString& path, QString& error)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        error = QStringLiteral("無法讀取 %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (S_ISLNK(info.st_mode)) {
        error = QStringLiteral("%1 是符號連結; 請把資料庫檔案本身放在這裡").arg(path);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = QStringLiteral("%1 不是一般檔案").arg(path);
        return false;
    }
    return true;
}

// The file type and the application id: bytes that a checkpoint never changes.
bool headerIsOurs(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("無法讀取 %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3", 16))) {
        error = QStringLiteral("%1 不是資料庫檔案").arg(path);
        return false;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(header.constData());
    if (bigEndian32(bytes + 68) != std::uint32_t(Schema::applicationId)) {
        error = QStringLiteral("%1 不是本系統的資料庫").arg(path);
        return false;
    }
    return true;
}

QStringList absentCompanions(const QString& path)
{
    QStringList absent;
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString companion = path + QLatin1String(suffix);
        if (!QFileInfo::exists(companion)) {
            absent << companion;
        }
    }
    return absent;
}

bool queryInteger(sqlite3* db, const char* sql, qint64* value)
{
    sqlite3_stmt* statement = nullptr;
    bool read = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW;
    if (read) {
        *value = sqlite3_column_int64(statement, 0);
    }
    return sqlite3_finalize(statement) == SQLITE_OK && read;
}

// The system never shrinks its file (it does not vacuum), so the pages SQLite counts cover the
// whole file; pages beyond the file's end exist only in the write-ahead log. Counted and measured
// inside one read transaction: a station writing meanwhile cannot checkpoint pages newer than it
// into the file.
QString sizeProblem(sqlite3* db, const QString& path, bool hasLog)
{
    qint64 pageSize = 0;
    qint64 pageCount = 0;
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return sqliteText(db);
    }
    const bool counted =
        queryInteger(db, "PRAGMA page_size", &pageSize) && queryInteger(db, "PRAGMA page_count", &pageCount);
    const QString countError = counted ? QString() : sqliteText(db);
    const qint64 fileSize = QFileInfo(path).size();
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (!counted) {
        return countError;
    }
    if (pageSize <= 0 || fileSize % pageSize != 0 || fileSize > pageSize * pageCount ||
        (fileSize < pageSize * pageCount && !hasLog)) {
        return QStringLiteral("檔案長度 %1 與資料庫的 %2 頁 (每頁 %3) 不符")
            .arg(fileSize)
            .arg(pageCount)
            .arg(pageSize);
    }
    return {};
}

// A full check of every page reads the whole file; above this size it would not fit the
// station's start-up goal, and the attendance history, nearly all of such a file, is left to the
// checks SQLite makes as it reads.
constexpr qint64 fullCheckBytes = 24 * 1024 * 1024;

QString quickCheckProblems(sqlite3* db, const QByteArray& sql)
{
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &check, nullptr) != SQLITE_OK) {
        return sqliteText(db);
    }
    QStringList problems;
    while (sqlite3_step(check) == SQLITE_ROW) {
        const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
        if (line != QLatin1String("ok")) {
            problems << line;
        }
    }
    if (sqlite3_finalize(check) != SQLITE_OK && problems.isEmpty()) {
        problems << sqliteText(db);
    }
    return problems.join(QStringLiteral("; "));
}

QString pageProblems(sqlite3* db, const QString& path)
{
    if (QFileInfo(path).size() <= fullCheckBytes) {
        return quickCheckProblems(db, "PRAGMA quick_check");
    }
    for (const char* table : tableNames) {
        if (qstrcmp(table, "Work") != 0) {
            const QString problems = quickCheckProblems(db, QByteArray("PRAGMA quick_check(") + table + ')');
            if (!problems.isEmpty()) {
                return problems;
            }
        }
    }
    return {};
}

// The system never reserves bytes at the end of its pages; a header that says so is damaged.
QString reserveProblem(sqlite3* db)
{
    int reserved = -1;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserved) != SQLITE_OK ||
        reserved != 0) {
        return QStringLiteral("每頁保留了 %1 位元組").arg(reserved);
    }
    return {};
}

// A write transaction that is begun and rolled back writes nothing, yet fails on a file SQLite
// would only read. Busy means a running station holds the write lock: the file is writable.
QString writeProblem(sqlite3* db)
{
    sqlite3_busy_timeout(db, 0);
    const int result = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, busyWaitMilliseconds);
    if (result == SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return {};
    }
    return (result & 0xff) == SQLITE_BUSY ? QString() : sqliteText(db);
}

// Checks a file that SQLite has opened and recovered: still ours, its header and size consistent,
// writable, and its pages sound.
bool isOursAndSound(sqlite3* db, const QString& path, bool hasLog, QString& error)
{
    // Before anything is read: SQLite cannot even recover a write-protected file of ours.
    if (sqlite3_db_readonly(db, "main") == 1) {
        error = QStringLiteral("%1 是唯讀檔案").arg(path);
        return false;
    }
    qint64 application = 0;
    if (!queryInteger(db, "PRAGMA application_id", &application)) {
        error = damagedText(path, sqliteText(db));
        return false;
    }
    if (application != Schema::applicationId) {
        error = QStringLiteral("%1 不是本系統的資料庫").arg(path);
        return false;
    }
    // Page 1 has now been read, and with it the version SQLite needs to write the file.
    if (sqlite3_db_readonly(db, "main") == 1) {
        error = damagedText(path, QStringLiteral("檔頭不允許寫入"));
        return false;
    }
    QString problem = reserveProblem(db);
    if (problem.isEmpty()) {
        problem = sizeProblem(db, path, hasLog);
    }
    if (problem.isEmpty()) {
        problem = writeProblem(db);
    }
    if (problem.isEmpty()) {
        problem = pageProblems(db, path);
    }
    if (!problem.isEmpty()) {
        error = damagedText(path, problem);
    }
    return problem.isEmpty();
}

bool hasTable(sqlite3* db, const char* name)
{
    sqlite3_stmt* statement = nullptr;
    bool found = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?", -1,
                                    &statement, nullptr) == SQLITE_OK;
    if (found) {
        sqlite3_bind_text(statement, 1, name, -1, SQLITE_STATIC);
        found = sqlite3_step(statement) == SQLITE_ROW;
    }
    sqlite3_finalize(statement);
    return found;
}

// Creates the search indexes a file lacks and fills them from the rows it already holds, all in
// one transaction: an index half filled would miss records for good.
bool createSearchIndexes(sqlite3* db, QString& error)
{
    std::vector<const SearchedTable*> missing;
    for (const SearchedTable& table : searchedTables) {
        if (!hasTable(db, QByteArray(QByteArray(table.name) + "NameGram").constData())) {
            missing.push_back(&table);
        }
    }
    if (missing.empty()) {
        return true;
    }
    if (!execute(db, "BEGIN IMMEDIATE", error)) {
        return false;
    }
    for (const SearchedTable* table : missing) {
        if (!execute(db, searchStatements(searchIndexTemplate, *table).constData(), error) ||
            !execute(db, searchStatements(searchFillTemplate, *table).constData(), error)) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
    }
    return execute(db, "COMMIT", error);
}

} // namespace

bool Schema::create(sqlite3* db, QString& error)
{
    const QByteArray pragmas = QStringLiteral("PRAGMA application_id=%1; PRAGMA user_version=%2;")
                                   .arg(applicationId)
                                   .arg(version)
                                   .toUtf8();
    for (const char* sql : {pragmas.constData(), createStatements, addedStatements}) {
        if (!execute(db, sql, error)) {
            return false;
        }
    }
    return createSearchIndexes(db, error);
}

bool Schema::createAdded(sqlite3* db, QString& error)
{
    return execute(db, addedStatements, error) && execute(db, enrolledVersionStatements, error) &&
           createSearchIndexes(db, error);
}

const char* Schema::tableStatements()
{
    return createStatements;
}

const char* Schema::addedTableStatements()
{
    return addedStatements;
}

int Schema::missingTables(sqlite3* db, QString& error)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?", -1,
                           &statement, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        return -1;
    }
    int missing = 0;
    for (const char* table : tableNames) {
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, table, -1, SQLITE_STATIC);
        if (sqlite3_step(statement) != SQLITE_ROW) {
            error = QString::fromUtf8(sqlite3_errmsg(db));
            missing = -1;
            break;
        }
        missing += sqlite3_column_int(statement, 0) == 1 ? 0 : 1;
    }
    sqlite3_finalize(statement);
    return missing;
}

sqlite3* Schema::openIfSound(const QString& path, QString& error)
{
    error.clear();
    if (!isPlainFile(path, error) || !headerIsOurs(path, error)) {
        return nullptr;
    }
    const QStringList madeHere = absentCompanions(path);
    const bool hasLog = QFileInfo(path + QLatin1String("-wal")).size() > 0;
    sqlite3* db = nullptr;
    bool sound = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK;
    if (sound) {
        // Until the file is known sound, closing must not copy its log into it.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, busyWaitMilliseconds);
        sound = isOursAndSound(db, path, hasLog, error);
    } else {
        error = damagedText(path, sqliteText(db));
    }
    if (!sound) {
        sqlite3_close(db);
        for (const QString& companion : madeHere) {
            QFile::remove(companion);
        }
        return nullptr;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return db;
}

bool Schema::isSoundFile(const QString& path, QString& error)
{
    sqlite3* db = openIfSound(path, error);
    if (!db) {
        return false;
    }
    const int missing = missingTables(db, error);
    sqlite3_close(db);
    if (missing > 0) {
        error = QStringLiteral("%1 缺少本系統的資料表").arg(path);
    }
    return missing == 0;
}
