/*
 * Maps Employee records to rows of the Employee table through Statement. bindFields binds twenty
 * fields in the order of the INSERT column list and the UPDATE SET list. readEmployee reads the
 * twenty-one columns of employeeColumns by position, with oid first. Every method prepares its
 * statement, binds, and then either runs it or steps through rows with next().
 */
#include "EmployeeTable.h"

#include "SearchSelection.h"
#include "Statement.h"

namespace {

// The positions in this list are the indexes readEmployee reads. Adding a column means changing
// this list, readEmployee, bindFields, and the INSERT and UPDATE column lists together.
const char* const employeeColumns =
    "oid, id, name, hkid, phone, address, email, remark, urgentPerson, urgentPhone, "
    "urgentRelation, password, birthDate, hireDate, married, sex, quit, salary, "
    "branch, position, finger";

void bindFields(Statement& statement, const Employee& e)
{
    // The binding order must match the placeholder order of both insert and update. update then
    // binds oid as the twenty-first value for its WHERE.
    statement.bind(e.id).bind(e.name).bind(e.hkid).bind(e.phone).bind(e.address).bind(e.email).bind(e.remark);
    statement.bind(e.urgentPerson).bind(e.urgentPhone).bind(e.urgentRelation).bind(e.password);
    statement.bind(e.birthDate)
        .bind(e.hireDate)
        .bind(e.married ? 1 : 0)
        .bind(e.sex ? 1 : 0)
        .bind(e.quit ? 1 : 0);
    statement.bind(e.salary).bindReference(e.branch).bindReference(e.position).bind(e.finger);
}

Employee readEmployee(const Statement& row)
{
    Employee e;
    e.oid = row.integer(0);
    // integer() yields 64 bits, which are narrowed here to the 32-bit employee number.
    e.id = std::int32_t(row.integer(1));
    e.name = row.text(2);
    e.hkid = row.text(3);
    e.phone = row.text(4);
    e.address = row.text(5);
    e.email = row.text(6);
    e.remark = row.text(7);
    e.urgentPerson = row.text(8);
    e.urgentPhone = row.text(9);
    e.urgentRelation = row.text(10);
    e.password = row.text(11);
    e.birthDate = row.dateTime(12);
    e.hireDate = row.dateTime(13);
    // Any nonzero value reads as true.
    e.married = row.integer(14) != 0;
    e.sex = row.integer(15) != 0;
    e.quit = row.integer(16) != 0;
    e.salary = std::int32_t(row.integer(17));
    e.branch = row.integer(18);
    e.position = row.integer(19);
    e.finger = row.bytes(20);
    return e;
}

std::string selectEmployees(const char* rest)
{
    return std::string("SELECT ") + employeeColumns + " FROM Employee " + rest;
}

} // namespace

