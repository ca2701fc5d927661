#pragma once

#include "output/TextTable.h"

class QTableView;

// The texts and column widths of a table view. A horizontal header that is not hidden is row 0
// and the one fixed row; a hidden column has width 0.
class TableCapture
{
public:
    static TextTable capture(const QTableView& view);
};
