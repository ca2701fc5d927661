#include "output/GridPrinter.h"

#include "output/GridLayout.h"
#include "output/PageCanvas.h"

#include <QFontMetricsF>

#include <algorithm>
#include <memory>

namespace {

constexpr double cellPadding = 3;
constexpr double continuationTop = 15 * PageCanvas::pixelsPerMillimetre;
constexpr double bottomMargin = 5 * PageCanvas::pixelsPerMillimetre;

// Text that fits is drawn at a computed point: much cheaper than a clipped text box, for the
// same result.
void drawCell(QPainter& painter, const QFontMetricsF& metrics, const QRectF& cell, const QString& text,
              bool rightAligned)
{
    // A column too narrow for the padding still shows what fits of its text.
    const double sidePadding = std::min(cellPadding, cell.width() / 4);
    const QRectF inner = cell.adjusted(sidePadding, cellPadding, -sidePadding, -cellPadding);
    const double width = metrics.horizontalAdvance(text);
    if (width > inner.width()) {
        painter.drawText(
            inner, rightAligned ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignTop, text);
        return;
    }
    const double left = rightAligned ? inner.right() - width : inner.left();
    const double top = rightAligned ? inner.top() + (inner.height() - metrics.height()) / 2 : inner.top();
    painter.drawText(QPointF(left, top + metrics.ascent()), text);
}

struct PagedGrid
{
    TextTable table;
    QFont font;
    QList<int> widths;
    QList<double> lefts;
    double rowHeight;
    int lastLeftColumn;
};

void drawRows(QPainter& page, const PagedGrid& grid, const std::vector<GridRowPlacement>& rows)
{
    page.setFont(grid.font);
    page.setPen(Qt::black);
    const QFontMetricsF metrics(grid.font);
    for (const GridRowPlacement& placed : rows) {
        for (int column = 0; column < grid.table.columnCount(); ++column) {
            if (grid.widths.at(column) <= 0)
                continue;
            const QRectF cell(grid.lefts.at(column), placed.top, grid.widths.at(column), grid.rowHeight);
            drawCell(page, metrics, cell, grid.table.cell(placed.row, column), column > grid.lastLeftColumn);
        }
    }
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
    const std::vector<GridRowPlacement> placements =
        GridLayout::placeRows(table.rowCount(), table.fixedRows, frame);

    // Kept as one drawing per page rather than recorded: a long report is drawn straight from the
    // table when shown or printed.
    const QList<int> widths = GridLayout::printedWidths(table.columnWidths);
    const auto grid = std::make_shared<const PagedGrid>(PagedGrid{table, PageCanvas::pageFont(font), widths,
                                                                  GridLayout::columnLefts(widths, origin.x()),
                                                                  frame.rowHeight, lastLeftColumn});
    auto first = placements.cbegin();
    while (first != placements.cend()) {
        const auto last =
            std::find_if(first, placements.cend(), [page = first->page](const GridRowPlacement& placed) {
                return placed.page != page;
            });
        canvas.setCurrentPage(first->page);
        canvas.addDrawing([grid, rows = std::vector<GridRowPlacement>(first, last)](QPainter& page) {
            drawRows(page, *grid, rows);
        });
        first = last;
    }
}
