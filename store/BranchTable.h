#pragma once

#include "Branch.h"
#include "SearchPage.h"

#include <optional>
#include <vector>

class quorvDatabase;

class BranchTable
{
public:
    static std::int64_t insert(quorvDatabase& db, const Branch& branch);
    static std::optional<Branch> find(quorvDatabase& db, std::int64_t oid);
    // Every branch in table order.
    static std::vector<Branch> all(quorvDatabase& db);
    static int count(quorvDatabase& db);
    static void update(quorvDatabase& db, const Branch& branch);
    static void remove(quorvDatabase& db, std::int64_t oid);
    static std::optional<Branch> findByName(quorvDatabase& db, const std::string& name);
    // Whether any employee, left ones included, belongs to the branch.
    static bool isHeld(quorvDatabase& db, std::int64_t oid);
    // Every district once, ascending.
    static std::vector<std::string> districts(quorvDatabase& db);
    // Ordered by name; the cells are the name and the district.
    static SearchPage search(quorvDatabase& db, const SearchFilter& filter, const PageRequest& request);
};
