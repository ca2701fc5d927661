#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a search dialog narrows its table by. An empty text means no condition.
struct SearchFilter
{
    std::optional<std::int32_t> number;  // employees only; takes precedence over the name
    std::string nameContains;            // matched as typed: '%' and '_' are plain characters
    std::optional<std::string> district; // branches only, when no name is given
};

// One listed record: its oid and the texts of its columns.
struct SearchRow
{
    std::int64_t oid = 0;
    std::vector<std::string> cells;
};

// Some rows of a filtered selection and how many records the whole selection holds.
struct SearchPage
{
    int total = 0;
    std::vector<SearchRow> rows;
};