std::int64_t EmployeeTable::insert(quorvDatabase& db, const Employee& employee)
{
    Statement insert(
        db, "INSERT INTO Employee (id, name, hkid, phone, address, email, remark, urgentPerson, "
            "urgentPhone, urgentRelation, password, birthDate, hireDate, married, sex, quit, salary, "
            "branch, position, finger) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    bindFields(insert, employee);
    insert.run();
    // The new row's oid comes from the database; employee.oid is ignored on insert.
    return insert.lastInsertOid();
}

void EmployeeTable::update(quorvDatabase& db, const Employee& employee)
{
    Statement update(db,
                     "UPDATE Employee SET id = ?, name = ?, hkid = ?, phone = ?, address = ?, email = ?, "
                     "remark = ?, urgentPerson = ?, urgentPhone = ?, urgentRelation = ?, password = ?, "
                     "birthDate = ?, hireDate = ?, married = ?, sex = ?, quit = ?, salary = ?, branch = ?, "
                     "position = ?, finger = ? WHERE oid = ?");
    bindFields(update, employee);
    update.bind(employee.oid);
    update.run();
}

std::optional<Employee> EmployeeTable::find(quorvDatabase& db, std::int64_t oid)
{
    Statement select(db, selectEmployees("WHERE oid = ?").c_str());
    select.bind(oid);
    // No matching row gives nullopt.
    if (!select.next()) {
        return std::nullopt;
    }
    return readEmployee(select);
}

std::vector<Employee> EmployeeTable::all(quorvDatabase& db)
{
    Statement select(db, selectEmployees("ORDER BY oid").c_str());
    std::vector<Employee> employees;
    while (select.next()) {
        employees.push_back(readEmployee(select));
    }
    return employees;
}

int EmployeeTable::count(quorvDatabase& db)
{
    Statement select(db, "SELECT count(*) FROM Employee");
    // count(*) always yields one row, so the result of next() is not checked.
    select.next();
    return int(select.integer(0));
}

std::int32_t EmployeeTable::highestNumber(quorvDatabase& db)
{
    // coalesce turns the NULL that max() gives on an empty table into 0.
    Statement select(db, "SELECT coalesce(max(id), 0) FROM Employee");
    select.next();
    return std::int32_t(select.integer(0));
}

void EmployeeTable::remove(quorvDatabase& db, std::int64_t oid)
{
    Statement remove(db, "DELETE FROM Employee WHERE oid = ?");
    remove.bind(oid);
    remove.run();
}

std::optional<Employee> EmployeeTable::findByNumber(quorvDatabase& db, std::int32_t id)
{
    // Several employees may share a number; the one with the lowest oid is returned.
    Statement select(db, selectEmployees("WHERE id = ? ORDER BY oid LIMIT 1").c_str());
    select.bind(id);
    if (!select.next()) {
        return std::nullopt;
    }
    return readEmployee(select);
}

SearchPage EmployeeTable::search(quorvDatabase& db, const SearchFilter& filter, const PageRequest& request)
{
    // A number filter takes precedence: when it is given, nameContains is ignored, and the number
    // is bound as a 64-bit value.
    SearchSelection selection{"Employee", "t.id, t.name", "id", true, "", {}, {}};
    if (filter.number) {
        selection.condition = "t.id = ?";
        selection.values.emplace_back(std::int64_t(*filter.number));
    } else {
        selection.nameContains = filter.nameContains;
    }
    return selection.run(db, request);
}

std::vector<Employee> EmployeeTable::loginCandidates(quorvDatabase& db)
{
    // An empty password means none, so employees without one cannot be candidates.
    Statement select(db, selectEmployees("WHERE quit = 0 AND password <> '' ORDER BY oid").c_str());
    std::vector<Employee> employees;
    while (select.next()) {
        employees.push_back(readEmployee(select));
    }
    return employees;
}

void EmployeeTable::setPassword(quorvDatabase& db, std::int64_t oid, const std::string& hash)
{
    Statement update(db, "UPDATE Employee SET password = ? WHERE oid = ?");
    update.bind(hash).bind(oid);
    update.run();
}

std::vector<EmployeeListEntry> EmployeeTable::currentList(quorvDatabase& db)
{
    // The inner JOIN drops employees whose position oid matches no POsition row. Sorting by oid
    // after id keeps employees with equal numbers in a stable order.
    Statement select(db, "SELECT e.id, e.name, p.name, e.hkid, e.phone, e.salary FROM Employee e "
                         "JOIN POsition p ON p.oid = e.position WHERE e.quit = 0 ORDER BY e.id, e.oid");
    std::vector<EmployeeListEntry> entries;
    while (select.next()) {
        entries.push_back({std::int32_t(select.integer(0)), select.text(1), select.text(2), select.text(3),
                           select.text(4), std::int32_t(select.integer(5))});
    }
    return entries;
}

std::vector<std::int64_t> EmployeeTable::presentOids(quorvDatabase& db,
                                                     const std::optional<std::string>& branchName)
{
    static const char* const all = "SELECT oid FROM Employee WHERE quit = 0 ORDER BY oid";
    static const char* const ofBranch = "SELECT e.oid FROM Employee e JOIN Branch b ON b.oid = e.branch "
                                        "WHERE e.quit = 0 AND b.name = ? ORDER BY e.oid";
    // Only the branch query has a placeholder, so the name is bound only when it is given.
    // Employees whose branch row is absent drop out through the JOIN.
    Statement select(db, branchName ? ofBranch : all);
    if (branchName) {
        select.bind(*branchName);
    }
    std::vector<std::int64_t> oids;
    while (select.next()) {
        oids.push_back(select.integer(0));
    }
    return oids;
}
