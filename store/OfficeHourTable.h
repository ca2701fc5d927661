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
};
