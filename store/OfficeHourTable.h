#pragma once

#include "OfficeHour.h"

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
};
