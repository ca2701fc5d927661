/*
 * Tests the opening and keeping of the system's database. A first start creates every table with
 * its columns in a private file. Damaged, foreign or unusable files are refused with a reason and
 * left exactly as found, while files recoverable from their log open with every row. Committed
 * writes survive a killed writer. Further tests cover dates outside the 32-bit range, rolled-back
 * units of work, a second open seeing another user, DateTime parts, salted password hashes and who
 * may log in.
 */
#include "CrashedDatabase.h"
#include "TempFolder.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestFirm.h"
#include "TestServer.h"
#include "store/BranchTable.h"
#include "store/EmployeeTable.h"
#include "store/PasswordHash.h"
#include "store/Schema.h"
#include "store/Statement.h"
#include "store/WorkTable.h"
#include "store/quorvDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtEndian>
#include <QtTest>

#include <sqlite3.h>
#include <unistd.h>

namespace {

QStringList columnsOf(quorvDatabase& db, const char* table)
{
    Statement info(db,
                   (std::string("SELECT name FROM pragma_table_info('") + table + "') ORDER BY cid").c_str());
    QStringList names;
    while (info.next()) {
        names << QString::fromStdString(info.text(0));
    }
    return names;
}

// A valid database of the system, written by a first start in another folder.
QByteArray goodDatabaseBytes()
{
    // The database closes at the end of the inner block, before the file is read, so the bytes are
    // those of a closed file.
    TempFolder folder;
    {
        quorvDatabase db;
        if (!db.open(QStringLiteral("Tavrin"))) {
            return {};
        }
        TestFirm(db).addBranch("總行");
    }
    return TestFiles::read(folder.file(QStringLiteral("Tavrin.qor")));
}

// A valid database over the 24 MiB up to which a start checks every page: nearly all of it
// attendance records, written last.
QByteArray largeDatabaseBytes()
{
    TempFolder folder;
    {
        quorvDatabase db;
        if (!db.open(QStringLiteral("Tavrin"))) {
            return {};
        }
        TestFirm firm(db);
        const std::int64_t employee =
            firm.addEmployee(1, "甲", firm.addBranch("總行"), firm.addPosition("職員"));
        // 600000 rows, 60 seconds apart, inserted by one recursive statement under one lock and
        // commit. This grows the file past 24 MiB, which the data function checks.
        db.lock();
        Statement(
            db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600000) "
                "INSERT INTO Work(enter, leave, employee) SELECT 1700000000 + i * 60, 1700000030 + i * 60, ? "
                "FROM n")
            .bind(employee)
            .run();
        db.commit();
    }
    return TestFiles::read(folder.file(QStringLiteral("Tavrin.qor")));
}

QByteArray foreignSqliteBytes()
{
    TempFolder folder;
    sqlite3* other = nullptr;
    // Opened by a relative name, so the file lands in the temporary folder, the current folder
    // here.
    sqlite3_open("other.db", &other);
    sqlite3_exec(other, "CREATE TABLE Branch(name TEXT); INSERT INTO Branch VALUES ('x');", nullptr, nullptr,
                 nullptr);
    sqlite3_close(other);
    return TestFiles::read(folder.file(QStringLiteral("other.db")));
}

// Overwrites the SQLite header's in-header database size, the big-endian page count at offset 28.
QByteArray withPageCount(QByteArray bytes, std::uint32_t pages)
{
    qToBigEndian(pages, bytes.data() + 28);
    return bytes;
}

QByteArray withByte(QByteArray bytes, int at, char value)
{
    bytes[at] = value;
    return bytes;
}

// Every entry, hidden and system ones included, so a log, journal or other file left by an open
// would show.
QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void firstStartCreatesEveryTable_data();
    void firstStartCreatesEveryTable();
    void firstStartFileIsPrivate();
    void damagedFileIsRefusedAndLeftAlone_data();
    void damagedFileIsRefusedAndLeftAlone();
    void unusableEntryIsRefusedAndLeftAlone_data();
    void unusableEntryIsRefusedAndLeftAlone();
    void recoverableDatabaseOpensWithEveryRow_data();
    void recoverableDatabaseOpensWithEveryRow();
    void logWithoutItsDatabaseIsRefused();
    void soundWhileAStationWrites();
    void datesOutsideThe32BitRangeAreKept();
    void refusedUnitOfWorkLeavesDatabaseAsBefore();
    void secondOpenSeesAnotherUser();
    void everyCommittedWriteSurvivesAKill();
    void dateTimeParts_data();
    void dateTimeParts();
    void passwordsAreSaltedHashes();
    void loginCandidatesHaveAPasswordAndHaveNotLeft();
};

