#include "output/GridPrinter.h"

#include "output/GridLayout.h"
#include "output/PageCanvas.h"

#include <QFontMetricsF>

#include <algorithm>

namespace {

constexpr double cellPadding = 3;
constexpr double continuationTop = 15 * PageCanvas::pixelsPerMillimetre;
constexpr double bottomMargin = 5 * PageCanvas::pixelsPerMillimetre;

void drawCell(QPainter& painter, const QRectF& cell, const QString& text, bool rightAligned)
{
    // A column too narrow for the padding still shows what fits of its text.
    const double sidePadding = std::min(cellPadding, cell.width() / 4);
    const QRectF inner = cell.adjusted(sidePadding, cellPadding, -sidePadding, -cellPadding);
    if (rightAligned)
        painter.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, text);
    else
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop, text);
}

} // namespace

double GridPrinter::rowHeight(const QFont& font)
{
    return QFontMetricsF(PageCanvas::pageFont(font)).height() + 2 * cellPadding;
}

void GridPrinter::print(PageCanvas& canvas, const TextTable& table, const QFont& font, QPointF origin,
                        int lastLeftColumn)
{
    GridLayout::Frame frame;
    frame.firstPage = canvas.currentPage();
    frame.firstTop = origin.y();
    frame.continuationTop = continuationTop;
    frame.bottom = PageCanvas::footerTop() - bottomMargin;
    frame.rowHeight = rowHeight(font);
    const QList<int> widths = GridLayout::printedWidths(table.columnWidths);
    const QList<double> lefts = GridLayout::columnLefts(widths, origin.x());

    const QFont canvasFont = canvas.font();
    canvas.setFont(font);
    for (const GridRowPlacement& placed : GridLayout::placeRows(table.rowCount(), table.fixedRows, frame)) {
        if (placed.page != canvas.currentPage())
            canvas.setCurrentPage(placed.page);
        QPainter& painter = canvas.painter();
        for (int column = 0; column < table.columnCount(); ++column) {
            if (widths.at(column) <= 0)
                continue;
            const QRectF cell(lefts.at(column), placed.top, widths.at(column), frame.rowHeight);
            drawCell(painter, cell, table.cell(placed.row, column), column > lastLeftColumn);
        }
    }
    canvas.setFont(canvasFont);
}
