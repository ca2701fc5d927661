/*
 * Tests stations that share a database server, skipping unless a test server is configured. A
 * refused connection must give a readable reason without repeating the connection settings, and
 * must leave no tables behind. Two child processes punch at the same time, ordered by a server
 * sequence; each prints one line per committed punch. The test collects those lines by order
 * number, replays them on an embedded file database, and expects identical records and outcomes.
 * Meanwhile a watching window in this process must come to show the number of open records.
 */
#include <QtTest>

#include "MockClock.h"
#include "RecordingSounds.h"
#include "TempFolder.h"
#include "TestEnvironment.h"
#include "TestFirm.h"
#include "TestServer.h"
#include "app/TMainForm.h"
#include "clock/ClockRules.h"
#include "gui/TYesNoForm.h"
#include "store/EmployeeTable.h"
#include "store/Statement.h"
#include "store/UnitOfWork.h"
#include "store/quorvDatabase.h"

#include <QLabel>
#include <QProcess>

#include <libpq-fe.h>

#include <array>
#include <map>

namespace {

// Base time of the punch script: punch number n is clocked n minutes after it, both in the
// children and in the replay.
const DateTime scriptStart = DateTime::fromLocal(2026, 3, 2, 8);

// The do/while(false) makes the skip a single statement, even after an if without braces.
#define SKIP_WITHOUT_SERVER()                                                                                \
    do {                                                                                                     \
        if (!TestServer::isConfigured())                                                                     \
            QSKIP("needs the tests' database server (the _server run of this test)");                        \
    } while (false)

// Counts the tables in the public schema through a separate libpq connection. It gives -1 when the
// query returns no rows, for example when the connection fails.
int tablesIn(const std::string& connectionString)
{
    PGconn* connection = PQconnectdb(connectionString.c_str());
    PGresult* result = PQexec(connection, "SELECT count(*) FROM information_schema.tables "
                                          "WHERE table_schema = 'public'");
    const int tables = PQresultStatus(result) == PGRES_TUPLES_OK ? std::atoi(PQgetvalue(result, 0, 0)) : -1;
    PQclear(result);
    PQfinish(connection);
    return tables;
}

// The same small firm on any database: two employees per station, one of them shared.
void buildFirm(quorvDatabase& db)
{
    TestFirm firm(db);
    const std::int64_t branch = firm.addBranch("總行");
    const std::int64_t position = firm.addPosition("職員", POsition::Punch, true);
    // Employee numbers 1 to 3. The first station punches 1 and 3, the second 2 and 3.
    for (std::int32_t id = 1; id <= 3; ++id) {
        firm.addEmployee(id, "員工" + std::to_string(id), branch, position);
    }
}

// One committed punch as a child printed it: the employee number, and the outcome as an int.
struct Punch
{
    std::int32_t id = 0;
    int outcome = 0;
};

using Records = std::map<std::int32_t, std::vector<std::array<std::int64_t, 4>>>;

// All Work records per employee number, as enter, leave and the two minute counts, in the order
// workOf gives them. Oids are left out, so records from the server and the file can be compared.
Records recordsOf(quorvDatabase& db)
{
    Records records;
    TestFirm firm(db);
    for (std::int32_t id = 1; id <= 3; ++id) {
        // Each lookup runs in its own read unit of work, committed before workOf runs.
        UnitOfWork reading(db, UnitOfWork::Read);
        const std::int64_t oid = EmployeeTable::findByNumber(db, id)->oid;
        reading.commit();
        for (const Work& work : firm.workOf(oid)) {
            records[id].push_back({work.enter.stamp(), work.leave.stamp(), work.lateEnter, work.lateLeave});
        }
    }
    return records;
}

} // namespace

class TestStations : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void refusedConnections_data();
    void refusedConnections();
    void twoStationsPunchAtOnce();
};

void TestStations::refusedConnections_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("foreignTable");
    // Without a server no connection rows are added.
    if (!TestServer::isConfigured()) {
        return;
    }
    QTest::newRow("wrong password") << QStringLiteral("password=not-the-password")
                                    << QStringLiteral("拒絕登入") << false;
    QTest::newRow("unreachable host")
        << QStringLiteral("host=127.0.0.1 port=1") << QStringLiteral("伺服器沒有回應") << false;
    QTest::newRow("missing database")
        << QStringLiteral("dbname=no_such_database") << QStringLiteral("沒有這個資料庫") << false;
    // The empty setting leaves the connection itself good. The refusal comes from the foreign
    // table created in the database first.
    QTest::newRow("another program's database") << QString() << QStringLiteral("不是本系統的資料庫") << true;
}

void TestStations::refusedConnections()
{
    SKIP_WITHOUT_SERVER();
    QFETCH(QString, setting);
    QFETCH(QString, reason);
    QFETCH(bool, foreignTable);
    TempFolder folder;
    // The libpq connection string of the test database, used both here and for the open below.
    const std::string database = qEnvironmentVariable("TAVRIN_DATABASE").toStdString();
    if (foreignTable) {
        PGconn* other = PQconnectdb(database.c_str());
        PQclear(PQexec(other, "CREATE TABLE Invoice (number integer, total numeric)"));
        PQfinish(other);
    }
    quorvDatabase db;
    // The setting is appended after the server's own keywords, so with libpq the repeated keyword
    // takes the later value.
    QVERIFY(!db.openOnServer(database + ' ' + setting.toStdString()));
    QVERIFY2(db.errorText().contains(reason), qPrintable(db.errorText()));
    QVERIFY(!db.errorText().contains(QLatin1String("tavrin-test")));
    // The wrong password must not appear in the message.
    QVERIFY(!db.errorText().contains(QLatin1String("not-the-password")));
    QVERIFY(!db.isOpen());
    // A refused open creates no table: the database has none, or only the foreign one.
    QCOMPARE(tablesIn(database), foreignTable ? 1 : 0);
}

