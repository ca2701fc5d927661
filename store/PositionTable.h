#pragma once

#include "POsition.h"
#include "SearchPage.h"

#include <optional>
#include <vector>

class quorvDatabase;

class PositionTable
{
public:
    static std::int64_t insert(quorvDatabase& db, const POsition& position);
    static void update(quorvDatabase& db, const POsition& position);
    static std::optional<POsition> find(quorvDatabase& db, std::int64_t oid);
    // Every position in table order.
    static std::vector<POsition> all(quorvDatabase& db);
    // Removes the position and, with it, its office hours.
    static void remove(quorvDatabase& db, std::int64_t oid);
    static int count(quorvDatabase& db);
    static std::optional<POsition> findByName(quorvDatabase& db, const std::string& name);
    // Whether any employee, left ones included, holds the position.
    static bool isHeld(quorvDatabase& db, std::int64_t oid);
    // Whether the settings are guarded: a position with both rights is held by an employee who
    // has not left and can log in.
    static bool guardsSettings(quorvDatabase& db);
    // Ordered by name; the one cell is the name.
    static SearchPage search(quorvDatabase& db, const SearchFilter& filter, const PageRequest& request);
};
