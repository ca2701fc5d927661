#pragma once

#include "OfficeHour.h"

#include <array>
#include <map>
#include <vector>

class quorvDatabase;

class OfficeHourTable
{
public:
    static std::int64_t insert(quorvDatabase& db, const OfficeHour& slot);
    // A position's slots ordered by weekday, then period.
    static std::vector<OfficeHour> ofPosition(quorvDatabase& db, std::int64_t position);
    // The position's slots become `slots`, whose position field is ignored.
    static void replaceOfPosition(quorvDatabase& db, std::int64_t position, std::vector<OfficeHour> slots);
    // Slots per weekday, indexed 1 (Sunday) to 7; index 0 is unused.
    using WeeklyCounts = std::array<int, 8>;
    // The weekly slot counts of every position that has slots, by position oid.
    static std::map<std::int64_t, WeeklyCounts> weeklyCounts(quorvDatabase& db);
};
