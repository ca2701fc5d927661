/*
 * Tests the attendance, absence and forgotten-clock-out reports of AttendanceReport. Each test
 * opens a database next to a TempFolder and fills it with ReportFirm: weekday slots for the one
 * position, then records. It then compares the rows that summary or detail returns, with the rows
 * joined by '|'. A MockClock fixes now, either after every period so whole periods count, or at
 * Tuesday noon so a running period stops at today. Oids are known only once records are stored, so
 * expected rows write "#n" and have it replaced before comparing.
 */
#include "ReportFirm.h"
#include "TempFolder.h"
#include "TestEnvironment.h"
// After a Qt header: moc needs <compare> before the store's headers.
#include "MockClock.h"
#include "reports/AttendanceReport.h"
#include "reports/ForgottenClockOut.h"
#include "reports/ShouldAttend.h"
#include "store/EmployeeTable.h"
#include "store/PositionTable.h"
#include "store/Statement.h"
#include "store/UnitOfWork.h"
#include "store/quorvDatabase.h"

#include <QtTest>

// Lets ReportKind serve as a QTest data column type.
Q_DECLARE_METATYPE(ReportKind)

namespace {

// Includes the header row, for tests that check headings.
QStringList joined(const TextTable& table)
{
    QStringList rows;
    for (const QStringList& row : table.rows)
        rows << row.join(QLatin1Char('|'));
    return rows;
}

// Drops the first row. These tables have one fixed header row.
QStringList dataRows(const TextTable& table)
{
    return joined(table).mid(1);
}

// Every period of the cases has ended by then: all their days count.
DateTime afterEveryPeriod()
{
    return DateTime::fromLocal(2030, 1, 1);
}

// Tuesday 10 March 2026, noon.
DateTime tuesdayNoon()
{
    return DateTime::fromLocal(2026, 3, 10, 12, 0);
}

} // namespace

class TestAttendanceReport : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void summary_data();
    void summary();
    void headersAndTitles();
    void monthPay_data();
    void monthPay();
    void detail_data();
    void detail();
    void yearlyCount_data();
    void yearlyCount();
    void absenceWithoutPositions();
    void absenceListsEveryoneStillEmployed_data();
    void absenceListsEveryoneStillEmployed();
    void runningPeriodCountsNoDayToCome_data();
    void runningPeriodCountsNoDayToCome();
    void forgottenClockOuts_data();
    void forgottenClockOuts();
    void forgottenLimitIsKept();
};

