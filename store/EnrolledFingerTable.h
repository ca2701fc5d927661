#pragma once

#include <cstdint>
#include <vector>

class quorvDatabase;

// The employees' templates as the punch loop compares them, and a number that moves whenever an
// employee is added, removed or enrolled again, so that a copy of them is read again only then.
class EnrolledFingerTable
{
public:
    struct Finger
    {
        std::int64_t employee = 0; // oid
        std::vector<std::uint8_t> finger;
    };

    // Every stored template in table order.
    static std::vector<Finger> all(quorvDatabase& db);
    static std::int64_t version(quorvDatabase& db);
};
