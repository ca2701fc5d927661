#pragma once

#include "output/TextTable.h"

#include <QString>

// Writes the visible columns of a table, header row included, to a spreadsheet file:
// an .xlsx workbook when the name ends in "xlsx", with numbers and dates as such, comma-separated
// text otherwise.
class TableExport
{
public:
    static bool isWorkbookName(const QString& fileName);
    [[nodiscard]] static bool write(const TextTable& table, const QString& fileName, QString& error);

private:
    static bool writeWorkbook(const TextTable& table, const QString& fileName, QString& error);
    static bool writeCsv(const TextTable& table, const QString& fileName, QString& error);
};
