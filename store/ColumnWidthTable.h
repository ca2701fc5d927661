/*
 * Static store calls for saved column widths: read all, insert, and update by oid.
 */
#pragma once

#include "ColumnWidth.h"

#include <vector>

class quorvDatabase;

class ColumnWidthTable
{
public:
    static std::vector<ColumnWidth> all(quorvDatabase& db);
    static void insert(quorvDatabase& db, const ColumnWidth& width);
    static void update(quorvDatabase& db, const ColumnWidth& width);
};
