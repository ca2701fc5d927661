#pragma once

#include "store/Employee.h"

#include <cstdint>
#include <optional>
#include <vector>

class quorvDatabase;

// The stored templates, compared one by one with the scanner library's base template. Runs
// inside the caller's unit of work.
class EnrolledFingers
{
public:
    // The first employee in table order, other than `except`, whose template matches the base.
    static std::optional<Employee> firstMatch(quorvDatabase& db, std::int64_t except = 0);
    // Who already has this finger: `finger` becomes the base, then as firstMatch.
    static std::optional<Employee> ownerOf(quorvDatabase& db, const std::vector<std::uint8_t>& finger,
                                           std::int64_t except);
};
