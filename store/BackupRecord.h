#pragma once

#include "DateTime.h"

#include <cstdint>
#include <string>

// The settings of the automatic backup; the table holds one record.
struct BackupRecord
{
    std::int64_t oid = 0;
    DateTime lastBackupDate;
    bool everytime = false;
    bool everyday = true;
    std::int8_t lastBackup = 0;
    std::int8_t totalBackup = 7;
    std::string path;
};
