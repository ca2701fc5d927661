#pragma once

#include "DateTime.h"
#include "Work.h"

#include <cstdint>
#include <string>

// One saved correction of an attendance record: the record's fields before and after.
struct WorkChange
{
    std::int64_t oid = 0;
    std::int64_t work = 0;     // oid of the Work record; kept after the record is removed
    std::int64_t employee = 0; // oid of the record's Employee
    DateTime changed;
    std::int64_t editor = 0; // oid of the Employee who passed the login gate; 0 = none
    Work before;
    Work after;
};
