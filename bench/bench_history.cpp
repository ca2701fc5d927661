// Clearing five of ten years of attendance (about half of 1,000,000 records) in one click, while a
// second thread punches every few milliseconds and notes how long each punch waited.
#include "maintenance/HistoryRemoval.h"
#include "store/EmployeeTable.h"
#include "store/UnitOfWork.h"
#include "store/WorkTable.h"
#include "store/quorvDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// Each employee's oid is at index i of the returned vector, and each employee gets recordCount /
// employeeCount = 5,000 records.
constexpr int employeeCount = 200;
constexpr int recordCount = 1'000'000;
constexpr std::int64_t firstStamp = 1'450'000'000; // December 2015
// Leap days are not counted, so the span is exactly 3,650 days of seconds.
constexpr std::int64_t tenYears = 10LL * 365 * 24 * 3600;

// Employees are inserted in one unit of work, then the records in units of 50,000, so the build
// makes 20 commits and no single transaction holds the whole million.
std::vector<std::int64_t> buildFirm(quorvDatabase& db)
{
    std::vector<std::int64_t> employees;
    UnitOfWork people(db);
    for (int i = 0; i < employeeCount; ++i) {
        Employee employee;
        employee.id = 1000 + i;
        employee.name = "員工" + std::to_string(i);
        employees.push_back(EmployeeTable::insert(db, employee));
    }
    people.commit();
    for (int done = 0; done < recordCount;) {
        UnitOfWork batch(db);
        for (int i = 0; i < 50'000 && done < recordCount; ++i, ++done) {
            Work work;
            // Records go to the employees in turn: record 0 to the first, record 200 to the first
            // again.
            work.employee = employees[std::size_t(done % employeeCount)];
            // Multiplying before dividing keeps the spacing even and fits in 64 bits (about 3.2e14
            // at most); record 500,000 lands at firstStamp + tenYears / 2.
            work.enter = DateTime::fromStamp(firstStamp + tenYears * done / recordCount);
            work.leave = work.enter.addSeconds(8 * 3600);
            WorkTable::insert(db, work);
        }
        batch.commit();
    }
    return employees;
}

// Shared by main and the punch thread; every field is atomic because both threads touch it without
// a lock.
struct Punches
{
    std::atomic<bool> stop{false};
    std::atomic<int> count{0};
    std::atomic<std::int64_t> longestWaitNs{0};
};

// Runs on its own thread, attached to the shared database, until main sets stop; each punch is a
// zero-length record for one employee.
void punch(quorvDatabase& db, std::int64_t employee, Punches& punches)
{
    db.attach();
    while (!punches.stop) {
        QElapsedTimer waited;
        waited.start();
        UnitOfWork work(db);
        // Only the wait to begin the unit of work is measured; the insert and the commit are not.
        const std::int64_t ns = waited.nsecsElapsed();
        Work record;
        record.employee = employee;
        record.enter = DateTime::current();
        record.leave = record.enter;
        WorkTable::insert(db, record);
        work.commit();
        ++punches.count;
        // Only this thread writes longestWaitNs, so a plain compare and store keeps the maximum.
        if (ns > punches.longestWaitNs)
            punches.longestWaitNs = ns;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    db.detach();
}

} // namespace

int main()
{
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    quorvDatabase db;
    if (!db.open(QStringLiteral("Tavrin"))) {
        std::fprintf(stderr, "cannot create the database: %s\n", qPrintable(db.errorText()));
        return 1;
    }
    std::printf("building %d records of %d employees over ten years...\n", recordCount, employeeCount);
    std::fflush(stdout);
    const std::vector<std::int64_t> employees = buildFirm(db);

    // These are the employees' id values 1000 to 1199, not the oids buildFirm returns.
    QList<std::int32_t> everyone;
    for (int i = 0; i < employeeCount; ++i)
        everyone << 1000 + i;
    // Half the ten-year span, so about 500,000 of the records fall before this day.
    const DateTime fiveYearsIn = DateTime::fromStamp(firstStamp + tenYears / 2);
    const QDate day(fiveYearsIn.year(), fiveYearsIn.month(), fiveYearsIn.day());

    Punches punches;
    std::thread puncher(punch, std::ref(db), employees.front(), std::ref(punches));
    // The wait lets the puncher get going, and punchesBefore leaves its first punches out of the
    // printed count.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int punchesBefore = punches.count;
    QElapsedTimer timer;
    timer.start();
    const std::int64_t removed = HistoryRemoval::remove(db, day, everyone);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // Keeps punching after the removal so that a punch held up by the removal's transaction can
    // finish and be recorded.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    punches.stop = true;
    puncher.join();

    std::printf("removed %lld of %d records up to %s in one click: %.2f s\n", static_cast<long long>(removed),
                recordCount, qPrintable(day.toString(Qt::ISODate)), seconds);
    std::printf("punch thread: %d punches, longest wait for the lock %.2f s (%s the removal's transaction)\n",
                punches.count - punchesBefore, double(punches.longestWaitNs) / 1e9,
                double(punches.longestWaitNs) / 1e9 <= seconds ? "within" : "LONGER THAN");
    // The exit status fails the bench when the removal takes 5 seconds or more.
    return seconds < 5.0 ? 0 : 1;
}
