#pragma once

#include <QList>

#include <vector>

// Where each row of a grid goes on the pages: rows follow one another until the next would cross
// the bottom limit; then a new page starts at the continuation top with the fixed rows repeated.
struct GridRowPlacement
{
    int row;
    int page; // index from 0
    double top;
};

class GridLayout
{
public:
    struct Frame
    {
        int firstPage = 0;
        double firstTop = 0;
        double continuationTop = 0;
        double bottom = 0; // no row reaches below this
        double rowHeight = 0;
    };

    static std::vector<GridRowPlacement> placeRows(int rowCount, int fixedRows, const Frame& frame);
    // The widths as printed: a column 0 narrower than 5 pixels is left out.
    static QList<int> printedWidths(QList<int> widths);
    static QList<double> columnLefts(const QList<int>& printedWidths, double x);
};
