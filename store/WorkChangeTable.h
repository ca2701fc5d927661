#pragma once

#include "WorkChange.h"

#include <set>
#include <vector>

class quorvDatabase;

// The trail of corrections. Not one of the schema's tables: it is added beside them and never
// referenced by them.
class WorkChangeTable
{
public:
    // A correction with the names a listing shows.
    struct Entry
    {
        WorkChange change;
        std::int32_t employeeId = 0;
        std::string employeeName; // empty when the employee is gone
        std::string editorName;   // empty when nobody logged in or the editor is gone
    };

    static std::int64_t insert(quorvDatabase& db, const WorkChange& change);
    // Corrections saved at or after since (every one when since is not set), oldest first.
    static std::vector<Entry> since(quorvDatabase& db, const DateTime& since);
    // The records of one employee that were ever corrected.
    static std::set<std::int64_t> correctedWorkOf(quorvDatabase& db, std::int64_t employee);
};
