/*
 * Reads and writes the single forgottenHours setting, falling back to the default while the table
 * has no row.
 */
#include "ReportSettingTable.h"

#include "Statement.h"

int ReportSettingTable::forgottenHours(quorvDatabase& db)
{
    Statement select(db, "SELECT forgottenHours FROM ReportSetting ORDER BY oid LIMIT 1");
    // Takes the row with the lowest oid, or defaultForgottenHours (16) when there is none.
    return select.next() ? int(select.integer(0)) : defaultForgottenHours;
}

void ReportSettingTable::setForgottenHours(quorvDatabase& db, int hours)
{
    Statement update(db, "UPDATE ReportSetting SET forgottenHours = ?");
    update.bind(std::int64_t(hours));
    update.run();
    // No row changed means the table was empty, so the first record is inserted.
    if (update.changedRows() == 0) {
        Statement insert(db, "INSERT INTO ReportSetting (forgottenHours) VALUES (?)");
        insert.bind(std::int64_t(hours));
        insert.run();
    }
}
