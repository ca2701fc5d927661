#include <QTest>

#include "AdminRun.h"
#include "TempFolder.h"
#include "TestEnvironment.h"
#include "TestFirm.h"
#include "TestServer.h"
#include "store/BackupRecordTable.h"
#include "store/ColumnWidthTable.h"
#include "store/EmployeeTable.h"
#include "store/ReportSettingTable.h"
#include "store/Statement.h"
#include "store/UnitOfWork.h"
#include "store/WorkChangeTable.h"
#include "store/quorvDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <libpq-fe.h>

#include <memory>

namespace {

using Run = AdminRun;

// tavrin-admin in the folder, on the server's database named by `connection`, or on the folder's
// file when it is empty.
Run admin(const QStringList& arguments, const QString& folder, const std::string& connection = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TAVRIN_DATABASE"));
    if (!connection.empty())
        environment.insert(QStringLiteral("TAVRIN_DATABASE"), QString::fromStdString(connection));
    return AdminRun::run(arguments, folder, {}, environment);
}

// A database of its own on the test server for the life of the object.
struct ServerDatabase
{
    ServerDatabase() : name(TestServer::createDatabase()), connection(TestServer::connectionTo(name)) {}
    ~ServerDatabase() { TestServer::dropDatabase(name); }
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    std::string name;
    std::string connection;
};

bool openStore(quorvDatabase& db, const QString& folder, const std::string& connection)
{
    const bool opened = connection.empty()
                            ? db.openEmbedded(QDir(folder).filePath(QStringLiteral("Tavrin.qor")))
                            : db.openOnServer(connection);
    if (!opened)
        qWarning("%s", qPrintable(db.errorText()));
    return opened;
}

// A record in every table, with the values a careless copy would bend: dates and references not
// set, dates before 1970, bytes with zeros and backslashes, quotes, Chinese text, gaps in the oids;
// and a long history.
void fillFirm(quorvDatabase& db)
{
    TestFirm firm(db);
    const std::int64_t head = firm.addBranch("總行");
    const std::int64_t gone = firm.addBranch("O'Neil \\ 分行");
    const std::int64_t position = firm.addPosition("經理", POsition::Punch, true);
    firm.addSlot(position, 2, 1, 9, 0, 18, 0);
    const std::int64_t chan = firm.addEmployee(7, "陳大文", head, position);
    const std::int64_t work = firm.addWork(chan, DateTime::fromLocal(2026, 3, 2, 9, 5),
                                           DateTime::fromLocal(2026, 3, 2, 18, 0), 5, -3);
    firm.addWork(chan, DateTime::fromLocal(2026, 3, 3, 8, 50), DateTime::fromLocal(2026, 3, 3, 8, 50), -10);
    UnitOfWork unit(db);
    Employee odd;
    odd.id = 8;
    odd.name = "李\"小\"明";
    odd.birthDate = DateTime::fromLocal(1955, 6, 30);
    odd.salary = -1;
    odd.position = position;
    odd.finger = {0, 255, '\\', 'x', 0, '\''};
    EmployeeTable::insert(db, odd);
    ColumnWidthTable::insert(db, {0, 3, 120});
    BackupRecord record;
    record.path = "/備份 'a'";
    BackupRecordTable::insert(db, record);
    WorkChange change;
    change.work = work;
    change.employee = chan;
    change.changed = DateTime::fromLocal(2026, 3, 4, 10, 0);
    change.before.enter = DateTime::fromLocal(2026, 3, 2, 9, 5);
    change.before.leave = change.before.enter;
    change.after.enter = change.before.enter;
    change.after.leave = DateTime::fromLocal(2026, 3, 2, 18, 0);
    WorkChangeTable::insert(db, change);
    ReportSettingTable::setForgottenHours(db, 20);
    Statement(db, "DELETE FROM Branch WHERE oid = ?").bind(gone).run();
    // A history longer than a copy reads or writes at once.
    Statement history(db, "INSERT INTO Work (enter, leave, employee) VALUES (?, ?, ?)");
    const DateTime first = DateTime::fromLocal(2020, 1, 1, 9, 0);
    for (int day = 0; day < 4500; ++day) {
        history.reset();
        history.bind(first.addSeconds(day * 86400)).bind(first.addSeconds(day * 86400 + 32400)).bind(chan);
        history.run();
    }
    unit.commit();
}

const char* const tables[] = {"Branch",      "POsition",     "Employee",   "Work",         "OfficeHour",
                              "ColumnWidth", "BackupRecord", "WorkChange", "ReportSetting"};

// Every record of every table as the store reads it back, one line each, NULL told from 0 and
// the template's bytes in full.
QStringList dump(quorvDatabase& db)
{
    QStringList lines;
    UnitOfWork read(db, UnitOfWork::Read);
    for (const char* table : tables) {
        const std::string sql = std::string("SELECT * FROM ") + table + " ORDER BY oid";
        Statement select(db, sql.c_str());
        while (select.next()) {
            QStringList cells{QString::fromUtf8(table)};
            for (int column = 0; column < select.columnCount(); ++column) {
                // The template is Employee's last column.
                const bool bytes = qstrcmp(table, "Employee") == 0 && column == select.columnCount() - 1;
                if (select.isNull(column)) {
                    cells << QStringLiteral("NULL");
                } else if (bytes) {
                    const std::vector<std::uint8_t> finger = select.bytes(column);
                    cells << QString::fromLatin1(
                        QByteArray(reinterpret_cast<const char*>(finger.data()), qsizetype(finger.size()))
                            .toHex());
                } else {
                    cells << QString::fromStdString(select.text(column));
                }
            }
            lines << cells.join(QLatin1Char('|'));
        }
    }
    read.commit();
    return lines;
}

std::int64_t highestEmployee(quorvDatabase& db)
{
    Statement highest(db, "SELECT max(oid) FROM Employee");
    const std::int64_t oid = highest.next() ? highest.integer(0) : 0;
    db.commit();
    return oid;
}

QString doneLine(qsizetype records)
{
    return QStringLiteral("搬移完成: %1 筆記錄, 逐筆核對無誤.").arg(records);
}

#define REQUIRE_SERVER()                                                                                     \
    do {                                                                                                     \
        if (!TestServer::isConfigured())                                                                     \
            QSKIP("needs the PostgreSQL test server (TAVRIN_TEST_SERVER), as in the _server run");           \
    } while (false)

} // namespace

