#pragma once

#include "SearchPage.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

class quorvDatabase;

// One page of a search: the count of the whole selection and the rows the request names. The
// texts are fixed by the caller's code; every value typed by a user is one of `values` or
// `nameContains`.
struct SearchSelection
{
    const char* table;
    const char* columns;     // listed after oid, each read as text, of the table as t
    const char* orderColumn; // the order is by this column, then by oid
    bool orderedByNumber;    // the order column holds integers, not texts
    const char* condition;   // without a name: "" for every record, else a condition on t with ?s
    std::vector<std::variant<std::int64_t, std::string>> values;
    std::string nameContains; // when not empty, only records whose name holds it anywhere

    SearchPage run(quorvDatabase& db, const PageRequest& request) const;
};
