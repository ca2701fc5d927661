#pragma once

#include <cstdint>

// Saved width of one column of the main window's grid.
struct ColumnWidth
{
    std::int64_t oid = 0;
    std::int8_t col = 0;
    std::int16_t width = 0;
};
