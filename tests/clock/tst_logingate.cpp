#include "TempFolder.h"
#include "TestEnvironment.h"
#include "TestFirm.h"
#include "clock/LoginGate.h"
#include "store/EmployeeTable.h"
#include "store/PasswordHash.h"
#include "store/UnitOfWork.h"
#include "store/quorvDatabase.h"

#include <QtTest>

class TestLoginGate : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void emptyPasswordLogsNobodyIn();
    void firstHolderInTableOrder_data();
    void firstHolderInTableOrder();
    void cleanupTestCase();

private:
    // The firm of the holders, made by the first row that needs it.
    std::unique_ptr<TempFolder> m_folder;
    std::unique_ptr<quorvDatabase> m_db;
};

void TestLoginGate::cleanupTestCase()
{
    m_db.reset();
    m_folder.reset();
}

void TestLoginGate::firstHolderInTableOrder_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("loggedIn"); // empty: refused

    QTest::newRow("wrong password") << "nobody"
                                    << "";
    QTest::newRow("the 20th holder") << "password20"
                                     << "holder20";
    QTest::newRow("the first holder") << "password1"
                                      << "holder1";
    // Holders 8 and 9 are verified side by side: the later may be done first, the earlier wins.
    QTest::newRow("shared by two holders") << "shared"
                                           << "holder8";
}

// Twenty holders among employees without a password; the first in table order who holds the
// password is the one let in, as a walk through them one after another would find.
void TestLoginGate::firstHolderInTableOrder()
{
    QFETCH(QString, password);
    QFETCH(QString, loggedIn);

    if (!m_db) {
        m_folder = std::make_unique<TempFolder>();
        m_db = std::make_unique<quorvDatabase>();
        QVERIFY(m_db->open(QStringLiteral("Tavrin")));
        TestFirm firm(*m_db);
        const std::int64_t branch = firm.addBranch("總行");
        const std::int64_t position = firm.addPosition("經理", POsition::Punch | POsition::Settings);
        // A holder who has left comes first and holds the shared password.
        firm.setPassword(firm.addEmployee(100, "left", branch, position, true), "shared");
        for (int holder = 1; holder <= 20; ++holder) {
            firm.addEmployee(holder * 10 + 1, "nobody" + std::to_string(holder), branch, position);
            const std::int64_t oid =
                firm.addEmployee(holder * 10, "holder" + std::to_string(holder), branch, position);
            firm.setPassword(oid,
                             holder == 8 || holder == 9 ? "shared" : "password" + std::to_string(holder));
        }
    }
    UnitOfWork reading(*m_db, UnitOfWork::Read);
    const std::optional<Employee> found = LoginGate::login(*m_db, password.toStdString());
    reading.commit();
    QCOMPARE(found ? QString::fromStdString(found->name) : QString(), loggedIn);
}

// Even a stored hash of the empty password, which the editors never write but a moved or
// hand-made firm may hold, does not let an empty box through.
void TestLoginGate::emptyPasswordLogsNobodyIn()
{
    TempFolder folder;
    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    TestFirm firm(db);
    const std::int64_t oid = firm.addEmployee(1, "陳大文", firm.addBranch("總行"),
                                              firm.addPosition("經理", POsition::Punch | POsition::Settings));
    firm.setPassword(oid, "");
    UnitOfWork reading(db, UnitOfWork::Read);
    // The employee is a candidate whose stored hash takes the empty password: only the gate refuses.
    const std::vector<Employee> candidates = EmployeeTable::loginCandidates(db);
    QCOMPARE(candidates.size(), std::size_t(1));
    QVERIFY(PasswordHash::verify(candidates[0].password, ""));
    const std::optional<Employee> loggedIn = LoginGate::login(db, "");
    QVERIFY2(!loggedIn, loggedIn ? ("logged in: " + loggedIn->name).c_str() : "");
}

QTEST_GUILESS_MAIN(TestLoginGate)
#include "tst_logingate.moc"
