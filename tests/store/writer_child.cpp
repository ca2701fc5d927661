// Writes one attendance record per unit of work and prints its oid once the commit has returned,
// until it is killed.
#include "TestFirm.h"
#include "store/WorkTable.h"
#include "store/quorvDatabase.h"

#include <cstdio>

int main()
{
    quorvDatabase db;
    if (!db.open(QStringLiteral("Tavrin"))) {
        return 1;
    }
    TestFirm firm(db);
    const std::int64_t employee = firm.addEmployee(1, "writer", firm.addBranch("b"), firm.addPosition("p"));
    for (std::int64_t second = 0;; ++second) {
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
}