// Expected columns in declaration order, oid first.
void TestDatabase::firstStartCreatesEveryTable_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("Branch") << "Branch"
                            << QStringList{"oid", "name", "district", "phone", "address", "remark"};
    QTest::newRow("POsition") << "POsition"
                              << QStringList{"oid",
                                             "name",
                                             "description",
                                             "permission",
                                             "canEarlyLeave",
                                             "earlyEnter",
                                             "earlyEnterAward",
                                             "lateEnter",
                                             "lateEnterPunish",
                                             "earlyLeave",
                                             "earlyLeavePunish",
                                             "lateLeave",
                                             "lateLeaveAward"};
    QTest::newRow("Employee") << "Employee"
                              << QStringList{"oid",          "id",          "name",           "hkid",
                                             "phone",        "address",     "email",          "remark",
                                             "urgentPerson", "urgentPhone", "urgentRelation", "password",
                                             "birthDate",    "hireDate",    "married",        "sex",
                                             "quit",         "salary",      "branch",         "position",
                                             "finger"};
    QTest::newRow("Work") << "Work"
                          << QStringList{"oid", "enter", "leave", "lateEnter", "lateLeave", "employee"};
    QTest::newRow("OfficeHour") << "OfficeHour"
                                << QStringList{"oid",         "week",      "period",      "enterHour",
                                               "enterMinute", "leaveHour", "leaveMinute", "position"};
    QTest::newRow("ColumnWidth") << "ColumnWidth" << QStringList{"oid", "col", "width"};
    QTest::newRow("BackupRecord") << "BackupRecord"
                                  << QStringList{"oid",        "lastBackupDate", "everytime", "everyday",
                                                 "lastBackup", "totalBackup",    "path"};
}

void TestDatabase::firstStartCreatesEveryTable()
{
    TAVRIN_SKIP_ON_SERVER();
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    TempFolder folder;
    quorvDatabase db;
    QVERIFY2(db.open(QStringLiteral("Tavrin")), qPrintable(db.errorText()));
    // The first open creates the file named after the database, in the current folder.
    QVERIFY(QFile::exists(folder.file(QStringLiteral("Tavrin.qor"))));
    QCOMPARE(db.databaseName(), QStringLiteral("Tavrin"));
    QCOMPARE(db.rootPath(), QDir::currentPath());
    QCOMPARE(columnsOf(db, table.toUtf8().constData()), columns);
}

