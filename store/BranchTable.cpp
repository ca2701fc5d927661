#include "BranchTable.h"

#include "Statement.h"

namespace {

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
    Statement select(db, "SELECT count(*) FROM Branch");
    select.next();
    return int(select.integer(0));
}
