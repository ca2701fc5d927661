/*
 * Copies what a QTableView shows into a TextTable: the view's column widths, the horizontal header
 * texts as one fixed row when that header is shown, then the display text of every model row. A
 * hidden column keeps its texts but gets width 0, so exportedColumns leaves it out later.
 */
#include "output/TableCapture.h"

#include <QHeaderView>
#include <QTableView>

namespace {

// A header of a view not yet shown is hidden only when someone hid it.
bool headerShown(const QHeaderView& header)
{
    // isHidden alone would also be true for a header whose view has never been shown. The
    // attribute separates an explicit hide from that case.
    return !(header.isHidden() && header.testAttribute(Qt::WA_WState_ExplicitShowHide));
}

} // namespace

TextTable TableCapture::capture(const QTableView& view)
{
    TextTable table;
    const QAbstractItemModel* model = view.model();
    // With no model the table is empty: no columns, no rows and no fixed row.
    if (!model)
        return table;
    // Only the top-level rows and columns of the root index are read.
    const int columns = model->columnCount();
    for (int column = 0; column < columns; ++column)
        table.columnWidths.append(view.isColumnHidden(column) ? 0 : view.columnWidth(column));
    if (headerShown(*view.horizontalHeader())) {
        QStringList header;
        for (int column = 0; column < columns; ++column)
            header.append(model->headerData(column, Qt::Horizontal).toString());
        table.rows.append(header);
        table.fixedRows = 1;
    }
    const int rows = model->rowCount();
    table.rows.reserve(table.rows.size() + rows);
    for (int row = 0; row < rows; ++row) {
        QStringList texts;
        texts.reserve(columns);
        for (int column = 0; column < columns; ++column)
            texts.append(model->index(row, column).data().toString());
        table.rows.append(texts);
    }
    return table;
}