void TestDatabase::firstStartFileIsPrivate()
{
    TAVRIN_SKIP_ON_SERVER();
    TempFolder folder;
    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    // Read and write for the owner only, with no group or other bits.
    QCOMPARE(QFile::permissions(folder.file(QStringLiteral("Tavrin.qor"))),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // The single open is the only user.
    QCOMPARE(db.getUsers(), 1);
}

void TestDatabase::damagedFileIsRefusedAndLeftAlone_data()
{
    TAVRIN_SKIP_ON_SERVER();
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason"); // several checks could refuse most of these files
    const QByteArray good = goodDatabaseBytes();
    QVERIFY(good.size() > 4096);
    // Offset 16 holds the page size as a big-endian 16-bit number. Dividing the file size by it
    // gives the page count that the two page-count rows shift by one.
    const qint64 pageSize = qFromBigEndian<quint16>(good.constData() + 16);
    const auto pages = std::uint32_t(good.size() / pageSize);
    const QByteArray large = largeDatabaseBytes();
    QVERIFY2(large.size() > 24 * 1024 * 1024, QByteArray::number(large.size()).constData());
    // A fixed byte pattern without a database header, the same on every run.
    QByteArray garbage(8192, '\0');
    for (int i = 0; i < garbage.size(); ++i) {
        garbage[i] = char((i * 7919) % 251);
    }
    QByteArray foreignId = good;
    // Offset 68 holds the application id. A different value marks the file as another program's.
    qToBigEndian<quint32>(0x12345678, foreignId.data() + 68);
    const QString notDatabase = QStringLiteral("不是資料庫檔案");
    const QString notOurs = QStringLiteral("不是本系統的資料庫");
    // SQLite's own check, before ours: a file shorter than its page count, with no log to hold the rest.
    const QString malformed = QStringLiteral("database disk image is malformed");
    QTest::newRow("empty file") << QByteArray() << notDatabase;
    QTest::newRow("garbage") << garbage << notDatabase;
    QTest::newRow("text file") << QByteArray("Tavrin\r\n") << notDatabase;
    QTest::newRow("damaged file type") << withByte(good, 3, 'X') << notDatabase;
    QTest::newRow("cut inside the header") << good.left(60) << notDatabase;
    // A single page, while the header counts more and no log supplies the rest.
    QTest::newRow("cut after the first page") << good.left(pageSize) << malformed;
    QTest::newRow("cut in half") << good.left(good.size() / 2) << malformed;
    // Cutting inside a page leaves a length that is not a whole number of pages, which gives this
    // reason.
    QTest::newRow("cut inside the last page") << good.left(good.size() - 100) << QStringLiteral("檔案長度");
    // The last page holds a table that SQLite finds beyond the file's end as it reads the schema.
    QTest::newRow("page count one smaller")
        << withPageCount(good, pages - 1) << QStringLiteral("malformed database schema");
    // The header claims one page more than the file holds.
    QTest::newRow("page count one larger") << withPageCount(good, pages + 1) << malformed;
    // Beyond the pages a start checks in full: only the length tells.
    QTest::newRow("large file cut at a page boundary") << large.left(large.size() - pageSize) << malformed;
    // Offsets 18 and 19 are the write and read versions, and offset 20 the bytes reserved at the
    // end of each page. Each changed value gets its own reason.
    QTest::newRow("write version changed") << withByte(good, 18, 3) << QStringLiteral("檔頭不允許寫入");
    QTest::newRow("read version changed")
        << withByte(good, 19, 3) << QStringLiteral("file is not a database");
    QTest::newRow("reserved bytes changed") << withByte(good, 20, 8) << QStringLiteral("每頁保留了");
    QTest::newRow("another program's database") << foreignSqliteBytes() << notOurs;
    QTest::newRow("another application id") << foreignId << notOurs;
}

void TestDatabase::damagedFileIsRefusedAndLeftAlone()
{
    TAVRIN_SKIP_ON_SERVER();
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("Tavrin.qor"));
    // The listing is taken after the file is written, so anything the open leaves or creates shows
    // as a difference.
    TestFiles::write(path, bytes);
    const QStringList before = folderEntries(folder.path());
    quorvDatabase db;
    QVERIFY(!db.open(QStringLiteral("Tavrin")));
    QVERIFY(!db.isOpen());
    // The message names the file's path.
    QVERIFY(db.errorText().contains(path));
    QVERIFY2(db.errorText().contains(reason), qPrintable(db.errorText()));
    // The file is left byte for byte.
    QCOMPARE(TestFiles::read(path), bytes);
    QCOMPARE(folderEntries(folder.path()), before);
}

void TestDatabase::unusableEntryIsRefusedAndLeftAlone_data()
{
    TAVRIN_SKIP_ON_SERVER();
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a dangling link") << "dangling link";
    QTest::newRow("a link to a sound database") << "link";
    QTest::newRow("a read-only file") << "read-only";
}

