#pragma once

#include "POsition.h"

#include <optional>
#include <vector>

class quorvDatabase;

class PositionTable
{
public:
    static std::int64_t insert(quorvDatabase& db, const POsition& position);
    static void update(quorvDatabase& db, const POsition& position);
    static std::optional<POsition> find(quorvDatabase& db, std::int64_t oid);
    // Removes the position and, with it, its office hours.
    static void remove(quorvDatabase& db, std::int64_t oid);
    // Every position in table order.
    static std::vector<POsition> all(quorvDatabase& db);
};
