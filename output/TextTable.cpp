/*
 * Reads single cells of a TextTable and chooses the columns that are wide enough to go into an
 * export.
 */
#include "output/TextTable.h"

namespace {
// A width must be greater than this to be exported, so a hidden column (0) or the 1-pixel "ID"
// detail column is left out.
constexpr int narrowestExportedWidth = 5;
}

QString TextTable::cell(int row, int column) const
{
    const QStringList& texts = rows.at(row);
    // A row may be shorter than the column count, and its missing cells read as empty. The row
    // index itself must be valid.
    return column < texts.size() ? texts.at(column) : QString();
}

QList<int> TextTable::exportedColumns() const
{
    QList<int> columns;
    for (int column = 0; column < columnCount(); ++column) {
        if (columnWidths.at(column) > narrowestExportedWidth)
            columns.append(column);
    }
    return columns;
}