void TestDatabase::unusableEntryIsRefusedAndLeftAlone()
{
    TAVRIN_SKIP_ON_SERVER();
    QFETCH(QString, kind);
    const QByteArray good = goodDatabaseBytes();
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("Tavrin.qor"));
    const QString target = folder.file(QStringLiteral("elsewhere.qor"));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("read-only")) {
        // The superuser can write a file whatever its mode, so this case skips.
        if (geteuid() == 0) {
            QSKIP("the superuser writes read-only files");
        }
        TestFiles::write(path, good);
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    } else {
        if (kind == QLatin1String("link")) {
            TestFiles::write(target, good);
        }
        // For the dangling case the target is never written, so the link leads nowhere.
        QVERIFY(QFile::link(target, path));
    }
    const QStringList before = folderEntries(folder.path());
    quorvDatabase db;
    QVERIFY(!db.open(QStringLiteral("Tavrin")));
    QVERIFY(db.errorText().contains(path));
    QCOMPARE(folderEntries(folder.path()), before);
    // Only where a readable file stands behind the path can its bytes be compared.
    if (kind != QLatin1String("folder") && kind != QLatin1String("dangling link")) {
        QCOMPARE(TestFiles::read(path), good);
    }
}

void TestDatabase::recoverableDatabaseOpensWithEveryRow_data()
{
    TAVRIN_SKIP_ON_SERVER();
    QTest::addColumn<QByteArray>("database");
    QTest::addColumn<QByteArray>("log");
    const CrashedDatabase logged = CrashedDatabase::beforeCheckpoint(3000);
    QVERIFY(!logged.log.isEmpty());
    const CrashedDatabase cut = logged.cutAfterFirstPage();
    // The cut file is shorter than the size its header gives.
    QVERIFY(cut.sizeInHeader() > cut.database.size());
    QTest::newRow("log not yet copied") << logged.database << logged.log;
    QTest::newRow("checkpoint cut after the first page") << cut.database << cut.log;
}

void TestDatabase::recoverableDatabaseOpensWithEveryRow()
{
    TAVRIN_SKIP_ON_SERVER();
    QFETCH(QByteArray, database);
    QFETCH(QByteArray, log);
    TempFolder folder;
    CrashedDatabase{database, log}.place();
    quorvDatabase db;
    QVERIFY2(db.open(QStringLiteral("Tavrin")), qPrintable(db.errorText()));
    Statement count(db, "SELECT count(*) FROM Work");
    QVERIFY(count.next());
    // All 3000 rows are there and the integrity check passes, so the log's pages were taken in.
    QCOMPARE(count.integer(0), std::int64_t(3000));
    Statement check(db, "PRAGMA integrity_check");
    QVERIFY(check.next());
    QCOMPARE(QString::fromStdString(check.text(0)), QStringLiteral("ok"));
}

void TestDatabase::logWithoutItsDatabaseIsRefused()
{
    TAVRIN_SKIP_ON_SERVER();
    const CrashedDatabase logged = CrashedDatabase::beforeCheckpoint(10);
    TempFolder folder;
    // Only the log file, with no database beside it.
    TestFiles::write(folder.file(QStringLiteral("Tavrin.qor-wal")), logged.log);
    const QStringList before = folderEntries(folder.path());
    quorvDatabase db;
    QVERIFY(!db.open(QStringLiteral("Tavrin")));
    // Nothing is created, not even a new database next to the log.
    QCOMPARE(folderEntries(folder.path()), before);
}

