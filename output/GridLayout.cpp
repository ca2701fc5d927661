#include "output/GridLayout.h"

namespace {
constexpr int narrowestPrintedFirstColumn = 5;
}

std::vector<GridRowPlacement> GridLayout::placeRows(int rowCount, int fixedRows, const Frame& frame)
{
    std::vector<GridRowPlacement> placements;
    placements.reserve(std::size_t(rowCount));
    int page = frame.firstPage;
    double top = frame.firstTop;
    const auto fits = [&](int rows) { return top + rows * frame.rowHeight <= frame.bottom; };
    // The header goes down with the first data row rather than stand alone at a page's foot.
    const int firstBlock = fixedRows + (rowCount > fixedRows ? 1 : 0);
    if (!fits(firstBlock) && top > frame.continuationTop) {
        ++page;
        top = frame.continuationTop;
    }
    for (int row = 0; row < rowCount; ++row) {
        // A row always goes onto the page it starts, even one too short to hold it.
        if (row >= fixedRows && !fits(1)) {
            ++page;
            top = frame.continuationTop;
            for (int fixed = 0; fixed < fixedRows; ++fixed) {
                placements.push_back({fixed, page, top});
                top += frame.rowHeight;
            }
        }
        placements.push_back({row, page, top});
        top += frame.rowHeight;
    }
    return placements;
}

QList<int> GridLayout::printedWidths(QList<int> widths)
{
    if (!widths.isEmpty() && widths.first() < narrowestPrintedFirstColumn)
        widths.first() = 0;
    return widths;
}

QList<double> GridLayout::columnLefts(const QList<int>& printedWidths, double x)
{
    QList<double> lefts;
    lefts.reserve(printedWidths.size());
    for (int width : printedWidths) {
        lefts.append(x);
        x += width;
    }
    return lefts;
}