// Employees 1 and 3 are in 總行, 2 in 分行. The position "職員" works Monday to Friday, one slot a day.
void TestAttendanceReport::summary_data()
{
    QTest::addColumn<ReportKind>("kind");
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("branch");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QStringList>("rows");

    // The day row takes the earliest clock-in and the latest clock-out, and adds up the offsets.
    // Entering: 5 + (-2) = 3, so 遲到3分鐘. Leaving: 4 + (-10) = -6, so 遲退6分鐘. The last column adds
    // both, 3 - 6 = -3, and a total of zero or less shows 沒有.
    QTest::newRow("two shifts on one day make one daily row")
        << ReportKind::Day << "2026-03-09"
        << ""
        << QStringList{"1|2026-03-09 13:00:00|2026-03-09 18:10:00|-2|-10",
                       "1|2026-03-09 09:05:00|2026-03-09 12:00:00|5|4"}
        << QStringList{"1|員工1|職員|09:05|18:10|遲到3分鐘|遲退6分鐘|沒有"};
    // At zero the texts read 早到 and 遲退. A positive enter offset is late, and a positive leave
    // offset is leaving early.
    QTest::newRow("zero texts") << ReportKind::Day << "2026-03-09"
                                << "" << QStringList{"2|2026-03-09 09:00:00|2026-03-09 18:00:00|0|0"}
                                << QStringList{"2|員工2|職員|09:00|18:00|早到0分鐘|遲退0分鐘|沒有"};
    QTest::newRow("5 and -5 offset") << ReportKind::Day << "2026-03-09"
                                     << "" << QStringList{"1|2026-03-09 09:05:00|2026-03-09 18:05:00|5|-5"}
                                     << QStringList{"1|員工1|職員|09:05|18:05|遲到5分鐘|遲退5分鐘|沒有"};
    QTest::newRow("late and early leaving add up")
        << ReportKind::Day << "2026-03-09"
        << "" << QStringList{"1|2026-03-09 09:05:00|2026-03-09 17:50:00|5|10"}
        << QStringList{"1|員工1|職員|09:05|17:50|遲到5分鐘|早退10分鐘|15分鐘"};
    // The second shift ends at 01:00, which loses to 12:00 when clock times are compared. So the
    // 08:00–12:00 shift gives both times.
    QTest::newRow("leave after midnight compares by its clock time")
        << ReportKind::Day << "2026-03-09"
        << ""
        << QStringList{"1|2026-03-09 08:00:00|2026-03-09 12:00:00|0|0",
                       "1|2026-03-09 22:00:00|2026-03-10 01:00:00|0|0"}
        << QStringList{"1|員工1|職員|08:00|12:00|早到0分鐘|遲退0分鐘|沒有"};
    // A record whose clock-out equals its clock-in counts as open and is left out, even with an
    // offset of 3.
    QTest::newRow("an open record is in no report")
        << ReportKind::Day << "2026-03-09"
        << ""
        << QStringList{"1|2026-03-09 09:00:00|2026-03-09 09:00:00|3|0",
                       "2|2026-03-09 09:00:00|2026-03-09 18:00:00|1|0"}
        << QStringList{"2|員工2|職員|09:00|18:00|遲到1分鐘|遲退0分鐘|1分鐘"};
    // The 2025 record falls outside 2026 and its 50 is ignored. Employee 2 sums to 1 + 4 = 5 late
    // and 2 - 1 = 1 early leaving, 6 in all. Employee 1 sums to -3 and 0, shown as 沒有.
    QTest::newRow("employees in record order, grouped")
        << ReportKind::Year << "2026-06-01"
        << ""
        << QStringList{"2|2026-01-05 09:00:00|2026-01-05 18:00:00|1|2",
                       "1|2026-02-05 09:00:00|2026-02-05 18:00:00|-3|0",
                       "2|2026-12-31 09:00:00|2026-12-31 18:00:00|4|-1",
                       "1|2025-12-31 09:00:00|2025-12-31 18:00:00|50|0"}
        << QStringList{"1|員工1|職員|早到3分鐘|遲退0分鐘|沒有", "2|員工2|職員|遲到5分鐘|早退1分鐘|6分鐘"};
    // Records belong to the day of their clock-in. 23:59:59 on the 31st counts, and 00:00:00 on
    // the 1st does not. Seconds are dropped from the shown times.
    QTest::newRow("last second of the day in, first of the next out")
        << ReportKind::Day << "2026-03-31"
        << ""
        << QStringList{"1|2026-03-31 23:59:59|2026-04-01 00:30:00|0|0",
                       "2|2026-04-01 00:00:00|2026-04-01 08:00:00|0|0",
                       "3|2026-03-31 00:00:00|2026-03-31 08:00:00|0|0"}
        << QStringList{"1|員工1|職員|23:59|00:30|早到0分鐘|遲退0分鐘|沒有",
                       "3|員工3|職員|00:00|08:00|早到0分鐘|遲退0分鐘|沒有"};
    // The month also goes by clock-in, so a February clock-in ending on 1 March is left out. The
    // month row ends with the pay column.
    QTest::newRow("last second of the month in, first of the next out")
        << ReportKind::Month << "2026-03-15"
        << ""
        << QStringList{"1|2026-03-31 23:59:59|2026-04-01 00:30:00|0|0",
                       "2|2026-04-01 00:00:00|2026-04-01 08:00:00|0|0",
                       "3|2026-02-28 23:59:59|2026-03-01 08:00:00|0|0"}
        << QStringList{"1|員工1|職員|早到0分鐘|遲退0分鐘|沒有|0"};
    QTest::newRow("December ends at new year") << ReportKind::Month << "2026-12-01"
                                               << ""
                                               << QStringList{"1|2026-12-31 23:59:59|2027-01-01 00:30:00|0|0",
                                                              "2|2027-01-01 00:00:00|2027-01-01 08:00:00|0|0"}
                                               << QStringList{"1|員工1|職員|早到0分鐘|遲退0分鐘|沒有|0"};
    // February 2026 has exactly four weeks: 4 × 5 weekday slots = 20 due, so two attendances leave
    // 18 absent.
    QTest::newRow("February of a common year: four times the slots")
        << ReportKind::MonthAbsent << "2026-02-10"
        << ""
        << QStringList{"1|2026-02-02 09:00:00|2026-02-02 18:00:00|0|0",
                       "1|2026-02-03 09:00:00|2026-02-03 18:00:00|0|0"}
        << QStringList{"1|員工1|職員|20|2|18", "2|員工2|職員|20|0|20", "3|員工3|職員|20|0|20"};
    // 1 March 2026 is a Sunday. Days 29 to 31 add Monday and Tuesday, so 20 + 2 = 22 are due.
    QTest::newRow("March: four weeks and the days from 29 on")
        << ReportKind::MonthAbsent << "2026-03-10"
        << "" << QStringList{"2|2026-03-02 09:00:00|2026-03-02 18:00:00|0|0"}
        << QStringList{"1|員工1|職員|22|0|22", "2|員工2|職員|22|1|21", "3|員工3|職員|22|0|22"};
    // 2026 is 52 weeks and one day, and that day, 1 January, is a Thursday: 52 × 5 + 1 = 261. Two
    // records on one day count as two attendances.
    QTest::newRow("whole year: 52 weeks and one Thursday")
        << ReportKind::YearAbsent << "2026-03-10"
        << ""
        << QStringList{"1|2026-03-02 09:00:00|2026-03-02 12:00:00|0|0",
                       "1|2026-03-02 13:00:00|2026-03-02 18:00:00|0|0"}
        << QStringList{"1|員工1|職員|261|2|259", "2|員工2|職員|261|0|261", "3|員工3|職員|261|0|261"};
    QStringList everyDay;
    for (int day = 1; day <= 21; ++day)
        everyDay << QStringLiteral("3|2026-02-%1 09:00:00|2026-02-%1 18:00:00|0|0")
                        .arg(day, 2, 10, QLatin1Char('0'));
    // Employee 3 attends every day from 1 to 21 February, 21 records against 20 due. The absence
    // is -1, not cut off at zero.
    QTest::newRow("more shifts than office hours: negative absence")
        << ReportKind::MonthAbsent << "2026-02-10"
        << "" << everyDay
        << QStringList{"1|員工1|職員|20|0|20", "2|員工2|職員|20|0|20", "3|員工3|職員|20|21|-1"};
    // Only employee 2 is in 分行.
    QTest::newRow("a branch restricts the summary")
        << ReportKind::Month << "2026-03-10"
        << "分行"
        << QStringList{"1|2026-03-02 09:00:00|2026-03-02 18:00:00|0|0",
                       "2|2026-03-02 09:00:00|2026-03-02 18:00:00|0|0",
                       "3|2026-03-03 09:00:00|2026-03-03 18:00:00|0|0"}
        << QStringList{"2|員工2|職員|早到0分鐘|遲退0分鐘|沒有|0"};
    QTest::newRow("a branch restricts the absence summary")
        << ReportKind::YearAbsent << "2026-03-10"
        << "總行"
        << QStringList{"1|2026-03-02 09:00:00|2026-03-02 18:00:00|0|0",
                       "2|2026-03-02 09:00:00|2026-03-02 18:00:00|0|0"}
        << QStringList{"1|員工1|職員|261|1|260", "3|員工3|職員|261|0|261"};
    // The only record lies in 2025, so the 2026 table holds its header alone.
    QTest::newRow("nothing in the period: header alone")
        << ReportKind::Year << "2026-03-10"
        << "" << QStringList{"1|2025-03-02 09:00:00|2025-03-02 18:00:00|0|0"} << QStringList{};
}

