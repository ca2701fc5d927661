#pragma once

#include "store/Employee.h"
#include "store/EnrolledFingerTable.h"

#include <cstdint>
#include <optional>
#include <vector>

class quorvDatabase;

// The stored templates, compared one by one with the scanner library's base template.
class EnrolledFingers
{
public:
    // The first employee in table order, other than `except`, whose template matches the base.
    // Runs inside the caller's unit of work.
    static std::optional<Employee> firstMatch(quorvDatabase& db, std::int64_t except = 0);
    // Who already has this finger: `finger` becomes the base, then as firstMatch.
    static std::optional<Employee> ownerOf(quorvDatabase& db, const std::vector<std::uint8_t>& finger,
                                           std::int64_t except);

    // A copy of the templates, for comparing without holding the store: brought up to date inside
    // the caller's unit of work, read again only when an enrollment changed since.
    void refresh(quorvDatabase& db);
    // The enrollments the copy holds.
    std::int64_t version() const { return m_version; }
    // The oid of the first employee of the copy, in table order, whose template matches the base.
    std::optional<std::int64_t> firstMatch();

private:
    std::int64_t m_version = -1;
    std::vector<EnrolledFingerTable::Finger> m_fingers;
};
