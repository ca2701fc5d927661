#pragma once

#include "output/TextTable.h"

#include <QFont>
#include <QPointF>

class PageCanvas;

// Lays a table out on the canvas from a point of the current page onward: rows until the bottom
// margin, the fixed rows repeated on every continuation page 15 mm from the top, no cell borders,
// columns after lastLeftColumn right-aligned. The canvas is left on the grid's last page.
class GridPrinter
{
public:
    static void print(PageCanvas& canvas, const TextTable& table, const QFont& font, QPointF origin,
                      int lastLeftColumn);
    static double rowHeight(const QFont& font);
};
