#pragma once

#include "SearchPage.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

class quorvDatabase;

// One page of a search: the count of the whole selection and `limit` rows from `offset`. The
// texts are fixed by the caller's code; every value typed by a user is one of `values`.
struct SearchSelection
{
    const char* table;
    const char* condition; // "" for every record, else "WHERE ..." with ? for each value
    const char* columns;   // listed after oid, each read as text
    const char* order;     // "ORDER BY ...", unique
    const char* reversed;  // the same order backwards
    std::vector<std::variant<std::int64_t, std::string>> values;

    // Records whose name holds `text` anywhere.
    void whereNameContains(const std::string& text);
    SearchPage run(quorvDatabase& db, int offset, int limit) const;
};
