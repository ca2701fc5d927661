// Lays out a 10,000-row, 8-column report on the preview's pages and prints it to a PDF file;
// prints the time and the peak memory.
#include "output/TPrintPreviewForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int rows = 10000;
constexpr int columns = 8;

// The grid is filled before any timing, so the layout and PDF times leave out building the items.
void fillReport(QTableWidget& grid)
{
    grid.setRowCount(rows);
    grid.setColumnCount(columns);
    QStringList header;
    for (int column = 0; column < columns; ++column) {
        header.append(QStringLiteral("欄位%1").arg(column + 1));
        grid.setColumnWidth(column, 90);
    }
    grid.setHorizontalHeaderLabels(header);
    for (int row = 0; row < rows; ++row) {
        grid.setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
        grid.setItem(row, 1, new QTableWidgetItem(QStringLiteral("員工%1").arg(row)));
        // Cell text varies with row and column: row 10, column 3 gives "遲到 30 分鐘".
        for (int column = 2; column < columns; ++column)
            grid.setItem(row, column,
                         new QTableWidgetItem(QStringLiteral("遲到 %1 分鐘").arg((row * column) % 97)));
    }
}

// On Linux ru_maxrss is the high-water mark of resident memory in kilobytes, so dividing by 1024
// gives whole megabytes, rounded down.
long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char* argv[])
{
    // Must be set before QApplication is constructed so the widgets work with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTableWidget grid;
    fillReport(grid);
    QTemporaryDir folder;
    const long beforeMegabytes = peakMegabytes();

    QElapsedTimer timer;
    timer.start();
    TPrintPreviewForm form;
    form.canvas().textOut(50, 80, QStringLiteral("每月出勤報表"));
    form.placeGrid(55, 120, &grid);
    // Covers building the form, the title and placing the grid, not the PDF.
    const qint64 layoutMs = timer.elapsed();
    QString error;
    // Prints every page, from the first to pageCount.
    if (!form.printToPdf(folder.filePath(QStringLiteral("report.pdf")), 1, form.pageCount(), error)) {
        std::fprintf(stderr, "printing failed: %s\n", qPrintable(error));
        return 1;
    }
    const qint64 totalMs = timer.elapsed();

    std::printf("rows %d, columns %d, pages %d\n", rows, columns, form.pageCount());
    std::printf("layout %lld ms, layout and PDF %lld ms\n", layoutMs, totalMs);
    std::printf("peak memory %ld MB (%ld MB with the grid filled, before layout)\n", peakMegabytes(),
                beforeMegabytes);
    return 0;
}
