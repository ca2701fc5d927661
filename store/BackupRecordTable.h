#pragma once

#include "BackupRecord.h"

#include <optional>

class quorvDatabase;

class BackupRecordTable
{
public:
    // The one record of the table, if it has been made.
    static std::optional<BackupRecord> first(quorvDatabase& db);
    static std::int64_t insert(quorvDatabase& db, const BackupRecord& record);
    static void update(quorvDatabase& db, const BackupRecord& record);
};
