#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The texts and column widths of a string grid, as printed and exported.
// With one fixed row, row 0 is the header.
struct TextTable
{
    QList<int> columnWidths; // pixels; 0 for a hidden column
    QList<QStringList> rows;
    int fixedRows = 0;

    int columnCount() const { return int(columnWidths.size()); }
    int rowCount() const { return int(rows.size()); }
    int dataRowCount() const { return rowCount() - fixedRows; }
    QString cell(int row, int column) const;
    // Columns wide enough to be seen: the ones that go into an export.
    QList<int> exportedColumns() const;
};
