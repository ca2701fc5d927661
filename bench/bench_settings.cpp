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
#include <string>
#include <utility>
#include <vector>

namespace {

// Every employee gets a template this long, so rows have realistic size.
constexpr int templateBytes = 1500;
constexpr int repeats = 40;

// Writes one branch, one position with the given permission and count employees in a single unit
// of work; ids run 1 to count, and the oids come back in insertion order.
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
        // Every third name starts with 陳 and the rest with 李: e = 0 gives "陳1", e = 1 gives "李2",
        // e = 3 gives "陳4".
        employee.name = (e % 3 == 0 ? "陳" : "李") + std::to_string(e + 1);
        employee.branch = branch;
        employee.position = positionOid;
        // Template bytes are e truncated to 8 bits, so they repeat every 256 employees.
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

// The request for one page as the dialog makes it: the first, the last, the next after the page
// before the middle (read from that page's last row), or the middle reached by its position alone
// (a new filter on a later page).
enum class Move
{
    First,
    NextToMiddle,
    Last,
    JumpToMiddle
};

// Counts the matching rows first, then builds a page request positioned as the dialog would, at a
// page boundary.
PageRequest requestFor(quorvDatabase& db, const SearchFilter& filter, Move move)
{
    UnitOfWork reading(db, UnitOfWork::Read);
    const int total = EmployeeTable::search(db, filter, {}).total;
    // Half the total rounded down to a multiple of ten: 1,000 rows give 500, 37 rows give 10.
    const int middle = total / 2 / 10 * 10;
    switch (move) {
    case Move::First:
        return {};
    case Move::Last:
        // Start of the last page: 1,000 rows give 990, 995 give 990; with no rows (-1) / 10
        // truncates to 0.
        return {PageRequest::Position, (total - 1) / 10 * 10, {}, 10};
    case Move::JumpToMiddle:
        return {PageRequest::Position, middle, {}, 10};
    case Move::NextToMiddle:
        break;
    }
    // With no full page before the middle there is no row to continue from, so the first page is
    // asked for.
    if (middle < 10) {
        return {};
    }
    const SearchPage before = EmployeeTable::search(db, filter, {PageRequest::Position, middle - 10, {}, 10});
    // Continues after the key of the last row on the page before the middle, as moving forward one
    // page does.
    return {PageRequest::After, 0, before.rows.back().key, 10};
}

// The request is built once, outside the timing, so only the page search itself is measured.
double pageTime(quorvDatabase& db, const SearchFilter& filter, Move move)
{
    const PageRequest request = requestFor(db, filter, move);
    return median([&] {
        UnitOfWork reading(db, UnitOfWork::Read);
        const SearchPage page = EmployeeTable::search(db, filter, request);
        if (page.rows.empty()) {
            std::fprintf(stderr, "empty page\n");
        }
        reading.commit();
    });
}

void searchFigures()
{
    std::printf("Employee search, one page of ten rows (count and rows, median of %d, ms):\n", repeats);
    std::printf("%-9s %-14s %8s %8s %8s %8s\n", "employees", "filter", "first", "next-mid", "last",
                "jump-mid");
    for (const int count : {1'000, 10'000, 100'000}) {
        QTemporaryDir folder;
        QDir::setCurrent(folder.path());
        quorvDatabase db;
        if (!db.open(QStringLiteral("Tavrin"))) {
            std::fprintf(stderr, "cannot open the database\n");
            return;
        }
        fillEmployees(db, count, POsition::Punch);
        SearchFilter byNumber;
        // Half the count is an existing id, since ids run from 1 to count.
        byNumber.number = count / 2;
        std::vector<std::pair<const char*, SearchFilter>> filters{{"all", {}}};
        for (const char* name : {"陳", "陳1", "陳12", "李99"}) {
            SearchFilter byName;
            byName.nameContains = name;
            filters.emplace_back(name, byName);
        }
        for (const auto& [label, filter] : filters) {
            // printf pads by bytes, so the width gains the difference between UTF-8 bytes and
            // characters: "陳12" is 5 bytes and 3 characters, giving width 16 and an aligned
            // column.
            std::printf("%-9d %-*s %8.2f %8.2f %8.2f %8.2f\n", count,
                        int(14 + std::string(label).size() - QString::fromUtf8(label).size()), label,
                        pageTime(db, filter, Move::First), pageTime(db, filter, Move::NextToMiddle),
                        pageTime(db, filter, Move::Last), pageTime(db, filter, Move::JumpToMiddle));
        }
        std::printf("%-9d %-14s %8.2f\n", count, "number", pageTime(db, byNumber, Move::First));
        // Closed before its temporary folder is removed at the end of the iteration.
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
    // Every fiftieth employee, by insertion order, gets a password: oids 0, 50, …, 950 hold
    // "password0" to "password19".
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
        // A wrong password against one stored hash, five times, so the printed figure is the mean
        // of five failed verifications.
        PasswordHash::verify(stored, "y");
    }
    std::printf("  one verification (Argon2id, 19 MiB, 2 passes): %.1f ms\n",
                double(timer.nsecsElapsed()) / 5e6);
    for (const auto& [label, password] :
         {std::pair{"first holder's password", "password0"},
          std::pair{"last holder's password", "password19"}, std::pair{"wrong password", "nobody"}}) {
        timer.restart();
        UnitOfWork reading(db, UnitOfWork::Read);
        // The gate is given only the password; the time includes opening and committing the
        // reading unit of work.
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