class TestFirmMove : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void archiveMovesBetweenStores_data();
    void archiveMovesBetweenStores();
    void restoreRefusedWhileAnotherStationIsConnected();
    void migrateBothWays();
    void migrateNeverShowsThePassword_data();
    void migrateNeverShowsThePassword();
};

void TestFirmMove::archiveMovesBetweenStores_data()
{
    QTest::addColumn<bool>("fromServer");
    QTest::newRow("server to file") << true;
    QTest::newRow("file to server") << false;
}

void TestFirmMove::archiveMovesBetweenStores()
{
    REQUIRE_SERVER();
    QFETCH(bool, fromServer);
    TempFolder source;
    TempFolder destination;
    ServerDatabase server;
    const std::string sourceStore = fromServer ? server.connection : std::string();
    const std::string destinationStore = fromServer ? std::string() : server.connection;
    QStringList original;
    {
        quorvDatabase db;
        QVERIFY(openStore(db, source.path(), sourceStore));
        fillFirm(db);
        original = dump(db);
    }
    const Run backup = admin({"backup", "x.qbf"}, source.path(), sourceStore);
    QVERIFY2(backup.status == 0, qPrintable(backup.err));
    QVERIFY(QFile::copy(source.file(QStringLiteral("x.qbf")), destination.file(QStringLiteral("x.qbf"))));
    // The archive's records replace those the destination held.
    {
        quorvDatabase db;
        QVERIFY(openStore(db, destination.path(), destinationStore));
        TestFirm(db).addBranch("舊的分行");
    }
    const Run restore = admin({"restore", "x.qbf"}, destination.path(), destinationStore);
    QVERIFY2(restore.status == 0, qPrintable(restore.err));
    QVERIFY(restore.out.contains(QStringLiteral("修復完成. 請從新執行程式.")));

    quorvDatabase db;
    QVERIFY(openStore(db, destination.path(), destinationStore));
    QCOMPARE(dump(db), original);
    // New records are numbered after the restored ones.
    const std::int64_t highest = highestEmployee(db);
    QVERIFY(TestFirm(db).addEmployee(9, "新員工", 0, 0) > highest);
    // Nothing of the work is left beside the database.
    QCOMPARE(QDir(source.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestFirmMove::restoreRefusedWhileAnotherStationIsConnected()
{
    REQUIRE_SERVER();
    TempFolder folder;
    ServerDatabase server;
    QStringList original;
    QStringList later;
    {
        quorvDatabase db;
        QVERIFY(openStore(db, folder.path(), server.connection));
        fillFirm(db);
        original = dump(db);
        const Run backup = admin({"backup", "x.qbf"}, folder.path(), server.connection);
        QVERIFY2(backup.status == 0, qPrintable(backup.err));
        TestFirm(db).addBranch("備份之後");
        later = dump(db);
    }
    const std::string other = server.connection + " application_name='Tavrin 分行二 4242'";
    std::unique_ptr<PGconn, decltype(&PQfinish)> station(PQconnectdb(other.c_str()), &PQfinish);
    QCOMPARE(PQstatus(station.get()), CONNECTION_OK);
    const Run refused = admin({"restore", "x.qbf"}, folder.path(), server.connection);
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("還有 1 個打卡站連線到資料庫; 請先關閉它們")),
             qPrintable(refused.err));
    QVERIFY(refused.err.contains(QStringLiteral("無法同時問啟.")));
    {
        quorvDatabase db;
        QVERIFY(openStore(db, folder.path(), server.connection));
        QCOMPARE(dump(db), later);
    }
    // Once that station has gone, the same archive is restored.
    station.reset();
    const Run restored = admin({"restore", "x.qbf"}, folder.path(), server.connection);
    QVERIFY2(restored.status == 0, qPrintable(restored.err));
    quorvDatabase db;
    QVERIFY(openStore(db, folder.path(), server.connection));
    QCOMPARE(dump(db), original);
}

void TestFirmMove::migrateBothWays()
{
    REQUIRE_SERVER();
    TempFolder office;
    TempFolder station;
    ServerDatabase server;
    QStringList original;
    {
        quorvDatabase db;
        QVERIFY(openStore(db, office.path(), {}));
        fillFirm(db);
        original = dump(db);
        // Punches of a station still running would stay behind.
        const Run busy = admin({"migrate", QString::fromStdString(server.connection)}, office.path());
        QCOMPARE(busy.status, 1);
        QVERIFY2(busy.err.contains(QStringLiteral("打卡站仍在使用資料庫")), qPrintable(busy.err));
    }
    const Run there = admin({"migrate", QString::fromStdString(server.connection)}, office.path());
    QVERIFY2(there.status == 0, qPrintable(there.err));
    QVERIFY2(there.out.contains(doneLine(original.size())), qPrintable(there.out));
    QVERIFY(there.out.contains(QRegularExpression(QStringLiteral("Employee +2 筆"))));
    QVERIFY(!there.out.contains(QStringLiteral("tavrin-test"))); // the password
    {
        quorvDatabase db;
        QVERIFY(openStore(db, office.path(), server.connection));
        QCOMPARE(dump(db), original);
    }
    // A database that holds a firm's records is never mixed into.
    const Run again = admin({"migrate", QString::fromStdString(server.connection)}, office.path());
    QCOMPARE(again.status, 1);
    QVERIFY2(again.err.contains(QStringLiteral("只能複製到空的資料庫")), qPrintable(again.err));

    // And back, from a folder set to the server, into a new file.
    const Run back = admin({"migrate", "home.qor"}, station.path(), server.connection);
    QVERIFY2(back.status == 0, qPrintable(back.err));
    QVERIFY(back.out.contains(doneLine(original.size())));
    QCOMPARE(QDir(station.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("home.qor")});
    QCOMPARE(QFile::permissions(station.file(QStringLiteral("home.qor"))) &
                 (QFile::ReadOther | QFile::ReadGroup),
             QFile::Permissions());
    const Run over = admin({"migrate", "home.qor"}, station.path(), server.connection);
    QCOMPARE(over.status, 1);
    QVERIFY(over.err.contains(QStringLiteral("home.qor 已存在")));
    quorvDatabase db;
    QVERIFY(db.openEmbedded(station.file(QStringLiteral("home.qor"))));
    QCOMPARE(dump(db), original);
}

void TestFirmMove::migrateNeverShowsThePassword_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("reason");
    QTest::newRow("wrong password") << QStringLiteral(" password=wrong-secret-42")
                                    << QStringLiteral("拒絕登入");
    QTest::newRow("unreachable host")
        << QStringLiteral("postgresql://tavrin:wrong-secret-42@127.0.0.1:1/firm")
        << QStringLiteral("無法連線到資料庫伺服器");
    // libpq's reason would quote the word after the blank.
    QTest::newRow("not a connection string")
        << QStringLiteral("host=x password=wrong secret-42") << QStringLiteral("無法連線到資料庫伺服器");
}

void TestFirmMove::migrateNeverShowsThePassword()
{
    REQUIRE_SERVER();
    QFETCH(QString, destination);
    QFETCH(QString, reason);
    TempFolder office;
    ServerDatabase server;
    {
        quorvDatabase db;
        QVERIFY(openStore(db, office.path(), {}));
        fillFirm(db);
    }
    if (destination.startsWith(QLatin1Char(' ')))
        destination.prepend(QString::fromStdString(server.connection));
    const Run run = admin({"migrate", destination}, office.path());
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    QVERIFY2(!(run.out + run.err).contains(QStringLiteral("secret-42")), qPrintable(run.err));
    QVERIFY(run.err.contains(QStringLiteral("搬移失敗.")));
}

QTEST_GUILESS_MAIN(TestFirmMove)

#include "tst_firmMove.moc"
