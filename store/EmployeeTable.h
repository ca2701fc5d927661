#pragma once

#include "Employee.h"
#include "SearchPage.h"

#include <optional>
#include <vector>

class quorvDatabase;

// One line of the list of current employees.
struct EmployeeListEntry
{
    std::int32_t id = 0;
    std::string name;
    std::string positionName;
    std::string hkid;
    std::string phone;
    std::int32_t salary = 0;
};

class EmployeeTable
{
public:
    static std::int64_t insert(quorvDatabase& db, const Employee& employee);
    static void update(quorvDatabase& db, const Employee& employee);
    static std::optional<Employee> find(quorvDatabase& db, std::int64_t oid);
    // Every employee in table order (oldest first), left ones included.
    static std::vector<Employee> all(quorvDatabase& db);
    static int count(quorvDatabase& db);
    // The highest employee number, 0 when there is no employee.
    static std::int32_t highestNumber(quorvDatabase& db);
    static void remove(quorvDatabase& db, std::int64_t oid);
    static std::optional<Employee> findByNumber(quorvDatabase& db, std::int32_t id);
    // Ordered by number; the cells are the number and the name.
    static SearchPage search(quorvDatabase& db, const SearchFilter& filter, const PageRequest& request);
    // Employees who have not left and have a password, in table order: who may log in.
    static std::vector<Employee> loginCandidates(quorvDatabase& db);
    // An empty hash clears the password.
    static void setPassword(quorvDatabase& db, std::int64_t oid, const std::string& hash);
    // The oids of the employees who have not left, in table order; with a branch name, only of
    // those now in that branch.
    static std::vector<std::int64_t> presentOids(quorvDatabase& db,
                                                 const std::optional<std::string>& branchName);
    // Employees who have not left, ordered by number, with their position's name.
    static std::vector<EmployeeListEntry> currentList(quorvDatabase& db);
};
