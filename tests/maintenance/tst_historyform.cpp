#include "DialogRecorder.h"
#include "MockClock.h"
#include "TempFolder.h"
#include "TestEnvironment.h"
#include "TestFirm.h"
#include "maintenance/HistoryRemoval.h"
#include "maintenance/THistoryForm.h"
#include "store/Statement.h"
#include "store/UnitOfWork.h"
#include "store/quorvDatabase.h"

#include <QDateEdit>
#include <QTableWidget>
#include <QTest>

#include <stdexcept>

namespace {

// Three employees, each with: a closed record a month before the picked day, an open one the
// week before, one entered at the picked day's last second and one at the next day's first.
struct Firm
{
    static constexpr int ids[] = {11, 12, 13};
    static QDate pickedDay() { return QDate(2025, 6, 15); }

    explicit Firm(quorvDatabase& db) : firm(db)
    {
        const std::int64_t branch = firm.addBranch("總行");
        const std::int64_t position = firm.addPosition("文員");
        const char* const names[] = {"陳大文", "李小明", "黃美玲"};
        for (int i = 0; i < 3; ++i) {
            const std::int64_t employee = firm.addEmployee(ids[i], names[i], branch, position);
            employees.push_back(employee);
            firm.addWork(employee, DateTime::fromLocal(2025, 5, 15, 9), DateTime::fromLocal(2025, 5, 15, 18));
            const DateTime open = DateTime::fromLocal(2025, 6, 8, 9);
            firm.addWork(employee, open, open);
            const DateTime lastSecond = DateTime::fromLocal(2025, 6, 15, 23, 59, 59);
            firm.addWork(employee, lastSecond, lastSecond.addSeconds(3600));
            firm.addWork(employee, DateTime::fromLocal(2025, 6, 16), DateTime::fromLocal(2025, 6, 16, 8));
        }
    }

    int recordsOf(int index) { return int(firm.workOf(employees[std::size_t(index)]).size()); }
    QList<int> allRecords() { return {recordsOf(0), recordsOf(1), recordsOf(2)}; }

    TestFirm firm;
    std::vector<std::int64_t> employees;
};

QList<QStringList> rowsOf(const QTableWidget& grid)
{
    QList<QStringList> rows;
    for (int row = 0; row < grid.rowCount(); ++row)
        rows << QStringList{grid.item(row, 0)->text(), grid.item(row, 1)->text(), grid.item(row, 2)->text()};
    return rows;
}

} // namespace

class TestHistoryForm : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void init();
    void cleanup();
    void defaultDayIsAYearBefore_data();
    void defaultDayIsAYearBefore();
    void opensAYearBackCountingUpToTheLastSecond();
    void earlierDateLowersCountsAtOnce();
    void removesOnlyTheChosenEmployeesRecords_data();
    void removesOnlyTheChosenEmployeesRecords();
    void dayAfterTodayIsRefused();
    void failurePartWayLeavesEveryRecord();

private:
    std::unique_ptr<TempFolder> m_folder;
    std::unique_ptr<quorvDatabase> m_db;
};

void TestHistoryForm::init()
{
    m_folder = std::make_unique<TempFolder>();
    m_db = std::make_unique<quorvDatabase>();
    QVERIFY2(m_db->open(QStringLiteral("Tavrin")), qPrintable(m_db->errorText()));
}

void TestHistoryForm::cleanup()
{
    m_db.reset();
    m_folder.reset();
}

void TestHistoryForm::defaultDayIsAYearBefore_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("proposed");
    QTest::newRow("ordinary day") << QDate(2026, 6, 15) << QDate(2025, 6, 15);
    QTest::newRow("29 February") << QDate(2024, 2, 29) << QDate(2023, 2, 28);
    QTest::newRow("1 March after a leap day") << QDate(2025, 3, 1) << QDate(2024, 3, 1);
}

void TestHistoryForm::defaultDayIsAYearBefore()
{
    QFETCH(QDate, today);
    QFETCH(QDate, proposed);
    QCOMPARE(HistoryRemoval::defaultDay(today), proposed);
}