void TestAttendanceReport::summary()
{
    QFETCH(ReportKind, kind);
    QFETCH(QString, picked);
    QFETCH(QString, branch);
    QFETCH(QStringList, records);
    QFETCH(QStringList, rows);
    // Now is set after every period, so every day of the picked period counts as due.
    const MockClock clock(afterEveryPeriod());
    TempFolder folder;
    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    ReportFirm firm(db, 3);
    // Weekday numbers 2 to 6, Monday to Friday, each 09:00 to 18:00.
    for (int week = 2; week <= 6; ++week)
        firm.firm.addSlot(firm.position, week, 1, 9, 0, 18, 0);
    firm.addRecords(records);

    const AttendanceReport::Result result =
        AttendanceReport::summary(db, kind, QDate::fromString(picked, Qt::ISODate), branch);
    QVERIFY(result.ran);
    QCOMPARE(dataRows(result.table), rows);
    QCOMPARE(result.table.fixedRows, 1);
}

// The title is built from the picked date, the branch and the kind. An empty branch reads 所有分行,
// and a named one is followed by 分行. The day uses dd/MM, the month its number, and the year
// 2026年度.
void TestAttendanceReport::headersAndTitles()
{
    TempFolder folder;
    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    // No employee: the absence reports, too, have nobody to list.
    ReportFirm firm(db, 0);
    const QDate picked(2026, 3, 7);
    const struct
    {
        ReportKind kind;
        const char* branch;
        const char* title;
        const char* header;
        QList<int> widths;
    } reports[] = {
        {ReportKind::Day,
         "",
         "07/03所有分行出勤報表",
         "員工|員工名稱|職位|上班時間|下班時間|上班|下班|遲到早退",
         {70, 80, 60, 80, 80, 100, 100, 100}},
        {ReportKind::Month,
         "分行",
         "3月分行分行出勤報表",
         "員工|員工名稱|職位|上班|下班|遲到早退|薪金",
         {50, 100, 60, 120, 120, 80, 70}},
        {ReportKind::Year,
         "",
         "2026年度所有分行出勤報表",
         "員工|員工名稱|職位|上班|下班|遲到早退",
         {80, 100, 100, 120, 120, 120}},
        {ReportKind::MonthAbsent,
         "總行",
         "3月總行分行缺席報表",
         "員工|員工名稱|職位|應上班|上班|缺席",
         {80, 100, 100, 100, 100, 100}},
        {ReportKind::YearAbsent,
         "",
         "2026年度所有分行缺席報表",
         "員工|員工名稱|職位|應上班|上班|缺席",
         {80, 100, 100, 100, 100, 100}},
    };
    for (const auto& report : reports) {
        const AttendanceReport::Result result =
            AttendanceReport::summary(db, report.kind, picked, QString::fromUtf8(report.branch));
        QCOMPARE(result.title, QString::fromUtf8(report.title));
        QCOMPARE(joined(result.table), QStringList{QString::fromUtf8(report.header)});
        QCOMPARE(result.table.columnWidths, report.widths);
    }
}

