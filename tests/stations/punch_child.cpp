// A clock station of its own process without a scanner: punches each employee number given, in
// turn, ROUNDS times, each punch in its own unit of work as the punch loop does. Every punch takes
// its place in one order shared by all stations (a number drawn from the server under the write
// lock) and is clocked at that many minutes after START, so that the same script can be replayed
// on another database with the same results. Prints "order id outcome" per committed punch.
#include "MockClock.h"
#include "RecordingSounds.h"
#include "clock/ClockRules.h"
#include "store/EmployeeTable.h"
#include "store/Statement.h"
#include "store/UnitOfWork.h"
#include "store/quorvDatabase.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc < 4) {
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const std::int64_t start = std::atoll(argv[2]);
    quorvDatabase db;
    if (!db.open(QStringLiteral("Tavrin"))) {
        std::fprintf(stderr, "%s\n", qPrintable(db.errorText()));
        return 1;
    }
    MockClock clock(DateTime::fromStamp(start));
    RecordingSounds sounds;
    for (int round = 0; round < rounds; ++round) {
        for (int argument = 3; argument < argc; ++argument) {
            UnitOfWork work(db);
            Statement order(db, "SELECT nextval('punchorder')");
            order.next();
            const std::int64_t place = order.integer(0);
            clock.set(DateTime::fromStamp(start + place * 60));
            const auto employee = EmployeeTable::findByNumber(db, std::atoi(argv[argument]));
            ClockRules rules(db, sounds);
            PunchResult result = rules.clockIn(*employee);
            if (result.outcome == PunchResult::AtWork) {
                result = rules.clockOut(*employee);
            }
            work.commit();
            std::printf("%lld %d %d\n", static_cast<long long>(place), employee->id, int(result.outcome));
            std::fflush(stdout);
        }
    }
    return 0;
}
