/*
 * Picks the output format from the file name and writes a TextTable's exported columns in either
 * format. The header row is written as an ordinary row of the table. Both writers use the same
 * exportedColumns list, so a workbook and a CSV file of one table hold the same columns.
 */
#include "output/TableExport.h"

#include "output/CellValue.h"
#include "output/CsvWriter.h"
#include "output/TQorExcel.h"

bool TableExport::isWorkbookName(const QString& fileName)
{
    // The test ignores case: "report.XLSX" becomes a workbook, while "report.xls" goes to CSV.
    return fileName.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive);
}

bool TableExport::write(const TextTable& table, const QString& fileName, QString& error)
{
    return isWorkbookName(fileName) ? writeWorkbook(table, fileName, error)
                                    : writeCsv(table, fileName, error);
}

bool TableExport::writeWorkbook(const TextTable& table, const QString& fileName, QString& error)
{
    // The written columns are packed together. If columns 0, 2 and 5 are exported, source column 5
    // lands in workbook column 3.
    const QList<int> columns = table.exportedColumns();
    TQorExcel excel(fileName);
    excel.setVisible(false);
    for (int row = 0; row < table.rowCount(); ++row) {
        for (int written = 0; written < columns.size(); ++written)
            excel.setCell(written + 1, row + 1, CellValue::of(table.cell(row, columns.at(written))));
    }
    // The error is copied before quit, and quit runs whether or not the save succeeded.
    const bool saved = excel.saveAs(fileName);
    if (!saved)
        error = excel.errorText();
    excel.quit();
    return saved;
}

// Every line is built in memory first and then handed to CsvWriter in one call.
bool TableExport::writeCsv(const TextTable& table, const QString& fileName, QString& error)
{
    const QList<int> columns = table.exportedColumns();
    QList<QStringList> lines;
    lines.reserve(table.rowCount());
    for (int row = 0; row < table.rowCount(); ++row) {
        QStringList cells;
        for (int column : columns)
            cells.append(table.cell(row, column));
        lines.append(cells);
    }
    return CsvWriter::write(fileName, lines, error);
}
