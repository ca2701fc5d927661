/*
 * Checks how a TextTable leaves the program: CsvWriter's byte encoding, TableExport writing .csv
 * and .xlsx files, TQorExcel's failure paths, and GridLayout's placing of rows on printed pages.
 * The export tests read files back from a TempFolder and check the bytes or sheet cells. They also
 * check that only the target file remains, hidden files included. The layout tests need no files:
 * they trace the page and top of each placement that GridLayout::placeRows returns, and the widths
 * GridLayout::printedWidths gives.
 */
#include "TestEnvironment.h"
#include "output/CsvWriter.h"
#include "output/GridLayout.h"
#include "output/TQorExcel.h"
#include "output/TableExport.h"

#include "TempFolder.h"
#include "TestFiles.h"

#include <QFile>
#include <QMap>
#include <QtTest>

namespace {

// One header row and two data rows. The cells hold a comma and embedded quotes so that quoting is
// exercised. The ID and 隱藏 columns have widths 3 and 5, and the exported files are expected to
// leave both out.
TextTable sampleTable()
{
    TextTable table;
    table.columnWidths = {3, 80, 5, 120};
    table.fixedRows = 1;
    table.rows = {{"ID", "名稱", "隱藏", "備註"},
                  {"7", "陳大文", "x", "遲到, 5 分鐘"},
                  {"8", "李小明", "y", "說 \"好\""}};
    return table;
}

} // namespace

class TableExportTest : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void csvFieldQuoting_data();
    void csvFieldQuoting();
    void csvFileHoldsVisibleColumns();
    void workbookCellsReadBack();
    void workbookKeepsNumbersAndDates_data();
    void workbookKeepsNumbersAndDates();
    void workbookFailureLeavesOldFile();
    void gridRowsRepeatHeaderOnEveryPage();
    void headerMovesWithFirstRow();
    void narrowFirstColumnNotPrinted_data();
    void narrowFirstColumnNotPrinted();
};

void TableExportTest::csvFieldQuoting_data()
{
    // Each case gives one cell and the bytes expected for it. Only commas, quotes, LF and CR force
    // quoting. An empty cell is written as nothing, not as a pair of quotes.
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("plain") << "陳大文" << QByteArray("陳大文");
    QTest::newRow("comma") << "a,b" << QByteArray("\"a,b\"");
    QTest::newRow("quote") << "say \"hi\"" << QByteArray("\"say \"\"hi\"\"\"");
    QTest::newRow("line break") << "a\nb" << QByteArray("\"a\nb\"");
    QTest::newRow("carriage return") << "a\rb" << QByteArray("\"a\rb\"");
    QTest::newRow("empty") << "" << QByteArray("");
}

void TableExportTest::csvFieldQuoting()
{
    QFETCH(QString, cell);
    QFETCH(QByteArray, written);
    // The row is x, cell, y, so the cell sits between separators. Expected output is the UTF-8
    // byte-order mark, then the row, ended by CRLF. For example "say \"hi\"" becomes x,"say
    // ""hi""",y\r\n, with each quote doubled. The literal is split after the mark so its hex
    // escape cannot run on into the text that follows.
    QCOMPARE(CsvWriter::encode({{"x", cell, "y"}}), "\xEF\xBB\xBF"
                                                    "x," +
                                                        written + ",y\r\n");
}

void TableExportTest::csvFileHoldsVisibleColumns()
{
    TempFolder folder;
    const QString path = folder.file("report.csv");
    // A longer file is put in place first. If the export left its tail in place instead of
    // replacing the whole file, the comparison below would fail.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("older and longer content that must not survive\n");
    old.close();

    QString error;
    QVERIFY(TableExport::write(sampleTable(), path, error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Only the columns of widths 80 and 120 are expected. A field holding a comma or quotes comes
    // out quoted, with inner quotes doubled.
    QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBF"
                                        "名稱,備註\r\n"
                                        "陳大文,\"遲到, 5 分鐘\"\r\n"
                                        "李小明,\"說 \"\"好\"\"\"\r\n"));
    // Exactly one file is expected, hidden ones included, so the write must leave no temporary or
    // side file behind.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.csv"});
}

void TableExportTest::workbookCellsReadBack()
{
    TempFolder folder;
    const QString path = folder.file("report.xlsx");
    QString error;
    QVERIFY2(TableExport::write(sampleTable(), path, error), qPrintable(error));

    // readSheet maps cell references to their text. The header row lands on row 1 and the two kept
    // columns become A and B.
    const QMap<QString, QString> cells = TestFiles::readSheet(path);
    const QMap<QString, QString> expected{{"A1", "名稱"},         {"B1", "備註"},   {"A2", "陳大文"},
                                          {"B2", "遲到, 5 分鐘"}, {"A3", "李小明"}, {"B3", "說 \"好\""}};
    QCOMPARE(cells, expected);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.xlsx"});
}

void TableExportTest::workbookKeepsNumbersAndDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("type");   // as the sheet stores it: "n" number, "s" text
    QTest::addColumn<double>("value");   // the number stored, for "n"
    QTest::addColumn<QString>("format"); // the number format that shows it as the text did

    // Excel counts days from 30 December 1899.
    const double ninthMarch = double(QDate(1899, 12, 30).daysTo(QDate(2026, 3, 9)));
    // Text that reads cleanly as a number, clock time or date and time is stored as a number with
    // a matching format. For example, 08:05 is 485 minutes, 485/1440 ≈ 0.33681 of a day. "007"
    // would lose its zero, and 24:00 is no clock time, so both stay text.
    QTest::newRow("minutes") << "12"
                             << "n" << 12.0 << "";
    QTest::newRow("negative absence") << "-1"
                                      << "n" << -1.0 << "";
    QTest::newRow("clock time") << "08:05"
                                << "n" << (8 * 60 + 5) / 1440.0 << "hh:mm";
    QTest::newRow("date and time") << "2026-03-09 20:30"
                                   << "n" << ninthMarch + (20 * 60 + 30) / 1440.0 << "yyyy-mm-dd hh:mm";
    QTest::newRow("leading zero stays text") << "007"
                                             << "s" << 0.0 << "";
    QTest::newRow("minutes with words") << "遲到5分鐘"
                                        << "s" << 0.0 << "";
    QTest::newRow("no clock time") << "24:00"
                                   << "s" << 0.0 << "";
}

