/*
 * Fills a database with the benchmark firm and its history, with every insert between one lock and
 * one commit. It writes five branches and one clerk position with morning and afternoon office
 * hours on five week days. It then adds employees spread over the branches, and two completed
 * records for each employee on each Monday to Friday of the chosen years up to lastYear. It
 * returns how many records were written.
 */
#include "BenchFirm.h"

#include "store/BranchTable.h"
#include "store/EmployeeTable.h"
#include "store/OfficeHourTable.h"
#include "store/PositionTable.h"
#include "store/WorkTable.h"
#include "store/quorvDatabase.h"

#include <QDate>

#include <vector>

namespace {

constexpr int branchCount = 5;

} // namespace

long BenchFirm::fill(quorvDatabase& db, int years)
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
        // Round-robin over the branches: employee 0 goes to branch 0 and employee 7 to branch 2.
        employee.branch = branches[std::size_t(e % branchCount)];
        employee.position = position;
        // The finger bytes are 600 copies of the employee's index, so no two of the 200 employees
        // share them.
        employee.finger.assign(600, std::uint8_t(e));
        employees.push_back(EmployeeTable::insert(db, employee));
    }
    long records = 0;
    // The range runs from 1 January of the first year to 31 December of lastYear; years = 2 gives
    // 2025-01-01 to 2026-12-31.
    for (QDate day(lastYear - years + 1, 1, 1); day.year() <= lastYear; day = day.addDays(1)) {
        // QDate counts Monday as 1, so this skips Saturday and Sunday.
        if (day.dayOfWeek() > 5)
            continue;
        const DateTime morning = DateTime::fromLocal(day.year(), day.month(), day.day(), 9);
        for (int e = 0; e < employeeCount; ++e) {
            // Arrivals are staggered by the index in seconds, 0 to 199 after 9:00 for 200
            // employees.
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
    return records;
}
