/*
 * Checks PresenceBoard::compute, which reads the work records and counts of a database into a
 * BoardSnapshot of text rows and totals. Each board_data row describes stays. board writes one
 * employee and one work record per stay into a fresh database with two branches and one position.
 * It then compares the space-joined rows and the six counters with the expected ones.
 */
#include "TempFolder.h"
#include "TestEnvironment.h"
#include "TestFirm.h"
#include "clock/PresenceBoard.h"
#include "store/quorvDatabase.h"

#include <QtTest>

// Each stay is "branch|DD/MM hh:mm|lateEnter|open or done|quit or not", one employee per stay.
using Stays = QStringList;
using Counters = QList<int>; // totalWork, totalLate, maxEmployee, minEmployee, totalEmployee, totalBranch

class TestPresenceBoard : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void board_data();
    void board();
    void emptyDatabaseWithoutBranches();
};

void TestPresenceBoard::board_data()
{
    QTest::addColumn<Stays>("stays");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<Counters>("counters");

    // Two branches always exist, so totalBranch is 2 even when there are no stays.
    QTest::newRow("nobody at work") << Stays{} << QStringList{} << Counters{0, 0, 0, 0, 0, 2};
    // A row reads time, date, employee id, name, position, branch and late minutes.
    QTest::newRow("time and date texts")
        << Stays{"A|03/03 09:05|5|open|"} << QStringList{"09:05 03/03 1 員工1 職員 總行 5"}
        << Counters{1, 1, 1, 0, 1, 2};
    // Rows come newest entry first, even across days. maxEmployee 2 and minEmployee 1 are the
    // larger and smaller counts of people at work in the two branches.
    QTest::newRow("newest first") << Stays{"A|03/03 08:00|0|open|", "B|03/03 10:30|0|open|",
                                           "A|02/03 22:00|0|open|"}
                                  << QStringList{"10:30 03/03 2 員工2 職員 分行 0",
                                                 "08:00 03/03 1 員工1 職員 總行 0",
                                                 "22:00 02/03 3 員工3 職員 總行 0"}
                                  << Counters{3, 0, 2, 1, 3, 2};
    // Only a positive lateEnter counts toward totalLate, and an early -10 is shown as 0.
    QTest::newRow("punctual and early arrivals are not late")
        << Stays{"A|03/03 09:00|0|open|", "A|03/03 08:50|-10|open|", "A|03/03 09:20|20|open|"}
        << QStringList{"09:20 03/03 3 員工3 職員 總行 20", "09:00 03/03 1 員工1 職員 總行 0",
                       "08:50 03/03 2 員工2 職員 總行 0"}
        << Counters{3, 1, 3, 0, 3, 2};
    // Done stays drop out of the rows and totalWork, but their employees still count in
    // totalEmployee.
    QTest::newRow("completed stays are not on the board")
        << Stays{"A|03/03 09:00|0|done|", "B|03/03 09:10|10|done|", "B|03/03 09:30|30|open|"}
        << QStringList{"09:30 03/03 3 員工3 職員 分行 30"} << Counters{1, 1, 1, 0, 3, 2};
    // Employees marked quit still count in totalEmployee, and an open stay of one of them is still
    // shown.
    QTest::newRow("employees who left are counted")
        << Stays{"A|03/03 09:00|0|done|quit", "B|03/03 09:00|0|open|quit"}
        << QStringList{"09:00 03/03 2 員工2 職員 分行 0"} << Counters{1, 0, 1, 0, 2, 2};
}

void TestPresenceBoard::board()
{
    QFETCH(Stays, stays);
    QFETCH(QStringList, rows);
    QFETCH(Counters, counters);
    TempFolder folder;
    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    TestFirm firm(db);
    const std::int64_t branchA = firm.addBranch("總行");
    const std::int64_t branchB = firm.addBranch("分行");
    const std::int64_t position = firm.addPosition("職員");
    int id = 0;
    for (const QString& stay : stays) {
        const QStringList part = stay.split(QLatin1Char('|'));
        // The year is appended so the day and month are read as a 2026 date.
        const QDateTime when =
            QDateTime::fromString(part[1] + QStringLiteral("/2026"), QStringLiteral("dd/MM hh:mm/yyyy"));
        const DateTime enter = DateTime::fromLocal(2026, when.date().month(), when.date().day(),
                                                   when.time().hour(), when.time().minute());
        ++id;
        // Employee ids follow stay order from 1, which gives the id column of the expected rows.
        const std::int64_t employee = firm.addEmployee(id, "員工" + std::to_string(id),
                                                       part[0] == QLatin1String("A") ? branchA : branchB,
                                                       position, part[4] == QLatin1String("quit"));
        // An open stay is written with leave equal to enter; a done stay leaves an hour later.
        const DateTime leave = part[3] == QLatin1String("open") ? enter : enter.addSeconds(3600);
        firm.addWork(employee, enter, leave, part[2].toInt());
    }

    db.lock();
    const BoardSnapshot board = PresenceBoard::compute(db);
    db.commit();
    QStringList shown;
    for (const QStringList& row : board.rows) {
        shown << row.join(QLatin1Char(' '));
    }
    QCOMPARE(shown, rows);
    QCOMPARE((Counters{board.totalWork, board.totalLate, board.maxEmployee, board.minEmployee,
                       board.totalEmployee, board.totalBranch}),
             counters);
}

void TestPresenceBoard::emptyDatabaseWithoutBranches()
{
    TempFolder folder;
    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    // With no branches or records, every field of the snapshot keeps its default.
    QCOMPARE(PresenceBoard::compute(db), BoardSnapshot{});
}

QTEST_GUILESS_MAIN(TestPresenceBoard)
#include "tst_presenceboard.moc"
