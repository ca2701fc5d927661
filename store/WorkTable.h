#pragma once

#include "Work.h"

#include <optional>
#include <string>
#include <vector>

class quorvDatabase;

class WorkTable
{
public:
    // An open record with what the presence board shows of its employee.
    struct OpenStay
    {
        Work work;
        std::int32_t employeeId = 0;
        std::string employeeName;
        std::string positionName;
        std::int64_t branch = 0;
        std::string branchName;
    };

    static std::int64_t insert(quorvDatabase& db, const Work& work);
    static void update(quorvDatabase& db, const Work& work);
    // The open record of the employee with this employee number, if any.
    static std::optional<Work> openWorkOf(quorvDatabase& db, std::int32_t employeeId);
    // Open records, latest clock-in first.
    static std::vector<OpenStay> openStaysNewestFirst(quorvDatabase& db);
    static int countOpenLate(quorvDatabase& db);
    // Every record of one employee in clock-in order.
    static std::vector<Work> ofEmployee(quorvDatabase& db, std::int64_t employee);

    // How many records an employee entered up to a moment.
    struct EmployeeCount
    {
        std::int32_t employeeId = 0;
        std::string employeeName;
        std::int64_t count = 0;
    };
    // Per employee in table order, the completed records entered at or before `bound`. An open
    // record is no history: its employee is at work.
    static std::vector<EmployeeCount> countEnteredUpTo(quorvDatabase& db, const DateTime& bound);
    // Removes the completed records of the employees with these employee numbers entered at or
    // before `bound`.
    static std::int64_t removeEnteredUpTo(quorvDatabase& db, const std::vector<std::int32_t>& employeeIds,
                                          const DateTime& bound);
    static std::optional<Work> find(quorvDatabase& db, std::int64_t oid);
    // Completed records entered from first to last (both included), grouped by employee oid and in
    // clock-in order within an employee; with a branch name, only of employees now in that branch.
    static std::vector<Work> completedBetween(quorvDatabase& db, const DateTime& first, const DateTime& last,
                                              const std::optional<std::string>& branchName);
    // Completed records of the employee with this number entered from first to last, in clock-in order.
    static std::vector<Work> completedOfEmployeeBetween(quorvDatabase& db, std::int32_t employeeId,
                                                        const DateTime& first, const DateTime& last);
    // Whether the employee has any record, open or completed.
    static bool hasAnyOf(quorvDatabase& db, std::int64_t employee);
};
