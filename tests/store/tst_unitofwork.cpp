#include "TempFolder.h"
#include "TestEnvironment.h"
#include "TestFirm.h"
#include "store/BranchTable.h"
#include "store/Statement.h"
#include "store/UnitOfWork.h"
#include "store/quorvDatabase.h"

#include <QtTest>

#include <sqlite3.h>
#include <stdexcept>

namespace {

// A second connection to the file that never waits for a lock, as another station's would be
// seen: a write lock still held makes it fail at once instead of hanging the test.
class ImpatientConnection
{
public:
    ImpatientConnection() { sqlite3_open_v2("Tavrin.qor", &m_db, SQLITE_OPEN_READWRITE, nullptr); }
    ~ImpatientConnection() { sqlite3_close(m_db); }
    int execute(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3* m_db = nullptr;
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
        UnitOfWork work(db);
        BranchTable::insert(db, Branch{0, "半途", "", "", "", ""});
        throw std::runtime_error("failed half-way");
    } catch (const std::runtime_error&) {
    }
    ImpatientConnection other;
    QCOMPARE(other.execute("BEGIN IMMEDIATE; INSERT INTO Branch(name) VALUES ('其他'); COMMIT;"), SQLITE_OK);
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
        QCOMPARE(other.execute("INSERT INTO Branch(name) VALUES ('新分行')"), SQLITE_OK);
        QCOMPARE(BranchTable::count(db), 1);
        reading.commit();
    }
    QCOMPARE(BranchTable::count(db), 2);
}

QTEST_GUILESS_MAIN(TestUnitOfWork)
#include "tst_unitofwork.moc"
