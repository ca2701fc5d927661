#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// What a search dialog narrows its table by. An empty text means no condition.
struct SearchFilter
{
    std::optional<std::int32_t> number;  // employees only; takes precedence over the name
    std::string nameContains;            // matched as typed: '%' and '_' are plain characters
    std::optional<std::string> district; // branches only, when no name is given

    bool operator==(const SearchFilter&) const = default;
};

// Where a record stands in its selection's order: the value it is ordered by, then its oid.
struct SearchKey
{
    std::variant<std::int64_t, std::string> value;
    std::int64_t oid = 0;
};

// One listed record: its oid and the texts of its columns.
struct SearchRow
{
    std::int64_t oid = 0;
    std::vector<std::string> cells;
    SearchKey key;
};

// Which rows of the selection a page holds. Next to a row already shown, the page is found
// through the order's index without stepping over the rows before it; only a page reached by
// its position with no neighbour at hand has to count its way there.
struct PageRequest
{
    enum Kind
    {
        Position, // the rows from `position` on (0 = the first page)
        From,     // the rows from `key` on
        After,    // the rows following `key`
        Before    // the rows preceding `key`
    };
    Kind kind = Position;
    int position = 0;
    SearchKey key;
    int limit = 10;
};

// Some rows of a filtered selection and how many records the whole selection holds.
struct SearchPage
{
    int total = 0;
    std::vector<SearchRow> rows;
};
