// Attendance reports on a long history: 200 employees in 5 branches, two completed records a
// working day, over 1 and over 10 years. Prints the median time of each report for all branches
// and for one branch, side by side, and the peak memory of the process.
#include "reports/AttendanceReport.h"
#include "store/BranchTable.h"
#include "store/EmployeeTable.h"
#include "store/OfficeHourTable.h"
#include "store/PositionTable.h"
#include "store/WorkTable.h"
#include "store/quorvDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int branchCount = 5;
constexpr int employeeCount = 200;
constexpr int lastYear = 2026;
constexpr int rounds = 9;
const QDate picked(lastYear, 6, 15);

void fillFirm(quorvDatabase& db, int years)
{
    db.lock();
    std::vector<std::int64_t> branches;
    for (int b = 0; b < branchCount; ++b)
        branches.push_back(BranchTable::insert(db, Branch{0, "分行" + std::to_string(b), "", "", "", ""}));
    POsition clerk;
    clerk.name = "職員";
    clerk.lateEnter = 15;
    clerk.lateEnterPunish = 20;
    const std::int64_t position = PositionTable::insert(db, clerk);
    for (int week = 2; week <= 6; ++week) {
        OfficeHourTable::insert(db,
                                OfficeHour{0, std::int8_t(week), OfficeHour::Morning, 9, 0, 12, 0, position});
        OfficeHourTable::insert(
            db, OfficeHour{0, std::int8_t(week), OfficeHour::Afternoon, 13, 0, 18, 0, position});
    }
    std::vector<std::int64_t> employees;
    for (int e = 0; e < employeeCount; ++e) {
        Employee employee;
        employee.id = e + 1;
        employee.name = "員工" + std::to_string(e + 1);
        employee.salary = 12000;
        employee.branch = branches[std::size_t(e % branchCount)];
        employee.position = position;
        employee.finger.assign(600, std::uint8_t(e));
        employees.push_back(EmployeeTable::insert(db, employee));
    }
    long records = 0;
    for (QDate day(lastYear - years + 1, 1, 1); day.year() <= lastYear; day = day.addDays(1)) {
        if (day.dayOfWeek() > 5)
            continue;
        const DateTime morning = DateTime::fromLocal(day.year(), day.month(), day.day(), 9);
        for (int e = 0; e < employeeCount; ++e) {
            const DateTime in = morning.addSeconds(e % 600);
            WorkTable::insert(
                db, Work{0, in, in.addSeconds(3 * 3600), e % 7 - 3, e % 5 - 2, employees[std::size_t(e)]});
            const DateTime back = in.addSeconds(4 * 3600);
            WorkTable::insert(
                db, Work{0, back, back.addSeconds(5 * 3600), e % 3 - 1, 0, employees[std::size_t(e)]});
            records += 2;
        }
    }
    db.commit();
    std::printf("  %d years: %ld completed records\n", years, records);
}

double medianMilliseconds(quorvDatabase& db, ReportKind kind, const QString& branch)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const AttendanceReport::Result result = AttendanceReport::summary(db, kind, picked, branch);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (result.table.dataRowCount() == 0)
            std::printf("  (no rows?)\n");
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct Database
{
    QTemporaryDir folder;
    quorvDatabase db;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString start = QDir::currentPath();
    std::printf("Building the databases (200 employees, 5 branches, two records a working day):\n");
    Database oneYear;
    Database tenYears;
    for (auto [database, years] : {std::pair{&oneYear, 1}, std::pair{&tenYears, 10}}) {
        QDir::setCurrent(database->folder.path());
        if (!database->db.open(QStringLiteral("Tavrin"))) {
            std::printf("cannot open: %s\n", qPrintable(database->db.errorText()));
            return 1;
        }
        fillFirm(database->db, years);
    }
    QDir::setCurrent(start);

    const struct
    {
        const char* name;
        ReportKind kind;
    } reports[] = {{"daily", ReportKind::Day},
                   {"monthly", ReportKind::Month},
                   {"yearly", ReportKind::Year},
                   {"monthly absence", ReportKind::MonthAbsent},
                   {"yearly absence", ReportKind::YearAbsent}};
    std::printf("\nMedian of %d runs, milliseconds     1 year   10 years\n", rounds);
    for (const auto& report : reports) {
        for (const QString& branch : {QString(), QStringLiteral("分行2")}) {
            const double one = medianMilliseconds(oneYear.db, report.kind, branch);
            const double ten = medianMilliseconds(tenYears.db, report.kind, branch);
            std::printf("  %-16s %-12s %9.2f %10.2f\n", report.name,
                        branch.isEmpty() ? "all branches" : "one branch", one, ten);
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("\nPeak memory: %.1f MB\n", double(usage.ru_maxrss) / 1024);
    return 0;
}
