// The settings' searches and login on large firms: one page of the employee search dialog's
// selection on 1,000 / 10,000 / 100,000 employees, and a login through the gate with 1,000
// employees of whom 20 have passwords.
#include "clock/LoginGate.h"
#include "store/BranchTable.h"
#include "store/EmployeeTable.h"
#include "store/PasswordHash.h"
#include "store/PositionTable.h"
#include "store/UnitOfWork.h"
#include "store/quorvDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int templateBytes = 1500;
constexpr int repeats = 40;

std::vector<std::int64_t> fillEmployees(quorvDatabase& db, int count, std::int16_t permission)
{
    UnitOfWork writing(db);
    const std::int64_t branch = BranchTable::insert(db, Branch{0, "總行", "中環", "", "", ""});
    POsition position;
    position.name = "經理";
    position.permission = permission;
    const std::int64_t positionOid = PositionTable::insert(db, position);
    std::vector<std::int64_t> oids;
    for (int e = 0; e < count; ++e) {
        Employee employee;
        employee.id = e + 1;
        employee.name = (e % 3 == 0 ? "陳" : "李") + std::to_string(e + 1);
        employee.branch = branch;
        employee.position = positionOid;
        employee.finger.assign(templateBytes, std::uint8_t(e));
        oids.push_back(EmployeeTable::insert(db, employee));
    }
    writing.commit();
    return oids;
}

// Median milliseconds of one run.
double median(const std::function<void()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// One page at `where` (0 first, 0.5 middle, 1 last) of the selection.
double pageTime(quorvDatabase& db, const SearchFilter& filter, double where)
{
    int offset = 0;
    {
        UnitOfWork reading(db, UnitOfWork::Read);
        const int total = EmployeeTable::search(db, filter, 0, 10).total;
        offset = int(where * std::max(0, total - 1)) / 10 * 10;
    }
    return median([&] {
        UnitOfWork reading(db, UnitOfWork::Read);
        const SearchPage page = EmployeeTable::search(db, filter, offset, 10);
        if (page.rows.empty()) {
            std::fprintf(stderr, "empty page\n");
        }
        reading.commit();
    });
}

void searchFigures()
{
    std::printf("Employee search, one page of ten rows (count and rows, median of %d):\n", repeats);
    std::printf("%10s %12s %12s %12s %14s %14s %10s\n", "employees", "all, first", "all, middle", "all, last",
                "name, first", "name, middle", "number");
    for (const int count : {1'000, 10'000, 100'000}) {
        QTemporaryDir folder;
        QDir::setCurrent(folder.path());
        quorvDatabase db;
        if (!db.open(QStringLiteral("Tavrin"))) {
            std::fprintf(stderr, "cannot open the database\n");
            return;
        }
        fillEmployees(db, count, POsition::Punch);
        SearchFilter byName;
        byName.nameContains = "陳";
        SearchFilter byNumber;
        byNumber.number = count / 2;
        std::printf("%10d %9.2f ms %9.2f ms %9.2f ms %11.2f ms %11.2f ms %7.2f ms\n", count,
                    pageTime(db, {}, 0), pageTime(db, {}, 0.5), pageTime(db, {}, 1), pageTime(db, byName, 0),
                    pageTime(db, byName, 0.5), pageTime(db, byNumber, 0));
        db.close();
    }
}

void loginFigures()
{
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    quorvDatabase db;
    if (!db.open(QStringLiteral("Tavrin"))) {
        return;
    }
    const std::vector<std::int64_t> oids = fillEmployees(db, 1000, POsition::Punch | POsition::Settings);
    UnitOfWork writing(db);
    for (int i = 0; i < 20; ++i) {
        EmployeeTable::setPassword(db, oids[std::size_t(i * 50)],
                                   PasswordHash::hash("password" + std::to_string(i)));
    }
    writing.commit();
    const std::string stored = PasswordHash::hash("x");

    std::printf("\nLogin, 1,000 employees of whom 20 have passwords:\n");
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 5; ++i) {
        PasswordHash::verify(stored, "y");
    }
    std::printf("  one verification (Argon2id, 19 MiB, 2 passes): %.1f ms\n",
                double(timer.nsecsElapsed()) / 5e6);
    for (const auto& [label, password] :
         {std::pair{"first holder's password", "password0"},
          std::pair{"last holder's password", "password19"}, std::pair{"wrong password", "nobody"}}) {
        timer.restart();
        UnitOfWork reading(db, UnitOfWork::Read);
        const bool found = LoginGate::login(db, password).has_value();
        reading.commit();
        std::printf("  %-24s %7.1f ms (%s)\n", label, double(timer.nsecsElapsed()) / 1e6,
                    found ? "logged in" : "refused");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    searchFigures();
    loginFigures();
    return 0;
}
