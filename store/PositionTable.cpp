/*
 * Reads and writes POsition rows through Statement. One shared column list plus readPosition turn
 * each result row into a POsition. bindFields binds the twelve editable fields in the order both
 * the INSERT and the UPDATE name their columns. The remaining queries count positions, look them
 * up and ask whether employees hold them.
 */
#include "PositionTable.h"

#include "SearchSelection.h"
#include "Statement.h"

namespace {

// Ends with a space so callers can append a WHERE or ORDER BY clause directly; its column order is
// the order readPosition reads by index, 0 being oid.
const char* const selectPosition =
    "SELECT oid, name, description, permission, canEarlyLeave, earlyEnter, earlyEnterAward, lateEnter, "
    "lateEnterPunish, earlyLeave, earlyLeavePunish, lateLeave, lateLeaveAward FROM POsition ";

// Binds name through lateLeaveAward in exactly the order insert and update list their columns;
// canEarlyLeave is stored as 0 or 1. The oid is not bound here, so update appends it for its WHERE
// clause.
void bindFields(Statement& statement, const POsition& p)
{
    statement.bind(p.name).bind(p.description).bind(p.permission).bind(p.canEarlyLeave ? 1 : 0);
    statement.bind(p.earlyEnter).bind(p.earlyEnterAward).bind(p.lateEnter).bind(p.lateEnterPunish);
    statement.bind(p.earlyLeave).bind(p.earlyLeavePunish).bind(p.lateLeave).bind(p.lateLeaveAward);
}

// Advances one row and returns nullopt once none is left, which ends the loop in all and means not
// found in find and findByName; integer columns are narrowed to the int16 fields of the struct.
std::optional<POsition> readPosition(Statement& select)
{
    if (!select.next()) {
        return std::nullopt;
    }
    POsition p;
    p.oid = select.integer(0);
    p.name = select.text(1);
    p.description = select.text(2);
    p.permission = std::int16_t(select.integer(3));
    p.canEarlyLeave = select.integer(4) != 0;
    p.earlyEnter = std::int16_t(select.integer(5));
    p.earlyEnterAward = std::int16_t(select.integer(6));
    p.lateEnter = std::int16_t(select.integer(7));
    p.lateEnterPunish = std::int16_t(select.integer(8));
    p.earlyLeave = std::int16_t(select.integer(9));
    p.earlyLeavePunish = std::int16_t(select.integer(10));
    p.lateLeave = std::int16_t(select.integer(11));
    p.lateLeaveAward = std::int16_t(select.integer(12));
    return p;
}

} // namespace

std::int64_t PositionTable::insert(quorvDatabase& db, const POsition& position)
{
    Statement insert(db,
                     "INSERT INTO POsition (name, description, permission, canEarlyLeave, earlyEnter, "
                     "earlyEnterAward, lateEnter, lateEnterPunish, earlyLeave, earlyLeavePunish, lateLeave, "
                     "lateLeaveAward) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    bindFields(insert, position);
    insert.run();
    return insert.lastInsertOid();
}

void PositionTable::update(quorvDatabase& db, const POsition& position)
{
    Statement update(
        db, "UPDATE POsition SET name = ?, description = ?, permission = ?, canEarlyLeave = ?, "
            "earlyEnter = ?, earlyEnterAward = ?, lateEnter = ?, lateEnterPunish = ?, earlyLeave = ?, "
            "earlyLeavePunish = ?, lateLeave = ?, lateLeaveAward = ? WHERE oid = ?");
    bindFields(update, position);
    // Bound after the twelve fields because the oid placeholder comes last in the statement.
    update.bind(position.oid);
    update.run();
}

std::optional<POsition> PositionTable::find(quorvDatabase& db, std::int64_t oid)
{
    Statement select(db, (std::string(selectPosition) + "WHERE oid = ?").c_str());
    select.bind(oid);
    return readPosition(select);
}

std::vector<POsition> PositionTable::all(quorvDatabase& db)
{
    Statement select(db, (std::string(selectPosition) + "ORDER BY oid").c_str());
    std::vector<POsition> positions;
    while (std::optional<POsition> position = readPosition(select)) {
        positions.push_back(std::move(*position));
    }
    return positions;
}

void PositionTable::remove(quorvDatabase& db, std::int64_t oid)
{
    Statement remove(db, "DELETE FROM POsition WHERE oid = ?");
    remove.bind(oid);
    remove.run();
}

int PositionTable::count(quorvDatabase& db)
{
    Statement select(db, "SELECT count(*) FROM POsition");
    // A count(*) query yields exactly one row, so the result of next is not checked before reading
    // column 0.
    select.next();
    return int(select.integer(0));
}

std::optional<POsition> PositionTable::findByName(quorvDatabase& db, const std::string& name)
{
    // With duplicate names, the row with the lowest oid is returned.
    Statement select(db, (std::string(selectPosition) + "WHERE name = ? ORDER BY oid LIMIT 1").c_str());
    select.bind(name);
    return readPosition(select);
}

bool PositionTable::isHeld(quorvDatabase& db, std::int64_t oid)
{
    // No filter on quit, so a position held only by employees who have left still counts as held.
    Statement select(db, "SELECT 1 FROM Employee WHERE position = ? LIMIT 1");
    select.bind(oid);
    return select.next();
}

bool PositionTable::guardsSettings(quorvDatabase& db)
{
    // Of the combinations of Punch (1) and Settings (2), only both together (3) exceeds 2; the
    // holder must also have quit = 0 and a non-empty password.
    Statement select(db,
                     "SELECT 1 FROM POsition p WHERE p.permission > 2 AND EXISTS (SELECT 1 FROM Employee e "
                     "WHERE e.position = p.oid AND e.quit = 0 AND e.password <> '') LIMIT 1");
    return select.next();
}

SearchPage PositionTable::search(quorvDatabase& db, const SearchFilter& filter, const PageRequest& request)
{
    SearchSelection selection{"POsition", "t.name", "name", false, "", {}, filter.nameContains};
    return selection.run(db, request);
}