void TableExportTest::workbookKeepsNumbersAndDates()
{
    QFETCH(QString, text);
    QFETCH(QString, type);
    QFETCH(double, value);
    QFETCH(QString, format);
    // A one-column table with one fixed header row, so the cell under test is always A2.
    TextTable table;
    table.columnWidths = {80};
    table.fixedRows = 1;
    table.rows = {{"欄"}, {text}};
    TempFolder folder;
    const QString path = folder.file("typed.xlsx");
    QString error;
    QVERIFY2(TableExport::write(table, path, error), qPrintable(error));

    const TestFiles::SheetCell cell = TestFiles::readSheetCells(path).value("A2");
    QCOMPARE(cell.type, type);
    QCOMPARE(cell.format, format);
    // Day fractions are not exact in binary, so numbers are compared within 1e-9. Text cells must
    // come back unchanged.
    if (type == "n")
        QVERIFY2(qAbs(cell.value.toDouble() - value) < 1e-9, qPrintable(cell.value));
    else
        QCOMPARE(cell.value, text);
}

void TableExportTest::workbookFailureLeavesOldFile()
{
    TempFolder folder;
    // The workbook is quit before saving. saveAs must then fail, report error text and create no
    // file.
    TQorExcel closed(folder.file("a.xlsx"));
    closed.quit();
    QVERIFY(!closed.saveAs(folder.file("a.xlsx")));
    QVERIFY(!closed.errorText().isEmpty());
    QVERIFY(!QFile::exists(folder.file("a.xlsx")));

    // The target folder does not exist, so the save fails even after a cell is set.
    TQorExcel excel(folder.file("missing/b.xlsx"));
    excel.setCell(3, 1, "c");
    QVERIFY(!excel.saveAs(folder.file("missing/b.xlsx")));
    QVERIFY(!excel.errorText().isEmpty());
}

void TableExportTest::gridRowsRepeatHeaderOnEveryPage()
{
    // With 121 rows, one of them fixed, rows 1 to 120 are data. Only rows whose top plus 22 stays
    // within 1060 fit. Page 0 then has room for the header and at most 41 data rows, the last at
    // 120 + 41·22 = 1022. A later page has room for the header and 44 data rows, the last at 56.7
    // + 44·22 = 1024.7.
    GridLayout::Frame frame;
    frame.firstTop = 120;
    frame.continuationTop = 56.7;
    frame.bottom = 1060;
    frame.rowHeight = 22;
    const auto placements = GridLayout::placeRows(121, 1, frame);

    int nextDataRow = 1;
    int lastPage = -1;
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const GridRowPlacement& placed = placements[i];
        QVERIFY(placed.top + frame.rowHeight <= frame.bottom);
        // The header row 0 opens every page: page 0 at firstTop, later pages at continuationTop.
        // Page numbers rise by one each time.
        if (placed.page != lastPage) {
            QCOMPARE(placed.row, 0);
            QCOMPARE(placed.top, placed.page == 0 ? frame.firstTop : frame.continuationTop);
            QCOMPARE(placed.page, lastPage + 1);
            lastPage = placed.page;
        } else {
            QCOMPARE(placed.row, nextDataRow++);
            QCOMPARE(placed.top, placements[i - 1].top + frame.rowHeight);
        }
    }
    // Every data row was placed once, in order. At most 41 + 44 = 85 fit on two pages, so a third
    // page is needed.
    QCOMPARE(nextDataRow, 121);
    QVERIFY(lastPage >= 2);
}

void TableExportTest::headerMovesWithFirstRow()
{
    GridLayout::Frame frame;
    // The header would fit at 1030 (it ends at 1052), but a data row after it would end at 1074,
    // past 1060. The header is therefore expected to move to page 1 with the first data row, not
    // to stay alone at the foot of page 0.
    frame.firstTop = 1030;
    frame.continuationTop = 56.7;
    frame.bottom = 1060;
    frame.rowHeight = 22;
    const auto placements = GridLayout::placeRows(3, 1, frame);
    QCOMPARE(placements.size(), std::size_t(3));
    for (const GridRowPlacement& placed : placements)
        QCOMPARE(placed.page, 1);
    QCOMPARE(placements.front().top, frame.continuationTop);
}

void TableExportTest::narrowFirstColumnNotPrinted_data()
{
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QList<int>>("printed");
    // A first-column width of 3 or 2 is printed as 0, while 5 is kept. A later column of width 3
    // is kept as it is.
    QTest::newRow("3 left out") << QList<int>{3, 80, 40} << QList<int>{0, 80, 40};
    QTest::newRow("5 printed") << QList<int>{5, 80, 40} << QList<int>{5, 80, 40};
    QTest::newRow("only column 0") << QList<int>{2, 3} << QList<int>{0, 3};
}

void TableExportTest::narrowFirstColumnNotPrinted()
{
    QFETCH(QList<int>, widths);
    QFETCH(QList<int>, printed);
    QCOMPARE(GridLayout::printedWidths(widths), printed);
}

QTEST_GUILESS_MAIN(TableExportTest)
#include "tst_tableexport.moc"
