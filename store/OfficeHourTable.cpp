/*
 * Stores a position's weekly working slots in the OfficeHour table and reads them back ordered by
 * weekday, then period. replaceOfPosition rewrites a position's whole set, and weeklyCounts
 * tallies the slots per position and weekday.
 */
#include "OfficeHourTable.h"

#include "Statement.h"

std::int64_t OfficeHourTable::insert(quorvDatabase& db, const OfficeHour& slot)
{
    Statement insert(db,
                     "INSERT INTO OfficeHour (week, period, enterHour, enterMinute, leaveHour, leaveMinute, "
                     "position) VALUES (?, ?, ?, ?, ?, ?, ?)");
    insert.bind(slot.week).bind(slot.period).bind(slot.enterHour).bind(slot.enterMinute);
    insert.bind(slot.leaveHour).bind(slot.leaveMinute).bind(slot.position);
    insert.run();
    return insert.lastInsertOid();
}

std::vector<OfficeHour> OfficeHourTable::ofPosition(quorvDatabase& db, std::int64_t position)
{
    // Sorting by oid after week and period keeps slots of the same day and period in the order
    // they were inserted.
    Statement select(db, "SELECT oid, week, period, enterHour, enterMinute, leaveHour, leaveMinute, position "
                         "FROM OfficeHour WHERE position = ? ORDER BY week, period, oid");
    select.bind(position);
    std::vector<OfficeHour> slots;
    while (select.next()) {
        OfficeHour slot;
        slot.oid = select.integer(0);
        // The stored integers are narrowed to 8 bits without a range check.
        slot.week = std::int8_t(select.integer(1));
        slot.period = std::int8_t(select.integer(2));
        slot.enterHour = std::int8_t(select.integer(3));
        slot.enterMinute = std::int8_t(select.integer(4));
        slot.leaveHour = std::int8_t(select.integer(5));
        slot.leaveMinute = std::int8_t(select.integer(6));
        slot.position = select.integer(7);
        slots.push_back(slot);
    }
    return slots;
}

void OfficeHourTable::replaceOfPosition(quorvDatabase& db, std::int64_t position,
                                        std::vector<OfficeHour> slots)
{
    // Every slot of the position is deleted first and the given ones are inserted after; an empty
    // vector leaves the position with no slots.
    Statement remove(db, "DELETE FROM OfficeHour WHERE position = ?");
    remove.bind(position);
    remove.run();
    for (OfficeHour& slot : slots) {
        // The position argument overrides each slot's own field. The slots are taken by value, so
        // the caller's copies are not changed.
        slot.position = position;
        insert(db, slot);
    }
}

std::map<std::int64_t, OfficeHourTable::WeeklyCounts> OfficeHourTable::weeklyCounts(quorvDatabase& db)
{
    Statement select(db, "SELECT position, week, count(*) FROM OfficeHour GROUP BY position, week");
    std::map<std::int64_t, WeeklyCounts> counts;
    while (select.next()) {
        // The week number itself is the index, so Sunday's count lands at index 1. Rows whose week
        // lies outside 1-7 are dropped.
        const std::int64_t week = select.integer(1);
        if (week >= 1 && week <= 7) {
            counts[select.integer(0)][std::size_t(week)] = int(select.integer(2));
        }
    }
    return counts;
}
