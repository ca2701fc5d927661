#pragma once

#include "DateTime.h"

#include <cstdint>

// One stay of one employee. Open while leave equals enter.
struct Work
{
    std::int64_t oid = 0;
    DateTime enter;
    DateTime leave;
    std::int64_t lateEnter = 0; // > 0 minutes late, <= 0 minus the minutes early
    std::int64_t lateLeave = 0; // > 0 minutes left early, <= 0 minus the minutes stayed late
    std::int64_t employee = 0;  // oid of the Employee

    bool isOpen() const { return enter == leave; }
};
