/*
 * Stores and lists corrections of attendance records, with the before and after state of a record
 * kept as four columns each. bindWork and readWork both use the order enter, leave, lateEnter,
 * lateLeave. The insert's column list and the select's column positions must stay aligned with
 * that order.
 */
#include "WorkChangeTable.h"

#include "Statement.h"

namespace {

// No foreign keys: the trail outlives removed records and employees.
void bindWork(Statement& statement, const Work& work)
{
    statement.bind(work.enter).bind(work.leave).bind(work.lateEnter).bind(work.lateLeave);
}

// first is the column of the enter value. The oid and employee come from the change, since the
// record itself may have been removed.
Work readWork(const Statement& row, int first, std::int64_t oid, std::int64_t employee)
{
    Work work;
    work.oid = oid;
    work.employee = employee;
    work.enter = row.dateTime(first);
    work.leave = row.dateTime(first + 1);
    work.lateEnter = row.integer(first + 2);
    work.lateLeave = row.integer(first + 3);
    return work;
}

} // namespace

std::int64_t WorkChangeTable::insert(quorvDatabase& db, const WorkChange& change)
{
    Statement insert(db, "INSERT INTO WorkChange (work, employee, changed, editor, enterBefore, leaveBefore, "
                         "lateEnterBefore, lateLeaveBefore, enterAfter, leaveAfter, lateEnterAfter, "
                         "lateLeaveAfter) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // A correction made without a login stores NULL as editor rather than 0.
    insert.bind(change.work).bind(change.employee).bind(change.changed).bindReference(change.editor);
    bindWork(insert, change.before);
    bindWork(insert, change.after);
    insert.run();
    return insert.lastInsertOid();
}

std::vector<WorkChangeTable::Entry> WorkChangeTable::since(quorvDatabase& db, const DateTime& since)
{
    Statement select(db,
                     "SELECT c.oid, c.work, c.employee, c.changed, c.editor, c.enterBefore, c.leaveBefore, "
                     "c.lateEnterBefore, c.lateLeaveBefore, c.enterAfter, c.leaveAfter, c.lateEnterAfter, "
                     "c.lateLeaveAfter, e.id, e.name, g.name "
                     "FROM WorkChange c LEFT JOIN Employee e ON e.oid = c.employee "
                     "LEFT JOIN Employee g ON g.oid = c.editor "
                     "WHERE ? IS NULL OR c.changed >= ? ORDER BY c.changed, c.oid");
    // since is bound twice. An unset date binds NULL, which makes the first test true, so every
    // correction is returned.
    select.bind(since).bind(since);
    std::vector<Entry> entries;
    while (select.next()) {
        Entry entry;
        WorkChange& change = entry.change;
        change.oid = select.integer(0);
        change.work = select.integer(1);
        change.employee = select.integer(2);
        change.changed = select.dateTime(3);
        change.editor = select.integer(4);
        // Columns 5 to 8 hold the state before and 9 to 12 the state after, so readWork starts at
        // 5 and 9.
        change.before = readWork(select, 5, change.work, change.employee);
        change.after = readWork(select, 9, change.work, change.employee);
        entry.employeeId = std::int32_t(select.integer(13));
        entry.employeeName = select.text(14);
        entry.editorName = select.text(15);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::set<std::int64_t> WorkChangeTable::correctedWorkOf(quorvDatabase& db, std::int64_t employee)
{
    // DISTINCT, because one record may be corrected many times.
    Statement select(db, "SELECT DISTINCT work FROM WorkChange WHERE employee = ?");
    select.bind(employee);
    std::set<std::int64_t> works;
    while (select.next()) {
        works.insert(select.integer(0));
    }
    return works;
}