// A backup opens the file while the station holds its write lock with uncommitted work.
void TestDatabase::soundWhileAStationWrites()
{
    TAVRIN_SKIP_ON_SERVER();
    TempFolder folder;
    {
        quorvDatabase db;
        QVERIFY(db.open(QStringLiteral("Tavrin")));
        TestFirm(db).addBranch("總行");
    }
    sqlite3* station = nullptr;
    // A plain SQLite connection stands for the other station.
    QCOMPARE(sqlite3_open("Tavrin.qor", &station), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock, and the insert stays uncommitted while the check runs.
    QCOMPARE(sqlite3_exec(station, "BEGIN IMMEDIATE; INSERT INTO Branch(name) VALUES ('分行');", nullptr,
                          nullptr, nullptr),
             SQLITE_OK);
    QString error;
    const bool sound = Schema::isSoundFile(folder.file(QStringLiteral("Tavrin.qor")), error);
    // Rolled back and closed before the verdict, so a failing check still releases the file.
    sqlite3_exec(station, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(station);
    QVERIFY2(sound, qPrintable(error));
}

void TestDatabase::datesOutsideThe32BitRangeAreKept()
{
    TempFolder folder;
    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    TestFirm firm(db);
    const std::int64_t oid = firm.addEmployee(7, "老陳", firm.addBranch("b"), firm.addPosition("p"));
    db.lock();
    Employee employee = *EmployeeTable::find(db, oid);
    // A leap day before 1970 gives a negative stamp. A date in 2040 gives a stamp past INT32_MAX,
    // as checked below.
    employee.birthDate = DateTime::fromLocal(1948, 2, 29, 6, 30);
    employee.hireDate = DateTime::fromLocal(2040, 1, 19, 8);
    EmployeeTable::update(db, employee);
    db.commit();
    db.close();

    quorvDatabase reopened;
    // A fresh open, so the values come from the file and not from memory.
    QVERIFY(reopened.open(QStringLiteral("Tavrin")));
    const Employee read = *EmployeeTable::find(reopened, oid);
    QCOMPARE(read.birthDate.year(), 1948);
    QCOMPARE(read.birthDate.month(), 2);
    QCOMPARE(read.birthDate.day(), 29);
    QCOMPARE(read.hireDate.year(), 2040);
    QVERIFY(read.hireDate.stamp() > std::int64_t(INT32_MAX));
    // A default Employee's birth date counts as not set.
    QVERIFY(!Employee{}.birthDate.isSet());
}

void TestDatabase::refusedUnitOfWorkLeavesDatabaseAsBefore()
{
    TempFolder folder;
    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    TestFirm firm(db);
    const std::int64_t branch = firm.addBranch("總行");
    const std::int64_t employee = firm.addEmployee(1, "甲", branch, firm.addPosition("p"));
    firm.addWork(employee, DateTime::fromLocal(2026, 3, 3, 9), DateTime::fromLocal(2026, 3, 3, 9));

    // The lock starts a write; the rollback must undo both inserts.
    db.lock();
    Branch renamed = *BranchTable::find(db, branch);
    renamed.name = "改名";
    // An insert rather than an update, so a failed rollback would show as a second branch.
    BranchTable::insert(db, renamed);
    WorkTable::insert(
        db, Work{0, DateTime::fromLocal(2026, 3, 4), DateTime::fromLocal(2026, 3, 4), 0, 0, employee});
    db.rollback();

    QCOMPARE(BranchTable::count(db), 1);
    QCOMPARE(BranchTable::find(db, branch)->name, std::string("總行"));
    QCOMPARE(firm.workOf(employee).size(), std::size_t(1));
}

void TestDatabase::secondOpenSeesAnotherUser()
{
    TempFolder folder;
    quorvDatabase first;
    QVERIFY(first.open(QStringLiteral("Tavrin")));
    QVERIFY(!first.anotherCopyRunning());
    quorvDatabase second; // a separate open file description or session, as another process has
    QVERIFY(second.open(QStringLiteral("Tavrin")));
    QVERIFY(second.anotherCopyRunning());
    // User counts are checked only on the file database.
    if (!TestServer::isConfigured()) {
        QCOMPARE(first.getUsers(), 1);
        QCOMPARE(second.getUsers(), 2);
    }
    second.close();
    // Once the second open is closed, the first can still write.
    TestFirm(first).addBranch("still writable");
    QCOMPARE(BranchTable::count(first), 1);
}

void TestDatabase::everyCommittedWriteSurvivesAKill()
{
    TAVRIN_SKIP_ON_SERVER();
    TempFolder folder;
    QProcess writer;
    writer.setWorkingDirectory(folder.path());
    // The child runs in the temporary folder and prints one Work oid per line as each write
    // commits.
    writer.start(qEnvironmentVariable("TAVRIN_WRITER_CHILD"));
    QVERIFY(writer.waitForStarted());
    QByteArray printed;
    // Reads until 300 lines have arrived or the writer stops, waiting up to five seconds each
    // time.
    while (printed.count('\n') < 300 && writer.state() == QProcess::Running) {
        writer.waitForReadyRead(5000);
        printed += writer.readAllStandardOutput();
    }
    writer.kill(); // SIGKILL, in the middle of the stream
    writer.waitForFinished();
    printed += writer.readAllStandardOutput();
    QList<QByteArray> lines = printed.split('\n');
    lines.removeLast(); // a line without its end was not confirmed
    // At least 300 confirmed writes.
    QVERIFY(lines.size() >= 300);

    quorvDatabase db;
    QVERIFY2(db.open(QStringLiteral("Tavrin")), qPrintable(db.errorText()));
    Statement check(db, "PRAGMA integrity_check");
    QVERIFY(check.next());
    QCOMPARE(QString::fromStdString(check.text(0)), QStringLiteral("ok"));
    Statement exists(db, "SELECT count(*) FROM Work WHERE oid = ?");
    // Every confirmed oid must be in the table exactly once.
    for (const QByteArray& line : lines) {
        exists.reset();
        exists.bind(line.toLongLong());
        QVERIFY(exists.next());
        QVERIFY2(exists.integer(0) == 1, line.constData());
    }
}

void TestDatabase::dateTimeParts_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("dayOfWeek");
    // Day of week runs from 1 for Sunday to 7 for Saturday; 1 March 2026 gives 1.
    QTest::newRow("Sunday") << 2026 << 3 << 1 << 1;
    QTest::newRow("Monday") << 2026 << 3 << 2 << 2;
    QTest::newRow("Saturday") << 2026 << 3 << 7 << 7;
    QTest::newRow("leap day before 1970") << 1948 << 2 << 29 << 1;
    QTest::newRow("after 2038") << 2040 << 1 << 20 << 6;
}

void TestDatabase::dateTimeParts()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, dayOfWeek);
    // 23:59:58, so that two more seconds cross into the next day.
    const DateTime value = DateTime::fromLocal(year, month, day, 23, 59, 58);
    QCOMPARE(value.year(), year);
    QCOMPARE(value.month(), month);
    QCOMPARE(value.day(), day);
    QCOMPARE(value.dayOfWeek(), dayOfWeek);
    QCOMPARE(value.hour(), 23);
    QCOMPARE(value.minute(), 59);
    QCOMPARE(value.second(), 58);
    const DateTime next = value.addSeconds(2);
    // The % 7 + 1 wraps Saturday 7 round to Sunday 1 and adds one to any other day.
    QCOMPARE(next.dayOfWeek(), dayOfWeek % 7 + 1);
    // Subtracting gives signed seconds.
    QCOMPARE(next - value, std::int64_t(2));
    QCOMPARE(value - next, std::int64_t(-2));
}

