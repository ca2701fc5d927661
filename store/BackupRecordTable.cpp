/*
 * Reads and writes the backup settings row through Statement. Values bind in the order of each
 * statement's placeholders, and columns are read back by position.
 */
#include "BackupRecordTable.h"

#include "Statement.h"

std::optional<BackupRecord> BackupRecordTable::first(quorvDatabase& db)
{
    Statement select(db, "SELECT oid, lastBackupDate, everytime, everyday, lastBackup, totalBackup, path "
                         "FROM BackupRecord ORDER BY oid LIMIT 1");
    // An empty table gives nullopt; with several rows, the lowest oid wins.
    if (!select.next()) {
        return std::nullopt;
    }
    BackupRecord record;
    record.oid = select.integer(0);
    record.lastBackupDate = select.dateTime(1);
    // Flags are stored as integers and read back as nonzero.
    record.everytime = select.integer(2) != 0;
    record.everyday = select.integer(3) != 0;
    // Plain casts narrow the counters to the struct's 8-bit fields.
    record.lastBackup = std::int8_t(select.integer(4));
    record.totalBackup = std::int8_t(select.integer(5));
    record.path = select.text(6);
    return record;
}

std::int64_t BackupRecordTable::insert(quorvDatabase& db, const BackupRecord& record)
{
    Statement insert(db, "INSERT INTO BackupRecord (lastBackupDate, everytime, everyday, lastBackup, "
                         "totalBackup, path) VALUES (?, ?, ?, ?, ?, ?)");
    insert.bind(record.lastBackupDate).bind(record.everytime).bind(record.everyday).bind(record.lastBackup);
    insert.bind(record.totalBackup).bind(record.path);
    insert.run();
    return insert.lastInsertOid();
}

void BackupRecordTable::update(quorvDatabase& db, const BackupRecord& record)
{
    Statement update(db, "UPDATE BackupRecord SET lastBackupDate = ?, everytime = ?, everyday = ?, "
                         "lastBackup = ?, totalBackup = ?, path = ? WHERE oid = ?");
    update.bind(record.lastBackupDate).bind(record.everytime).bind(record.everyday).bind(record.lastBackup);
    // oid binds last because it fills the WHERE placeholder.
    update.bind(record.totalBackup).bind(record.path).bind(record.oid);
    update.run();
}
