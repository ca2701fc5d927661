// Writes one attendance record per unit of work and prints its oid once the commit has returned.
// Without an argument it writes until it is killed; with a count it writes that many, copies the
// write-ahead log into the database file as a station's checkpoint does, and ends.
#include "TestFirm.h"
#include "store/WorkTable.h"
#include "store/quorvDatabase.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    const long long records = argc > 1 ? std::atoll(argv[1]) : -1;
    quorvDatabase db;
    if (!db.open(QStringLiteral("Tavrin"))) {
        return 1;
    }
    TestFirm firm(db);
    const std::int64_t employee = firm.addEmployee(1, "writer", firm.addBranch("b"), firm.addPosition("p"));
    for (std::int64_t second = 0; records < 0 || second < records; ++second) {
        db.lock();
        Work work;
        work.enter = DateTime::fromStamp(1'700'000'000 + second);
        work.leave = work.enter.addSeconds(60);
        work.employee = employee;
        const std::int64_t oid = WorkTable::insert(db, work);
        db.commit();
        std::printf("%lld\n", static_cast<long long>(oid));
        std::fflush(stdout);
    }
    db.lock();
    QString error;
    const bool copied = db.checkpointAll(error);
    db.commit();
    return copied ? 0 : 1;
}
