/*
 * Reads and writes attendance records, with one Statement per call on the calling thread's
 * connection. Every select of whole records lists six columns in the order readWork expects: oid,
 * enter, leave, lateEnter, lateLeave, employee. Extra columns follow from index 6. A record is
 * open when enter equals leave, so completed queries test enter != leave. Several queries name
 * SQLite indexes or use a unary plus to steer the planner.
 */
#include "WorkTable.h"

#include "Statement.h"

namespace {

Work readWork(const Statement& row)
{
    Work work;
    work.oid = row.integer(0);
    work.enter = row.dateTime(1);
    work.leave = row.dateTime(2);
    work.lateEnter = row.integer(3);
    work.lateLeave = row.integer(4);
    work.employee = row.integer(5);
    return work;
}

} // namespace

std::int64_t WorkTable::insert(quorvDatabase& db, const Work& work)
{
    Statement insert(
        db, "INSERT INTO Work (enter, leave, lateEnter, lateLeave, employee) VALUES (?, ?, ?, ?, ?)");
    // The parameters follow the column list. An open record is written with leave equal to enter.
    insert.bind(work.enter).bind(work.leave).bind(work.lateEnter).bind(work.lateLeave).bind(work.employee);
    insert.run();
    // lastInsertOid reads the connection's last insert, so it is taken right after run.
    return insert.lastInsertOid();
}

void WorkTable::update(quorvDatabase& db, const Work& work)
{
    Statement update(db, "UPDATE Work SET enter = ?, leave = ?, lateEnter = ?, lateLeave = ?, employee = ? "
                         "WHERE oid = ?");
    update.bind(work.enter).bind(work.leave).bind(work.lateEnter).bind(work.lateLeave).bind(work.employee);
    // The oid binds last, for the WHERE clause after the five SET values.
    update.bind(work.oid);
    update.run();
}

std::optional<Work> WorkTable::openWorkOf(quorvDatabase& db, std::int32_t employeeId)
{
    // Matches on the employee number, not the oid. If an employee has more than one open record,
    // the one with the lowest oid is returned.
    Statement select(db, "SELECT w.oid, w.enter, w.leave, w.lateEnter, w.lateLeave, w.employee "
                         "FROM Work w JOIN Employee e ON e.oid = w.employee "
                         "WHERE e.id = ? AND w.enter = w.leave ORDER BY w.oid LIMIT 1");
    select.bind(employeeId);
    if (!select.next()) {
        return std::nullopt;
    }
    return readWork(select);
}

std::vector<WorkTable::OpenStay> WorkTable::openStaysNewestFirst(quorvDatabase& db)
{
    // INDEXED BY forces the WorkOpen index, and preparing fails if that index does not exist.
    // Position and branch are left-joined, so an employee with neither still appears.
    Statement select(db, "SELECT w.oid, w.enter, w.leave, w.lateEnter, w.lateLeave, w.employee, "
                         "e.id, e.name, p.name, e.branch, b.name "
                         "FROM Work w INDEXED BY WorkOpen "
                         "JOIN Employee e ON e.oid = w.employee "
                         "LEFT JOIN POsition p ON p.oid = e.position "
                         "LEFT JOIN Branch b ON b.oid = e.branch "
                         "WHERE w.enter = w.leave ORDER BY w.enter DESC, w.oid DESC");
    std::vector<OpenStay> stays;
    while (select.next()) {
        OpenStay stay;
        stay.work = readWork(select);
        stay.employeeId = std::int32_t(select.integer(6));
        stay.employeeName = select.text(7);
        stay.positionName = select.text(8);
        stay.branch = select.integer(9);
        stay.branchName = select.text(10);
        stays.push_back(std::move(stay));
    }
    return stays;
}

int WorkTable::countOpenLate(quorvDatabase& db)
{
    // count(*) always yields exactly one row, so the result of next() is not checked.
    Statement select(db,
                     "SELECT count(*) FROM Work INDEXED BY WorkOpen WHERE enter = leave AND lateEnter > 0");
    select.next();
    return int(select.integer(0));
}

std::vector<Work> WorkTable::ofEmployee(quorvDatabase& db, std::int64_t employee)
{
    // The oid breaks ties between records with the same clock-in, which keeps their order stable.
    Statement select(db, "SELECT oid, enter, leave, lateEnter, lateLeave, employee FROM Work "
                         "WHERE employee = ? ORDER BY enter, oid");
    select.bind(employee);
    std::vector<Work> records;
    while (select.next()) {
        records.push_back(readWork(select));
    }
    return records;
}

