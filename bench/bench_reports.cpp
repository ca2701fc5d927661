// Attendance reports on a long history: 200 employees in 5 branches, two completed records a
// working day, over 1 and over 10 years. Prints the median time of each report for all branches
// and for one branch, side by side, and the peak memory of the process.
#include "BenchFirm.h"
#include "reports/AttendanceReport.h"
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

constexpr int lastYear = BenchFirm::lastYear;
constexpr int rounds = 9;
// One fixed date in the last built year, so every report and branch is measured on the same
// period.
const QDate picked(lastYear, 6, 15);

// Runs the same summary nine times and takes the fifth of the sorted times, which shields the
// figure from one slow run.
double medianMilliseconds(quorvDatabase& db, ReportKind kind, const QString& branch)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const AttendanceReport::Result result = AttendanceReport::summary(db, kind, picked, branch);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        // An empty report is noted but still timed.
        if (result.table.dataRowCount() == 0)
            std::printf("  (no rows?)\n");
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Members are destroyed in reverse order, so the database goes before its temporary folder is
// removed.
struct Database
{
    QTemporaryDir folder;
    quorvDatabase db;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Kept so the working folder can be restored once both databases are built.
    const QString start = QDir::currentPath();
    std::printf("Building the databases (200 employees, 5 branches, two records a working day):\n");
    Database oneYear;
    Database tenYears;
    // Both open the same name, each with the working folder set to its own temporary folder.
    for (auto [database, years] : {std::pair{&oneYear, 1}, std::pair{&tenYears, 10}}) {
        QDir::setCurrent(database->folder.path());
        if (!database->db.open(QStringLiteral("Tavrin"))) {
            std::printf("cannot open: %s\n", qPrintable(database->db.errorText()));
            return 1;
        }
        const long records = BenchFirm::fill(database->db, years);
        std::printf("  %d years: %ld completed records\n", years, records);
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
        // An empty branch asks for all branches; "分行2" asks for one.
        for (const QString& branch : {QString(), QStringLiteral("分行2")}) {
            const double one = medianMilliseconds(oneYear.db, report.kind, branch);
            const double ten = medianMilliseconds(tenYears.db, report.kind, branch);
            std::printf("  %-16s %-12s %9.2f %10.2f\n", report.name,
                        branch.isEmpty() ? "all branches" : "one branch", one, ten);
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is read as kilobytes here.
    std::printf("\nPeak memory: %.1f MB\n", double(usage.ru_maxrss) / 1024);
    return 0;
}