// Sets the position's block sizes and amounts and a salary of 8000, then reads the pay column of
// the March row.
void TestAttendanceReport::monthPay_data()
{
    QTest::addColumn<QList<int>>("rates"); // the eight block sizes and amounts in the record's order
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("pay");

    const QStringList early25late31{"1|2026-03-02 08:35:00|2026-03-02 18:00:00|-25|0",
                                    "1|2026-03-03 09:31:00|2026-03-03 18:00:00|31|0"};
    // Arriving 25 minutes early gives 25/10 = 2 full blocks of 5, so +10. Arriving 31 minutes late
    // gives 31/15 = 2 blocks of 20, so -40. The pay is 8000 + 10 - 40 = 7970.
    QTest::newRow("8000 + 2x5 - 2x20") << QList<int>{10, 5, 15, 20, 0, 0, 0, 0} << early25late31 << "7970";
    // A block size of 0 disables its amount, whatever the amount is.
    QTest::newRow("all blocks 0: the salary")
        << QList<int>{0, 5, 0, 20, 0, 7, 0, 9} << early25late31 << "8000";
    // Leaving 25 minutes early gives 25/10 = 2 blocks of 3, so -6. Staying 60 minutes late gives
    // 60/30 = 2 blocks of 100, so +200. The pay is 8000 - 6 + 200 = 8194.
    QTest::newRow("leaving early and staying late")
        << QList<int>{0, 0, 0, 0, 10, 3, 30, 100}
        << QStringList{"1|2026-03-02 09:00:00|2026-03-02 17:35:00|0|25",
                       "1|2026-03-03 09:00:00|2026-03-03 19:00:00|0|-60"}
        << "8194";
}

void TestAttendanceReport::monthPay()
{
    QFETCH(QList<int>, rates);
    QFETCH(QStringList, records);
    QFETCH(QString, pay);
    TempFolder folder;
    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    ReportFirm firm(db, 1);
    {
        // The position and salary changes are committed before the records are added and the
        // report runs.
        UnitOfWork unit(db);
        POsition position = *PositionTable::find(db, firm.position);
        position.earlyEnter = std::int16_t(rates[0]);
        position.earlyEnterAward = std::int16_t(rates[1]);
        position.lateEnter = std::int16_t(rates[2]);
        position.lateEnterPunish = std::int16_t(rates[3]);
        position.earlyLeave = std::int16_t(rates[4]);
        position.earlyLeavePunish = std::int16_t(rates[5]);
        position.lateLeave = std::int16_t(rates[6]);
        position.lateLeaveAward = std::int16_t(rates[7]);
        PositionTable::update(db, position);
        Employee employee = *EmployeeTable::find(db, firm.employees[0]);
        employee.salary = 8000;
        EmployeeTable::update(db, employee);
        unit.commit();
    }
    firm.addRecords(records);
    const AttendanceReport::Result result =
        AttendanceReport::summary(db, ReportKind::Month, QDate(2026, 3, 1), {});
    // A header and one employee row. Column 6 is 薪金.
    QCOMPARE(result.table.rowCount(), 2);
    QCOMPARE(result.table.cell(1, 6), pay);
}