std::vector<WorkTable::EmployeeCount> WorkTable::countEnteredUpTo(quorvDatabase& db, const DateTime& bound)
{
    // Grouping by the employee oid as well as the number and name keeps two employees with the
    // same number and name apart. enter <> leave leaves open records out.
    Statement select(db, "SELECT e.id, e.name, count(*) FROM Work w JOIN Employee e ON e.oid = w.employee "
                         "WHERE w.enter <= ? AND w.enter <> w.leave "
                         "GROUP BY w.employee, e.id, e.name ORDER BY w.employee");
    select.bind(bound);
    std::vector<EmployeeCount> counts;
    while (select.next()) {
        counts.push_back({std::int32_t(select.integer(0)), select.text(1), select.integer(2)});
    }
    return counts;
}

std::int64_t WorkTable::removeEnteredUpTo(quorvDatabase& db, const std::vector<std::int32_t>& employeeIds,
                                          const DateTime& bound)
{
    // The chosen employees go into a table of this connection's own, so that one statement removes
    // all their records.
    Statement(db, "CREATE TEMP TABLE IF NOT EXISTS ChosenEmployee (id INTEGER PRIMARY KEY)").run();
    // The temporary table lives as long as the connection, so ids from an earlier call are cleared
    // before it is filled.
    Statement(db, "DELETE FROM ChosenEmployee").run();
    // ON CONFLICT DO NOTHING inserts a number given twice only once, instead of failing on the
    // primary key.
    Statement choose(db, "INSERT INTO ChosenEmployee (id) VALUES (?) ON CONFLICT DO NOTHING");
    for (const std::int32_t id : employeeIds) {
        choose.bind(id);
        choose.run();
        // reset() also rewinds the parameter count, so each id binds again as parameter 1.
        choose.reset();
    }
    // Walked in entry order, which is the order records were written in, so that each page of the
    // table is rewritten once and not once per employee.
    Statement remove(
        db, "DELETE FROM Work INDEXED BY WorkEnter WHERE enter <= ? AND enter <> leave AND employee IN "
            "(SELECT e.oid FROM Employee e JOIN ChosenEmployee c ON c.id = e.id)");
    // bound fills the one question mark. An empty id list leaves ChosenEmployee empty, and nothing
    // is removed.
    remove.bind(bound);
    remove.run();
    // Read before the next DELETE, which would replace the connection's change count.
    const std::int64_t removed = remove.changedRows();
    // Emptied again so the chosen ids do not stay behind in the connection.
    Statement(db, "DELETE FROM ChosenEmployee").run();
    return removed;
}

std::optional<Work> WorkTable::find(quorvDatabase& db, std::int64_t oid)
{
    Statement select(db, "SELECT oid, enter, leave, lateEnter, lateLeave, employee FROM Work WHERE oid = ?");
    select.bind(oid);
    if (!select.next()) {
        return std::nullopt;
    }
    return readWork(select);
}

std::vector<Work> WorkTable::completedBetween(quorvDatabase& db, const DateTime& first, const DateTime& last,
                                              const std::optional<std::string>& branchName)
{
    // The range on the entry index comes first; "+employee" keeps the planner from walking the
    // whole history in employee order instead.
    static const char* const all = "SELECT oid, enter, leave, lateEnter, lateLeave, employee FROM Work "
                                   "WHERE enter BETWEEN ? AND ? AND enter != leave "
                                   "ORDER BY +employee, enter, oid";
    static const char* const ofBranch =
        "SELECT oid, enter, leave, lateEnter, lateLeave, employee FROM Work "
        "WHERE enter BETWEEN ? AND ? AND enter != leave AND employee IN "
        "(SELECT e.oid FROM Employee e JOIN Branch b ON b.oid = e.branch WHERE b.name = ?) "
        "ORDER BY +employee, enter, oid";
    // The two texts differ only in the branch filter, so the branch name binds as the third
    // parameter and only for ofBranch.
    Statement select(db, branchName ? ofBranch : all);
    select.bind(first).bind(last);
    if (branchName) {
        select.bind(*branchName);
    }
    std::vector<Work> records;
    while (select.next()) {
        records.push_back(readWork(select));
    }
    return records;
}

std::vector<Work> WorkTable::completedOfEmployeeBetween(quorvDatabase& db, std::int32_t employeeId,
                                                        const DateTime& first, const DateTime& last)
{
    Statement select(db, "SELECT w.oid, w.enter, w.leave, w.lateEnter, w.lateLeave, w.employee "
                         "FROM Work w JOIN Employee e ON e.oid = w.employee "
                         "WHERE e.id = ? AND w.enter BETWEEN ? AND ? AND w.enter != w.leave "
                         "ORDER BY w.enter, w.oid");
    select.bind(employeeId).bind(first).bind(last);
    std::vector<Work> records;
    while (select.next()) {
        records.push_back(readWork(select));
    }
    return records;
}

bool WorkTable::hasAnyOf(quorvDatabase& db, std::int64_t employee)
{
    Statement select(db, "SELECT 1 FROM Work WHERE employee = ? LIMIT 1");
    select.bind(employee);
    // LIMIT 1 stops at the first record found, and next() is true exactly when one exists.
    return select.next();
}
