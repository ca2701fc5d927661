/*
 * Loads, adds and rewrites saved grid column widths through Statement. all returns rows in oid
 * order, with col and width narrowed to the struct's field sizes. insert lets the database assign
 * the oid, and update matches on it.
 */
#include "ColumnWidthTable.h"

#include "Statement.h"

std::vector<ColumnWidth> ColumnWidthTable::all(quorvDatabase& db)
{
    Statement select(db, "SELECT oid, col, width FROM ColumnWidth ORDER BY oid");
    std::vector<ColumnWidth> widths;
    while (select.next()) {
        widths.push_back(
            {select.integer(0), std::int8_t(select.integer(1)), std::int16_t(select.integer(2))});
    }
    return widths;
}

void ColumnWidthTable::insert(quorvDatabase& db, const ColumnWidth& width)
{
    Statement insert(db, "INSERT INTO ColumnWidth (col, width) VALUES (?, ?)");
    insert.bind(width.col).bind(width.width);
    insert.run();
}

void ColumnWidthTable::update(quorvDatabase& db, const ColumnWidth& width)
{
    Statement update(db, "UPDATE ColumnWidth SET col = ?, width = ? WHERE oid = ?");
    update.bind(width.col).bind(width.width).bind(width.oid);
    update.run();
}