void TestAttendanceReport::detail_data()
{
    QTest::addColumn<ReportKind>("kind");
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("rows"); // "#n" in the ID column stands for the n-th record's oid

    const QStringList records{
        "1|2026-03-09 13:00:00|2026-03-09 18:10:00|-2|-10", "1|2026-03-09 09:05:00|2026-03-09 12:00:00|5|4",
        "1|2026-03-09 20:00:00|2026-03-09 20:00:00|0|0",    "1|2026-03-02 09:20:00|2026-03-02 18:00:00|20|0",
        "2|2026-03-09 09:00:00|2026-03-09 18:00:00|0|0",    "1|2026-05-04 09:00:00|2026-05-04 17:00:00|0|60",
        "1|2025-03-09 09:00:00|2025-03-09 17:00:00|0|60"};
    // #3 is open and #5 belongs to employee 2. #2 (09:05) comes before #1 (13:00) although #1 was
    // stored first, so the rows follow clock-in time. #2 is 5 late plus 4 early leaving, 9
    // minutes.
    QTest::newRow("day: records in entry order, open one left out")
        << ReportKind::Day << "2026-03-09" << records << "員工 員工1 在 09/03 的出勤報表"
        << QStringList{"ID|上班時間|上班|下班時間|下班|遲到早退", "#2|09:05|遲到5分鐘|12:00|早退4分鐘|9分鐘",
                       "#1|13:00|早到2分鐘|18:10|遲退10分鐘|沒有"};
    // #6 (May) and #7 (2025) fall outside March 2026.
    QTest::newRow("month") << ReportKind::Month << "2026-03-20" << records << "員工 員工1 在 3 月的出勤報表"
                           << QStringList{"ID|日|上班時間|上班|下班時間|下班|遲到早退",
                                          "#4|2|09:20|遲到20分鐘|18:00|遲退0分鐘|20分鐘",
                                          "#2|9|09:05|遲到5分鐘|12:00|早退4分鐘|9分鐘",
                                          "#1|9|13:00|早到2分鐘|18:10|遲退10分鐘|沒有"};
    // March sums #1, #2 and #4: entering -2 + 5 + 20 = 23 with 2 late, and leaving -10 + 4 + 0 =
    // -6 with 1 early. The total is 23 - 6 = 17. May has 60 minutes of early leaving.
    QTest::newRow("year: one row a month")
        << ReportKind::Year << "2026-01-01" << records << "員工 員工1 在 2026 年度出勤報表"
        << QStringList{"月|上班|遲到|下班|早退|遲到早退", "3|遲到23分鐘|2次|遲退6分鐘|1次|17分鐘",
                       "5|早到0分鐘|0次|早退60分鐘|1次|60分鐘"};
    // Only days 2 and 9, which hold records, appear. Day 9 has two closed records against one
    // slot, so the absence is -1.
    QTest::newRow("month absence: one row a day")
        << ReportKind::MonthAbsent << "2026-03-01" << records << "員工 員工1 在 2026 年度每日缺席報表"
        << QStringList{"日|應上班|上班|缺席", "2|1|1|0", "9|1|2|-1"};
    // March has 22 due and 3 closed records, so 19 absent. 1 May 2026 is a Friday, so 20 + Friday
    // 29 = 21 are due in May.
    QTest::newRow("year absence: one row a month")
        << ReportKind::YearAbsent << "2026-03-01" << records << "員工 員工1 在 2026 年度每月缺席報表"
        << QStringList{"月|應上班|上班|缺席", "3|22|3|19", "5|21|1|20"};
    // Employee 1 has no record on 10 March: the title is empty and the header is kept.
    QTest::newRow("nothing: header alone, heading kept")
        << ReportKind::Day << "2026-03-10" << records << ""
        << QStringList{"ID|上班時間|上班|下班時間|下班|遲到早退"};
}

