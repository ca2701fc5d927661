/*
 * Store calls for the Branch table, each through its own Statement. Selects share the column list
 * in selectBranch, and readBranch maps a row to a Branch by those positions, so the two must
 * change together. search hands filtering, ordering and paging to SearchSelection.
 */
#include "BranchTable.h"

#include "SearchSelection.h"
#include "Statement.h"

namespace {

// The column order here must match the indexes that readBranch uses.
const char* const selectBranch = "SELECT oid, name, district, phone, address, remark FROM Branch";

Branch readBranch(const Statement& row)
{
    return Branch{row.integer(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5)};
}

} // namespace

std::int64_t BranchTable::insert(quorvDatabase& db, const Branch& branch)
{
    Statement insert(db,
                     "INSERT INTO Branch (name, district, phone, address, remark) VALUES (?, ?, ?, ?, ?)");
    insert.bind(branch.name)
        .bind(branch.district)
        .bind(branch.phone)
        .bind(branch.address)
        .bind(branch.remark);
    insert.run();
    return insert.lastInsertOid();
}

std::optional<Branch> BranchTable::find(quorvDatabase& db, std::int64_t oid)
{
    // Each lookup appends its own clause to the shared select.
    Statement select(db, (std::string(selectBranch) + " WHERE oid = ?").c_str());
    select.bind(oid);
    if (!select.next()) {
        return std::nullopt;
    }
    return readBranch(select);
}

std::vector<Branch> BranchTable::all(quorvDatabase& db)
{
    Statement select(db, (std::string(selectBranch) + " ORDER BY oid").c_str());
    std::vector<Branch> branches;
    while (select.next()) {
        branches.push_back(readBranch(select));
    }
    return branches;
}

int BranchTable::count(quorvDatabase& db)
{
    // count(*) returns one row even on an empty table, so next() needs no check.
    Statement select(db, "SELECT count(*) FROM Branch");
    select.next();
    return int(select.integer(0));
}

void BranchTable::update(quorvDatabase& db, const Branch& branch)
{
    Statement update(db, "UPDATE Branch SET name = ?, district = ?, phone = ?, address = ?, remark = ? "
                         "WHERE oid = ?");
    update.bind(branch.name).bind(branch.district).bind(branch.phone).bind(branch.address);
    update.bind(branch.remark).bind(branch.oid);
    update.run();
}

void BranchTable::remove(quorvDatabase& db, std::int64_t oid)
{
    // Deletes whether or not employees still name the branch; isHeld is the separate test.
    Statement remove(db, "DELETE FROM Branch WHERE oid = ?");
    remove.bind(oid);
    remove.run();
}

std::optional<Branch> BranchTable::findByName(quorvDatabase& db, const std::string& name)
{
    // Names may repeat; the lowest oid among them is returned.
    Statement select(db, (std::string(selectBranch) + " WHERE name = ? ORDER BY oid LIMIT 1").c_str());
    select.bind(name);
    if (!select.next()) {
        return std::nullopt;
    }
    return readBranch(select);
}

bool BranchTable::isHeld(quorvDatabase& db, std::int64_t oid)
{
    Statement select(db, "SELECT 1 FROM Employee WHERE branch = ? LIMIT 1");
    select.bind(oid);
    // LIMIT 1 stops at the first employee found, and next() is true exactly when one exists.
    return select.next();
}

std::vector<std::string> BranchTable::districts(quorvDatabase& db)
{
    Statement select(db, "SELECT DISTINCT district FROM Branch ORDER BY district");
    std::vector<std::string> districts;
    while (select.next()) {
        districts.push_back(select.text(0));
    }
    return districts;
}

SearchPage BranchTable::search(quorvDatabase& db, const SearchFilter& filter, const PageRequest& request)
{
    SearchSelection selection{"Branch", "t.name, t.district", "name", false, "", {}, filter.nameContains};
    // The district filter applies only when no name text is given. With both, the name search
    // wins.
    if (filter.nameContains.empty() && filter.district) {
        selection.condition = "t.district = ?";
        selection.values.emplace_back(*filter.district);
    }
    return selection.run(db, request);
}
