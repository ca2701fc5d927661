#pragma once

#include "Employee.h"

#include <optional>
#include <vector>

class quorvDatabase;

class EmployeeTable
{
public:
    static std::int64_t insert(quorvDatabase& db, const Employee& employee);
    static void update(quorvDatabase& db, const Employee& employee);
    static std::optional<Employee> find(quorvDatabase& db, std::int64_t oid);
    // Every employee in table order (oldest first), left ones included.
    static std::vector<Employee> all(quorvDatabase& db);
    static int count(quorvDatabase& db);
    // The employee with this employee number.
    static std::optional<Employee> findById(quorvDatabase& db, std::int32_t id);
};