void TestAttendanceReport::detail()
{
    QFETCH(ReportKind, kind);
    QFETCH(QString, picked);
    QFETCH(QStringList, records);
    QFETCH(QString, title);
    QFETCH(QStringList, rows);
    const MockClock clock(afterEveryPeriod());
    TempFolder folder;
    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    ReportFirm firm(db, 2);
    for (int week = 2; week <= 6; ++week)
        firm.firm.addSlot(firm.position, week, 1, 9, 0, 18, 0);
    const QList<std::int64_t> oids = firm.addRecords(records);
    // Each "#n|" becomes the n-th stored record's oid followed by "|".
    for (int n = oids.size(); n >= 1; --n)
        rows.replaceInStrings(QStringLiteral("#%1|").arg(n), QStringLiteral("%1|").arg(oids[n - 1]));

    const AttendanceReport::Result result =
        AttendanceReport::detail(db, kind, QDate::fromString(picked, Qt::ISODate), 1);
    QCOMPARE(result.title, title);
    QCOMPARE(joined(result.table), rows);
}

void TestAttendanceReport::yearlyCount_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("count");
    // A 365-day year has 53 of the weekday of 1 January. A leap year also has 53 of the weekday of
    // 2 January, and 52 of each other weekday.
    QTest::newRow("common year beginning on a Sunday") << 2023 << 53;
    QTest::newRow("common year beginning on a Saturday") << 2022 << 52;
    QTest::newRow("leap year beginning on a Sunday") << 2012 << 53;
    QTest::newRow("leap year with 2 January a Sunday") << 2028 << 53;
    QTest::newRow("leap year with neither a Sunday") << 2016 << 52;
}

// A position with one shift, on Sundays only, through the yearly absence report.
void TestAttendanceReport::yearlyCount()
{
    QFETCH(int, year);
    QFETCH(int, count);
    const MockClock clock(afterEveryPeriod());
    TempFolder folder;
    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    ReportFirm firm(db, 1);
    // Weekday 1 is Sunday, one slot from 09:00 to 18:00.
    firm.firm.addSlot(firm.position, 1, 1, 9, 0, 18, 0);
    firm.addRecords({QStringLiteral("1|%1-06-01 09:00:00|%1-06-01 18:00:00|0|0").arg(year)});
    const AttendanceReport::Result result =
        AttendanceReport::summary(db, ReportKind::YearAbsent, QDate(year, 6, 1), {});
    QCOMPARE(result.table.rowCount(), 2);
    // Column 3 is 應上班, the due count.
    QCOMPARE(result.table.cell(1, 3), QString::number(count));
}

void TestAttendanceReport::absenceWithoutPositions()
{
    // With no firm built there is no position, so the absence reports refuse with this error while
    // the month report still runs.
    TempFolder folder;
    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    for (ReportKind kind : {ReportKind::MonthAbsent, ReportKind::YearAbsent}) {
        const AttendanceReport::Result result = AttendanceReport::summary(db, kind, QDate(2026, 3, 1), {});
        QVERIFY(!result.ran);
        QCOMPARE(result.error, QStringLiteral("沒有職位."));
    }
    QVERIFY(AttendanceReport::summary(db, ReportKind::Month, QDate(2026, 3, 1), {}).ran);
}

// Employees 1 and 3 are in 總行, 2 and 4 in 分行; 3 and 4 have left. Only 2 and 4 came in March,
// employee 1 in April.
void TestAttendanceReport::absenceListsEveryoneStillEmployed_data()
{
    QTest::addColumn<ReportKind>("kind");
    QTest::addColumn<QString>("branch");
    QTest::addColumn<QStringList>("rows");

    // Employees 3 and 4 have left. Employee 4 is listed because of a March record, and employee 3,
    // who has none, is not.
    QTest::newRow("month: nobody still employed left out")
        << ReportKind::MonthAbsent << ""
        << QStringList{"1|員工1|職員|22|0|22", "2|員工2|職員|22|1|21", "4|員工4|職員|22|1|21"};
    // In the year, employee 1's April record counts, so everyone listed attended once.
    QTest::newRow("year: employee 1 came in April")
        << ReportKind::YearAbsent << ""
        << QStringList{"1|員工1|職員|261|1|260", "2|員工2|職員|261|1|260", "4|員工4|職員|261|1|260"};
    QTest::newRow("one branch") << ReportKind::MonthAbsent << "總行" << QStringList{"1|員工1|職員|22|0|22"};
    // The attendance report lists only employees with records in March, so employee 1's April
    // record does not place them.
    QTest::newRow("attendance reports list records only")
        << ReportKind::Month << ""
        << QStringList{"2|員工2|職員|早到0分鐘|遲退0分鐘|沒有|0", "4|員工4|職員|早到0分鐘|遲退0分鐘|沒有|0"};
}