// Two station processes punch their own and a shared employee as fast as they can while a third
// station shows the board. Every punch is recorded once, the clock rules give what one database
// file gives for the same punches in the same order, and the watching board follows.
void TestStations::twoStationsPunchAtOnce()
{
    SKIP_WITHOUT_SERVER();
    TempFolder folder;
    // The station name goes through the environment. This first open builds the firm and the
    // sequence that orders punches across processes.
    qputenv("TAVRIN_STATION", "setup");
    quorvDatabase db;
    QVERIFY2(db.open(QStringLiteral("Tavrin")), qPrintable(db.errorText()));
    buildFirm(db);
    // Numbers every punch of both children in one order, starting at 1 as a default sequence does,
    // which the checks below rely on.
    Statement(db, "CREATE SEQUENCE punchorder").run();

    qputenv("TAVRIN_STATION", "watching");
    // Every yes/no question answers yes, so the watching window never waits for a user.
    TYesNoForm::setHook([](const QString&, bool) { return true; });
    quorvDatabase stationDb;
    RecordingSounds sounds;
    TMainForm watching(stationDb, sounds);
    watching.show();
    QVERIFY(QTest::qWaitForWindowExposed(&watching));
    QVERIFY(stationDb.isOpen());

    constexpr int rounds = 15;
    const QString start = QString::number(scriptStart.stamp());
    QProcess first;
    QProcess second;
    // Each child gets its own station name and the arguments rounds, start stamp, then its
    // employee numbers.
    const auto launch = [&start](QProcess& station, const QString& name, const QStringList& employees) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TAVRIN_STATION"), name);
        station.setProcessEnvironment(environment);
        station.start(qEnvironmentVariable("TAVRIN_PUNCH_CHILD"),
                      QStringList{QString::number(rounds), start} + employees);
    };
    launch(first, QStringLiteral("分行甲"), {QStringLiteral("1"), QStringLiteral("3")});
    // Employee 3 is punched by both children, so their punches of that employee race.
    launch(second, QStringLiteral("分行乙"), {QStringLiteral("2"), QStringLiteral("3")});
    for (QProcess* station : {&first, &second}) {
        // At most two minutes per child.
        QVERIFY(station->waitForFinished(120000));
        QVERIFY2(station->exitCode() == 0, station->readAllStandardError().constData());
    }

    std::map<std::int64_t, Punch> punches;
    for (QProcess* station : {&first, &second}) {
        for (const QByteArray& line : station->readAllStandardOutput().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            // Only lines of three fields are taken, so the empty piece after the last newline is
            // dropped.
            if (fields.size() == 3) {
                // An order number printed twice would mean two punches took the same place.
                QVERIFY2(punches.count(fields[0].toLongLong()) == 0, line.constData());
                punches[fields[0].toLongLong()] = Punch{fields[1].toInt(), fields[2].toInt()};
            }
        }
    }
    // Two employees per child, two children, 15 rounds: 60 punches. Since all 60 are distinct and
    // run from 1 to 60, no number is missing.
    QCOMPARE(int(punches.size()), 4 * rounds);
    QCOMPARE(punches.begin()->first, std::int64_t(1));
    QCOMPARE(punches.rbegin()->first, std::int64_t(4 * rounds));

    // The same punches, in the same order and at the same times, on a database file.
    QTemporaryDir replayFolder;
    // An embedded file database in its own temporary folder, given the same firm.
    quorvDatabase replay;
    QVERIFY2(replay.openEmbedded(replayFolder.filePath(QStringLiteral("Tavrin.qor"))),
             qPrintable(replay.errorText()));
    buildFirm(replay);
    {
        MockClock clock(scriptStart);
        RecordingSounds replaySounds;
        for (const auto& [order, punch] : punches) {
            // Same clock rule as the children: order n is clocked n minutes after the start.
            clock.set(DateTime::fromStamp(scriptStart.stamp() + order * 60));
            UnitOfWork work(replay);
            const auto employee = EmployeeTable::findByNumber(replay, punch.id);
            ClockRules rules(replay, replaySounds);
            PunchResult result = rules.clockIn(*employee);
            // Mirrors the children: an AtWork result is followed by a clock-out.
            if (result.outcome == PunchResult::AtWork) {
                result = rules.clockOut(*employee);
            }
            work.commit();
            // Each outcome must match what the server gave for that punch.
            QCOMPARE(int(result.outcome), punch.outcome);
        }
    }
    const Records onServer = recordsOf(db);
    QCOMPARE(onServer, recordsOf(replay));

    int open = 0;
    for (const auto& [id, records] : onServer) {
        for (const auto& record : records) {
            // A record whose enter and leave stamps are equal counts as open; the board's total
            // must reach this count.
            open += record[0] == record[1] ? 1 : 0;
        }
    }
    // Polls for up to ten seconds while the watching window refreshes on its own.
    QTRY_COMPARE_WITH_TIMEOUT(watching.totalWork->text(), QString::number(open), 10000);
    // Clears the hook so later code meets the real question window.
    TYesNoForm::setHook({});
}

QTEST_MAIN(TestStations)
#include "tst_stations.moc"