void TestHistoryForm::opensAYearBackCountingUpToTheLastSecond()
{
    Firm firm(*m_db);
    MockClock clock(DateTime::fromLocal(2026, 6, 15, 10));
    THistoryForm form(*m_db, nullptr);
    QCOMPARE(form.windowTitle(), QStringLiteral("清除上班記錄"));
    QCOMPARE(form.historyDate->date(), Firm::pickedDay());
    QCOMPARE(form.grid->horizontalHeaderItem(2)->text(), QStringLiteral("上班記錄數量"));
    // The closed and the last-second records; not the next day's, nor the open one: its employee
    // is at work.
    QCOMPARE(rowsOf(*form.grid),
             (QList<QStringList>{{"11", "陳大文", "2"}, {"12", "李小明", "2"}, {"13", "黃美玲", "2"}}));
}

void TestHistoryForm::earlierDateLowersCountsAtOnce()
{
    Firm firm(*m_db);
    MockClock clock(DateTime::fromLocal(2026, 6, 15, 10));
    THistoryForm form(*m_db, nullptr);
    form.historyDate->setDate(QDate(2025, 6, 14));
    QCOMPARE(form.grid->item(0, 2)->text(), QStringLiteral("1"));
    form.historyDate->setDate(QDate(2025, 5, 14));
    QCOMPARE(form.grid->rowCount(), 0);
}

void TestHistoryForm::removesOnlyTheChosenEmployeesRecords_data()
{
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QList<int>>("left");
    QTest::addColumn<int>("rowsAfter");
    QTest::addColumn<QString>("question");
    // Each keeps its open and next-day records; the third employee, not chosen, keeps all four.
    QTest::newRow("select all") << true << true << QList<int>{2, 2, 2} << 0
                                << QStringLiteral("將刪除 3 個員工的 6 個上班記錄.\n刪除這些上班記錄嗎?");
    QTest::newRow("two neighbouring rows")
        << false << true << QList<int>{2, 2, 4} << 1
        << QStringLiteral("將刪除 2 個員工的 4 個上班記錄.\n刪除這些上班記錄嗎?");
    QTest::newRow("answer no") << true << false << QList<int>{4, 4, 4} << 3
                               << QStringLiteral("將刪除 3 個員工的 6 個上班記錄.\n刪除這些上班記錄嗎?");
}

void TestHistoryForm::removesOnlyTheChosenEmployeesRecords()
{
    QFETCH(bool, selectAll);
    QFETCH(bool, answer);
    QFETCH(QList<int>, left);
    QFETCH(int, rowsAfter);
    QFETCH(QString, question);
    Firm firm(*m_db);
    MockClock clock(DateTime::fromLocal(2026, 6, 15, 10));
    DialogRecorder dialogs(answer);
    THistoryForm form(*m_db, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    if (selectAll)
        QTest::keyClick(&form, Qt::Key_A, Qt::ControlModifier);
    else
        form.grid->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 2), true);
    QTest::keyClick(&form, Qt::Key_Delete);
    QCOMPARE(dialogs.texts, QStringList{question});
    QCOMPARE(firm.allRecords(), left);
    QCOMPARE(form.grid->rowCount(), rowsAfter);
}

void TestHistoryForm::dayAfterTodayIsRefused()
{
    Firm firm(*m_db);
    MockClock clock(DateTime::fromLocal(2025, 6, 15, 10));
    DialogRecorder dialogs(true);
    THistoryForm form(*m_db, nullptr);
    form.historyDate->setDate(Firm::pickedDay().addDays(1));
    QCOMPARE(form.grid->rowCount(), 3);
    form.grid->selectAll();
    form.removeAction->trigger();
    QCOMPARE(dialogs.texts, QStringList{QStringLiteral("不可以清除今天以後的上班記錄.")});
    QCOMPARE(firm.allRecords(), (QList<int>{4, 4, 4}));
}

void TestHistoryForm::failurePartWayLeavesEveryRecord()
{
    Firm firm(*m_db);
    // The second employee's removal fails after the first one's has been made.
    Statement(*m_db, "CREATE TEMP TRIGGER refuse BEFORE DELETE ON Work WHEN old.employee = "
                     "(SELECT oid FROM Employee WHERE id = 12) BEGIN SELECT RAISE(ABORT, 'disk full'); END")
        .run();
    quorvDatabase::setFatalHandler([](const QString& text) { throw std::runtime_error(text.toStdString()); });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             HistoryRemoval::remove(*m_db, Firm::pickedDay(), {11, 12, 13}));
    quorvDatabase::setFatalHandler({});
    // A later, unrelated unit of work commits nothing of the failed click.
    firm.firm.addBranch("分行");
    QCOMPARE(firm.allRecords(), (QList<int>{4, 4, 4}));
}

QTEST_MAIN(TestHistoryForm)
#include "tst_historyform.moc"