void TestAttendanceReport::absenceListsEveryoneStillEmployed()
{
    QFETCH(ReportKind, kind);
    QFETCH(QString, branch);
    QFETCH(QStringList, rows);
    const MockClock clock(afterEveryPeriod());
    TempFolder folder;
    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    ReportFirm firm(db, 2);
    for (int week = 2; week <= 6; ++week)
        firm.firm.addSlot(firm.position, week, 1, 9, 0, 18, 0);
    // The trailing true marks these two as having left, as the comment above the data function
    // says.
    firm.employees << firm.firm.addEmployee(3, "員工3", firm.head, firm.position, true);
    firm.employees << firm.firm.addEmployee(4, "員工4", firm.other, firm.position, true);
    firm.addRecords({"2|2026-03-02 09:00:00|2026-03-02 18:00:00|0|0",
                     "4|2026-03-03 09:00:00|2026-03-03 18:00:00|0|0",
                     "1|2026-04-01 09:00:00|2026-04-01 18:00:00|0|0"});

    const AttendanceReport::Result result = AttendanceReport::summary(db, kind, QDate(2026, 3, 10), branch);
    QCOMPARE(dataRows(result.table), rows);
}

// Today is Tuesday 10 March 2026; employee 1 came on Monday 2 March. Office hours Monday to Friday.
void TestAttendanceReport::runningPeriodCountsNoDayToCome_data()
{
    QTest::addColumn<ReportKind>("kind");
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QStringList>("rows");

    // Weekdays 2 to 6 and 9 to 10 March make 7. Today counts, and the days after it do not.
    QTest::newRow("this month: up to today")
        << ReportKind::MonthAbsent << "2026-03-01" << QStringList{"1|員工1|職員|7|1|6", "2|員工2|職員|7|0|7"};
    // January 2026 begins on a Thursday: 20 + Thursday 29 and Friday 30 = 22. February has 20, and
    // March up to today 7.
    QTest::newRow("this year: 22 + 20 + 7") << ReportKind::YearAbsent << "2026-06-01"
                                            << QStringList{"1|員工1|職員|49|1|48", "2|員工2|職員|49|0|49"};
    QTest::newRow("a month to come: nothing due")
        << ReportKind::MonthAbsent << "2026-04-01" << QStringList{"1|員工1|職員|0|0|0", "2|員工2|職員|0|0|0"};
    QTest::newRow("a month ended: all of it") << ReportKind::MonthAbsent << "2026-02-01"
                                              << QStringList{"1|員工1|職員|20|0|20", "2|員工2|職員|20|0|20"};
}

void TestAttendanceReport::runningPeriodCountsNoDayToCome()
{
    QFETCH(ReportKind, kind);
    QFETCH(QString, picked);
    QFETCH(QStringList, rows);
    // Now is fixed at Tuesday noon, so a running period stops at today.
    const MockClock clock(tuesdayNoon());
    TempFolder folder;
    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    ReportFirm firm(db, 2);
    for (int week = 2; week <= 6; ++week)
        firm.firm.addSlot(firm.position, week, 1, 9, 0, 18, 0);
    firm.addRecords({"1|2026-03-02 09:00:00|2026-03-02 18:00:00|0|0"});

    const QDate day = QDate::fromString(picked, Qt::ISODate);
    QCOMPARE(dataRows(AttendanceReport::summary(db, kind, day, {}).table), rows);
    // The detail's row of this month counts the same days.
    if (kind == ReportKind::YearAbsent)
        QCOMPARE(dataRows(AttendanceReport::detail(db, kind, day, 1).table), QStringList{"3|7|1|6"});
}

