#pragma once

#include "Branch.h"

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
};
