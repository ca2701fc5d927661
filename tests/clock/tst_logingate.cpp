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
};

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
