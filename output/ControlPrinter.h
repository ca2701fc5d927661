#pragma once

#include <QString>

#include <functional>

class PageCanvas;
class QTableView;
class QWidget;

// Draws a window's controls onto the canvas as a printed form, each at its own position shifted
// by (x, y) pixels, by its kind: texts of labels and edits, boxes and ticks of check boxes,
// circles of radio buttons, framed groups, lines, pictures at half size; grids go to placeGrid.
class ControlPrinter
{
public:
    using GridPlacer = std::function<void(int x, int y, QTableView* grid)>;

    ControlPrinter(PageCanvas& canvas, GridPlacer placeGrid);

    // Every child starts on the page the form started on, whatever pages a long one ran onto.
    void placeControls(const QWidget* window, int x, int y);
    void placeControl(const QWidget* control, int x, int y);

private:
    void placeContainer(const QWidget* container, int x, int y, bool framed, const QString& caption);

    PageCanvas& m_canvas;
    GridPlacer m_placeGrid;
};
