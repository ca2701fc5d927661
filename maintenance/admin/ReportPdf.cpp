/*
 * Writes a report as a PDF. The heading and the table are laid out on a PageCanvas, and its pages
 * are then painted onto an A4 portrait page with no margins. The output goes through AtomicFile,
 * so the named file is only committed after painting has finished.
 */
#include "ReportPdf.h"

#include "output/GridPrinter.h"
#include "output/PageCanvas.h"
#include "store/AtomicFile.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {

// The station's Ming face, as the window's grids are drawn in.
QFont reportFont(int points)
{
    return QFont(QStringLiteral("AR PL UMing TW"), points);
}

bool paint(PageCanvas& canvas, const QString& path)
{
    QPdfWriter writer(path);
    // With zero margins, the canvas positions below (the heading at x 50, the table at 55,120)
    // fall straight on the page.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    writer.setTitle(QStringLiteral("Tavrin"));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (int page = 0; page < canvas.pageCount(); ++page) {
        // A new page is started only between pages, so the PDF has no blank first page.
        if (page > 0)
            writer.newPage();
        canvas.renderPage(painter, page, false);
    }
    // The result of end() is the outcome, since finishing the PDF can still fail after drawing.
    return painter.end();
}

} // namespace

bool ReportPdf::write(const QString& heading, const TextTable& table, const QString& fileName, QString& error)
{
    PageCanvas canvas;
    QFont title = PageCanvas::pageFont(reportFont(18));
    title.setBold(true);
    title.setUnderline(true);
    // Drawn straight onto the PDF page rather than recorded, so that the heading stays text.
    canvas.addDrawing([heading, title](QPainter& page) {
        page.setFont(title);
        page.drawText(QPointF(50, 80 + QFontMetricsF(title).ascent()), heading);
    });
    GridPrinter::print(canvas, table, reportFont(11), QPointF(55, 120), table.columnCount() - 1);

    AtomicFile file(QFile::encodeName(fileName).toStdString());
    std::string reason;
    if (!file.create(reason)) {
        error = QString::fromLocal8Bit(reason.c_str());
        return false;
    }
    if (!paint(canvas, QFile::decodeName(file.temporaryPath().c_str()))) {
        // The painter gives no reason, so the file name alone is reported.
        error = fileName;
        return false;
    }
    if (!file.commit(reason)) {
        error = QString::fromLocal8Bit(reason.c_str());
        return false;
    }
    return true;
}