// Now is Tuesday 10 March 2026, noon. Open records: employee 1 since Monday 08:00 (28 hours), 2 since
// 08:00 today (4), 3 since Monday 19:30 (16.5), 4 since Monday 20:00 (exactly 16). Employee 1 also
// has a completed record.
void TestAttendanceReport::forgottenClockOuts_data()
{
    QTest::addColumn<int>("limit"); // 0: the default
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("branch");
    QTest::addColumn<QStringList>("rows"); // "#n" in the ID column stands for the n-th record's oid

    const QString one = QStringLiteral("#1|1|員工1|總行|2026-03-09 08:00|28");
    const QString two = QStringLiteral("#2|2|員工2|分行|2026-03-10 08:00|4");
    const QString three = QStringLiteral("#3|3|員工3|總行|2026-03-09 19:30|16");
    const QString four = QStringLiteral("#4|4|員工4|分行|2026-03-09 20:00|16");
    // Only records open longer than the limit appear. Exactly 16 hours is not enough, and 16.5 is
    // shown as 16. Employee 1's closed record never appears.
    QTest::newRow("default 16 hours: beyond only") << 0 << "2026-03-10"
                                                   << "" << QStringList{one, three};
    QTest::newRow("17 hours") << 17 << "2026-03-10"
                              << "" << QStringList{one};
    // Rows are ordered by clock-in, oldest first.
    QTest::newRow("1 hour: every open record, oldest first") << 1 << "2026-03-10"
                                                             << "" << QStringList{one, three, four, two};
    // 分行 holds the even-numbered employees 2 and 4.
    QTest::newRow("one branch") << 1 << "2026-03-10"
                                << "分行" << QStringList{four, two};
    // Only records clocked in up to the picked day appear, while the hours still run to now.
    QTest::newRow("entered up to the picked day") << 1 << "2026-03-09"
                                                  << "" << QStringList{one, three, four};
}

void TestAttendanceReport::forgottenClockOuts()
{
    QFETCH(int, limit);
    QFETCH(QString, picked);
    QFETCH(QString, branch);
    QFETCH(QStringList, rows);
    const MockClock clock(tuesdayNoon());
    TempFolder folder;
    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    ReportFirm firm(db, 4);
    const QList<std::int64_t> oids = firm.addRecords(
        {"1|2026-03-09 08:00:00|2026-03-09 08:00:00|0|0", "2|2026-03-10 08:00:00|2026-03-10 08:00:00|0|0",
         "3|2026-03-09 19:30:00|2026-03-09 19:30:00|0|0", "4|2026-03-09 20:00:00|2026-03-09 20:00:00|0|0",
         "1|2026-03-06 08:00:00|2026-03-06 18:00:00|0|0"});
    // Zero keeps the stored default. An empty string means the new limit was accepted.
    if (limit != 0)
        QCOMPARE(ForgottenClockOut::setLimitHours(db, limit), QString());
    for (int n = 1; n <= 4; ++n)
        rows.replaceInStrings(QStringLiteral("#%1|").arg(n), QStringLiteral("%1|").arg(oids[n - 1]));

    const AttendanceReport::Result result =
        AttendanceReport::summary(db, ReportKind::Forgotten, QDate::fromString(picked, Qt::ISODate), branch);
    QVERIFY(result.ran);
    QCOMPARE(result.table.rows.first().join(u'|'),
             QStringLiteral("ID|員工|員工名稱|分行|上班時間|未下班時數"));
    QCOMPARE(dataRows(result.table), rows);
    // The title takes the picked day, the month 03 and branchText of the branch.
    QCOMPARE(
        result.title,
        QStringLiteral("%1/03%2分行忘記下班報表").arg(picked.right(2), AttendanceReport::branchText(branch)));
}

// The limit lives in the database: kept across openings, refused out of range, and a file made
// before the setting existed gets its table when opened, with the default.
void TestAttendanceReport::forgottenLimitIsKept()
{
    TempFolder folder;
    {
        quorvDatabase db;
        QVERIFY(db.open(QStringLiteral("Tavrin")));
        // Dropping the table makes the next opening look like a file made before the setting
        // existed.
        Statement(db, "DROP TABLE ReportSetting").run();
    }
    {
        quorvDatabase db;
        QVERIFY(db.open(QStringLiteral("Tavrin")));
        // Reopening recreates the setting with the default of 16.
        QCOMPARE(ForgottenClockOut::limitHours(db), 16);
        QCOMPARE(ForgottenClockOut::setLimitHours(db, 20), QString());
        // Both values are refused with error text, and the 20 stored before them stays.
        QVERIFY(!ForgottenClockOut::setLimitHours(db, 0).isEmpty());
        QVERIFY(!ForgottenClockOut::setLimitHours(db, 169).isEmpty());
    }
    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    // The limit set in the previous opening is still read back.
    QCOMPARE(ForgottenClockOut::limitHours(db), 20);
    QCOMPARE(ForgottenClockOut::setLimitHours(db, 1), QString());
    QCOMPARE(ForgottenClockOut::limitHours(db), 1);
}

QTEST_GUILESS_MAIN(TestAttendanceReport)
#include "tst_attendancereport.moc"
