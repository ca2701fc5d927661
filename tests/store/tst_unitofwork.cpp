/*
 * Checks how units of work behave next to a second connection to the same database.
 * ImpatientConnection opens that connection directly through SQLite or libpq, matching the store
 * the tests run on, and adds branches with or without first taking the write lock. One test reads
 * back the SQLite settings the store applies on open. The other two show that a unit left by an
 * exception keeps nothing and holds no lock, and that a read unit keeps one snapshot while another
 * connection writes.
 */
#include "TempFolder.h"
#include "TestEnvironment.h"
#include "TestFirm.h"
#include "TestServer.h"
#include "store/BranchTable.h"
#include "store/Schema.h"
#include "store/Statement.h"
#include "store/UnitOfWork.h"
#include "store/quorvDatabase.h"

#include <QtTest>

#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// A second connection to the firm's database, as another station's would be seen, that never
// waits long for the write lock: a lock still held makes it fail instead of hanging the test.
class ImpatientConnection
{
public:
    ImpatientConnection()
    {
        if (TestServer::isConfigured()) {
            m_server = PQconnectdb(qgetenv("TAVRIN_DATABASE").constData());
            // Any statement that waits longer than 3 seconds for a lock fails instead.
            PQclear(PQexec(m_server, "SET lock_timeout = '3s'"));
        } else {
            // No busy timeout is set, so SQLite reports a held lock at once as busy; without a
            // create flag the file must already exist.
            sqlite3_open_v2("Tavrin.qor", &m_file, SQLITE_OPEN_READWRITE, nullptr);
        }
    }
    ~ImpatientConnection()
    {
        sqlite3_close(m_file);
        PQfinish(m_server);
    }

    // Adds a branch; with the write lock first when `locking`.
    bool addBranch(const std::string& name, bool locking)
    {
        const std::string insert = "INSERT INTO Branch(name) VALUES ('" + name + "');";
        if (m_file) {
            // BEGIN IMMEDIATE takes the write lock at the start of the transaction, before the
            // insert.
            const std::string sql = locking ? "BEGIN IMMEDIATE; " + insert + " COMMIT;" : insert;
            return sqlite3_exec(m_file, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        const std::string lock =
            locking ? "SELECT pg_advisory_xact_lock(" + std::to_string(Schema::applicationId) + ", 0); " : "";
        PGresult* result = PQexec(m_server, ("BEGIN; " + lock + insert + " COMMIT;").c_str());
        // PQexec returns the result of the last command, so success means COMMIT ran.
        const bool done = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        return done;
    }

private:
    sqlite3* m_file = nullptr;
    PGconn* m_server = nullptr;
};

std::string pragma(quorvDatabase& db, const char* sql)
{
    Statement statement(db, sql);
    return statement.next() ? statement.text(0) : std::string();
}

} // namespace

class TestUnitOfWork : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void connectionIsDurableAndChecked();
    void unitLeftByExceptionReleasesWriteLock();
    void readUnitSeesOneSnapshotWithoutBlockingWriters();
};

// A kill test cannot see a lost fsync, so the settings that make a commit durable are read back.
void TestUnitOfWork::connectionIsDurableAndChecked()
{
    TAVRIN_SKIP_ON_SERVER();
    TempFolder folder;
    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    QCOMPARE(pragma(db, "PRAGMA journal_mode"), std::string("wal"));
    QCOMPARE(pragma(db, "PRAGMA synchronous"), std::string("2")); // FULL
    QCOMPARE(pragma(db, "PRAGMA foreign_keys"), std::string("1"));
}

void TestUnitOfWork::unitLeftByExceptionReleasesWriteLock()
{
    TempFolder folder;
    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    try {
        // The throw leaves this unit without a commit, so its insert must be rolled back and the
        // lock freed.
        UnitOfWork work(db);
        BranchTable::insert(db, Branch{0, "半途", "", "", "", ""});
        throw std::runtime_error("failed half-way");
    } catch (const std::runtime_error&) {
    }
    ImpatientConnection other;
    // With locking, this fails rather than waits if the abandoned unit still held the write lock.
    QVERIFY(other.addBranch("其他", true));
    // Only the other connection's branch remains.
    QCOMPARE(BranchTable::count(db), 1);
    QCOMPARE(BranchTable::all(db).front().name, std::string("其他"));
}

void TestUnitOfWork::readUnitSeesOneSnapshotWithoutBlockingWriters()
{
    TempFolder folder;
    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    TestFirm(db).addBranch("總行");
    ImpatientConnection other;
    {
        UnitOfWork reading(db, UnitOfWork::Read);
        QCOMPARE(BranchTable::count(db), 1);
        // Without locking, the insert must go through while the read unit is open.
        QVERIFY(other.addBranch("新分行", false));
        // Still one, because the unit reads the snapshot taken before the insert.
        QCOMPARE(BranchTable::count(db), 1);
        reading.commit();
    }
    QCOMPARE(BranchTable::count(db), 2);
}

QTEST_GUILESS_MAIN(TestUnitOfWork)
#include "tst_unitofwork.moc"