void TestDatabase::passwordsAreSaltedHashes()
{
    // The same password is hashed twice. The two hashes differ, yet both verify.
    const std::string first = PasswordHash::hash("1234");
    const std::string second = PasswordHash::hash("1234");
    QVERIFY(!first.empty());
    // The plain password does not appear inside the hash.
    QVERIFY(first.find("1234") == std::string::npos);
    QVERIFY(first != second);
    QVERIFY(PasswordHash::verify(first, "1234"));
    QVERIFY(PasswordHash::verify(second, "1234"));
    QVERIFY(!PasswordHash::verify(first, "12345"));
    // An empty hash verifies nothing, not even an empty password.
    QVERIFY(!PasswordHash::verify("", ""));
}

// Who may log in: an employee without a password never is, whatever is typed.
void TestDatabase::loginCandidatesHaveAPasswordAndHaveNotLeft()
{
    TempFolder folder;
    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    TestFirm firm(db);
    const std::int64_t branch = firm.addBranch("總行");
    const std::int64_t position = firm.addPosition("經理");
    const std::int64_t first = firm.addEmployee(1, "甲", branch, position);
    firm.addEmployee(2, "乙", branch, position);
    // The last argument true marks this employee as having left.
    const std::int64_t left = firm.addEmployee(3, "丙", branch, position, true);
    const std::int64_t last = firm.addEmployee(4, "丁", branch, position);
    // Employee 2 gets no password. Of the three that have one, the one who left must be excluded.
    for (const std::int64_t oid : {first, left, last}) {
        firm.setPassword(oid, "secret");
    }
    std::vector<std::int64_t> candidates;
    for (const Employee& employee : EmployeeTable::loginCandidates(db)) {
        candidates.push_back(employee.oid);
    }
    // Exactly first and last, in that order.
    QCOMPARE(candidates, (std::vector<std::int64_t>{first, last}));
}

// Runs every test without a GUI application.
QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
