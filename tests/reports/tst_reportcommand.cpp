/*
 * Runs the admin command-line `report` and `changes` commands against a database this process
 * keeps open, and checks the CSV, workbook and PDF files they write. Some of these checks compare
 * against the report window's grids and some against expected cells and text. `init` builds a
 * fresh temporary folder, database and `ReportFirm` with fixed records before each test, and
 * `cleanup` releases them in reverse order. The helpers turn each output into comparable rows or
 * text: `pdfText` calls the external `pdftotext` tool, `csvRows` splits a CSV file, and
 * `shownRows` captures a window grid as an export would write it. The tests treat exit status 0 as
 * success, 1 as a refused name and 2 as malformed arguments.
 */
#include "AdminRun.h"
#include "ReportFirm.h"
#include "TempFolder.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "output/TableCapture.h"
#include "reports/TTCReportForm.h"
#include "reports/WorkCorrection.h"
#include "store/quorvDatabase.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QProcess>
#include <QTableWidget>
#include <QtTest>

namespace {

using Run = AdminRun;

// Every command runs through `AdminRun`; the tests read its `status`, `out` and `err` fields.
Run admin(const QStringList& arguments)
{
    return AdminRun::run(arguments);
}

// Maps a report kind, spelled as on the command line, to the window action that builds the same
// report, so one data row drives both paths.
QAction* actionFor(const TTCReportForm& window, const QString& kind)
{
    const QMap<QString, QAction*> actions{{"day", window.dayAction},
                                          {"month", window.monthAction},
                                          {"year", window.yearAction},
                                          {"month-absent", window.monthAbsentAction},
                                          {"year-absent", window.yearAbsentAction}};
    // `QMap::value` returns a null pointer for any kind outside these five.
    return actions.value(kind);
}

// The text of one page, or of every page.
QString pdfText(const QString& pdf, int page = 0)
{
    // `-layout` keeps the cells of a row on one text line, and `-` sends the text to standard
    // output rather than to a file.
    QStringList arguments{QStringLiteral("-layout"), pdf, QStringLiteral("-")};
    // Page 0 means the whole document. For page 2 the arguments become `-f 2 -l 2 -layout file -`,
    // with first and last page equal and the options placed before the file name.
    if (page > 0)
        arguments = QStringList{QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                QString::number(page)} +
                    arguments;
    QProcess process;
    process.start(QStringLiteral("pdftotext"), arguments);
    // A timeout of -1 waits as long as the conversion takes; the output is then read as UTF-8.
    process.waitForFinished(-1);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Rows of a comma-separated file without quoted cells, header first.
QList<QStringList> csvRows(const QString& path)
{
    QString text = QString::fromUtf8(TestFiles::read(path));
    // A byte-order mark at the start would otherwise stick to the first header cell and break the
    // comparison with the window.
    text.remove(QChar(0xFEFF));
    QList<QStringList> rows;
    // Splitting on CRLF with empty parts skipped means the final line terminator adds no empty
    // row.
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        rows << line.split(QLatin1Char(','));
    return rows;
}

// The visible cells of a window grid, header first, as an export writes them.
QList<QStringList> shownRows(const QTableWidget& grid)
{
    // Only `exportedColumns` are read, so columns that the export leaves out are left out here
    // too; the first captured row is the header.
    const TextTable table = TableCapture::capture(grid);
    QList<QStringList> rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        QStringList cells;
        for (int column : table.exportedColumns())
            cells << table.cell(row, column);
        rows << cells;
    }
    return rows;
}

} // namespace

class TestReportCommand : public QObject
{
    Q_OBJECT

public:
    // Qt Test calls `initMain` before it constructs the application object, so the environment is
    // prepared before any widget or database exists.
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void init();
    void cleanup();
    void csvMatchesTheWindow_data();
    void csvMatchesTheWindow();
    void workbookAndPdf();
    void pdfRepeatsTheHeader();
    void wrongArguments_data();
    void wrongArguments();
    void changesListTheTrail();
    void unknownNamesRefused_data();
    void unknownNamesRefused();
    void emptyReportKeepsTitleAndHeader_data();
    void emptyReportKeepsTitleAndHeader();
    void filesReadBack();
    void forgottenClockOutsListed();

private:
    std::unique_ptr<TempFolder> m_folder;
    std::unique_ptr<quorvDatabase> m_db;
    std::unique_ptr<ReportFirm> m_firm;
    // Record ids in the order `init` added them, so `m_records[0]` is employee 1's 9 March record.
    QList<std::int64_t> m_records;
};

// The database stays open in this process, as a running station holds it.
void TestReportCommand::init()
{
    // Each test writes into its own empty folder, so a file found there can only come from that
    // test.
    m_folder = std::make_unique<TempFolder>();
    m_db = std::make_unique<quorvDatabase>();
    QVERIFY(m_db->open(QStringLiteral("Tavrin")));
    // The firm starts with employees 1 to 4; `pdfRepeatsTheHeader` adds more starting from id 5.
    m_firm = std::make_unique<ReportFirm>(*m_db, 4);
    // Adds a 09:00 to 18:00 slot for each week value from 2 to 6 to the firm's position.
    for (int week = 2; week <= 6; ++week)
        m_firm->firm.addSlot(m_firm->position, week, 1, 9, 0, 18, 0);
    // Each record reads "employee|clock-in|clock-out|late minutes|early minutes", where a negative
    // value means the opposite side of the slot: employee 2's 08:50 arrival is -10. Employee 3's
    // record lies in July, outside the March reports. Employee 4's record has clock-out equal to
    // clock-in, which makes it the open record that `forgottenClockOutsListed` looks for.
    m_records = m_firm->addRecords(
        {"1|2026-03-09 09:05:00|2026-03-09 18:00:00|5|0", "2|2026-03-09 08:50:00|2026-03-09 17:30:00|-10|30",
         "2|2026-03-02 09:00:00|2026-03-02 18:20:00|0|-20", "3|2026-07-01 09:00:00|2026-07-01 18:00:00|0|0",
         "4|2026-03-09 09:00:00|2026-03-09 09:00:00|0|0"});
}

void TestReportCommand::cleanup()
{
    // The firm was built on the database, and both live in the folder's test run, so they are
    // released in the reverse of their creation order.
    m_firm.reset();
    m_db.reset();
    m_folder.reset();
}

void TestReportCommand::csvMatchesTheWindow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("branch");
    QTest::addColumn<int>("employee"); // 0: the summary

    // The summary rows cover all five kinds over all branches. The detail rows use employee 2, who
    // has two March records.
    QTest::newRow("day") << "day" << 0 << 0;
    QTest::newRow("month") << "month" << 0 << 0;
    QTest::newRow("year") << "year" << 0 << 0;
    QTest::newRow("month-absent") << "month-absent" << 0 << 0;
    QTest::newRow("year-absent") << "year-absent" << 0 << 0;
    QTest::newRow("month of one branch") << "month" << 2 << 0;
    QTest::newRow("day detail") << "day" << 0 << 2;
    QTest::newRow("month detail") << "month" << 0 << 2;
    QTest::newRow("year detail") << "year" << 0 << 2;
    QTest::newRow("month-absent detail") << "month-absent" << 0 << 2;
    QTest::newRow("year-absent detail") << "year-absent" << 0 << 2;
}

void TestReportCommand::csvMatchesTheWindow()
{
    QFETCH(QString, kind);
    QFETCH(int, branch);
    QFETCH(int, employee);
    TTCReportForm window(*m_db, nullptr);
    // The window and the command both get 9 March 2026, so they report the same period.
    window.datePicker->setDate(QDate(2026, 3, 9));
    window.branchList->setCurrentIndex(branch);
    // Triggering the action builds the grid that the command's file is later compared with.
    actionFor(window, kind)->trigger();
    QStringList arguments{QStringLiteral("report"), kind, QStringLiteral("2026-03-09")};
    const QTableWidget* shown = window.grid;
    if (branch != 0)
        arguments << QStringLiteral("--branch") << window.branchList->currentText();
    if (employee != 0) {
        arguments << QStringLiteral("--employee") << QString::number(employee);
        // With an employee given, the command writes the detail report, so the comparison switches
        // to the detail grid.
        window.showDetail(employee);
        shown = window.gridDetail;
    }
    const QString output = m_folder->file(QStringLiteral("report.csv"));
    // The output file always comes last, after any options.
    const Run run = admin(arguments << output);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    // At least one data row must be shown, so the comparison is not a trivial match of two
    // header-only tables.
    QVERIFY(shown->rowCount() >= 1);
    QCOMPARE(csvRows(output), shownRows(*shown));
}

void TestReportCommand::workbookAndPdf()
{
    const QString workbook = m_folder->file(QStringLiteral("month.xlsx"));
    // The month report for March: the header sits in row 1 and employees 1 and 2 in rows 2 and 3.
    // No fourth row is written.
    QCOMPARE(
        admin({QStringLiteral("report"), QStringLiteral("month"), QStringLiteral("2026-03-01"), workbook})
            .status,
        0);
    const QMap<QString, QString> cells = TestFiles::readSheet(workbook);
    QCOMPARE(cells.value(QStringLiteral("A1")), QStringLiteral("員工"));
    QCOMPARE(cells.value(QStringLiteral("B3")), QStringLiteral("員工2"));
    QCOMPARE(cells.value(QStringLiteral("F3")), QStringLiteral("沒有"));
    QVERIFY(!cells.contains(QStringLiteral("A4")));

    const QString pdf = m_folder->file(QStringLiteral("month.pdf"));
    QCOMPARE(
        admin({QStringLiteral("report"), QStringLiteral("month"), QStringLiteral("2026-03-01"), pdf}).status,
        0);
    // The PDF must hold the month title, a header cell, employee 1's 5-minute lateness and the
    // footer of a single one-page document.
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("3月所有分行出勤報表")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("員工名稱")));
    QVERIFY(text.contains(QStringLiteral("遲到5分鐘")));
    QVERIFY(text.contains(QStringLiteral("總 1 頁")));
    QVERIFY(text.contains(QStringLiteral("第 1 頁")));
}

// 60 more employees fill two pages: the second starts with the header row again.
void TestReportCommand::pdfRepeatsTheHeader()
{
    QStringList records;
    // Ids 5 to 64 add 60 employees, each with one on-time record on 9 March, so the day report
    // holds 64 rows.
    for (int id = 5; id <= 64; ++id) {
        m_firm->employees << m_firm->firm.addEmployee(id, "員工" + std::to_string(id), 0, m_firm->position);
        records << QStringLiteral("%1|2026-03-09 09:00:00|2026-03-09 18:00:00|0|0").arg(id);
    }
    m_firm->addRecords(records);
    const QString pdf = m_folder->file(QStringLiteral("day.pdf"));
    QCOMPARE(
        admin({QStringLiteral("report"), QStringLiteral("day"), QStringLiteral("2026-03-09"), pdf}).status,
        0);
    // Only page 2 is read. It must start with the header row again and end on the last employee,
    // and it must not repeat the report title.
    const QString second = pdfText(pdf, 2);
    QVERIFY2(second.contains(QStringLiteral("員工名稱")), qPrintable(second));
    QVERIFY(second.contains(QStringLiteral("員工64")));
    QVERIFY(second.contains(QStringLiteral("第 2 頁")));
    QVERIFY(!second.contains(QStringLiteral("出勤報表")));
}

void TestReportCommand::wrongArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Each row is malformed in exactly one way: an unknown kind, a date format, an output
    // extension, a non-numeric employee, branch and employee given together, an unparsable
    // `--since`, or a detail request for the open report.
    QTest::newRow("unknown kind") << QStringList{"report", "week", "2026-03-09", "a.csv"};
    QTest::newRow("bad date") << QStringList{"report", "day", "09/03/2026", "a.csv"};
    QTest::newRow("unknown output") << QStringList{"report", "day", "2026-03-09", "a.txt"};
    QTest::newRow("employee no number")
        << QStringList{"report", "day", "2026-03-09", "--employee", "x", "a.csv"};
    QTest::newRow("branch and employee")
        << QStringList{"report", "day", "2026-03-09", "--branch", "分行", "--employee", "2", "a.csv"};
    QTest::newRow("since no date") << QStringList{"changes", "--since", "yesterday"};
    QTest::newRow("forgotten clock-outs have no detail")
        << QStringList{"report", "open", "2026-03-09", "--employee", "2", "a.csv"};
}

void TestReportCommand::wrongArguments()
{
    QFETCH(QStringList, arguments);
    const Run run = admin(arguments);
    // Status 2 separates malformed arguments from names that parse but are not found, which give 1
    // in `unknownNamesRefused`.
    QCOMPARE(run.status, 2);
    QVERIFY(!run.err.isEmpty());
    QVERIFY(!QFile::exists(m_folder->file(QStringLiteral("a.csv"))));
}

void TestReportCommand::changesListTheTrail()
{
    // Corrects employee 1's 09:05 record of 9 March to 09:00 with no lateness, which gives the
    // trail one change to list.
    const WorkCorrection::Outcome outcome = WorkCorrection::save(
        *m_db, m_records[0], {},
        {QStringLiteral("09:00"), QStringLiteral("18:00"), QStringLiteral("0"), QStringLiteral("0")});
    QVERIFY(outcome.saved);
    const Run all = admin({QStringLiteral("changes")});
    QCOMPARE(all.status, 0);
    // The listing shows the employee's id and name, a marker for the absent login, and the record
    // before and after the arrow.
    QVERIFY2(all.out.contains(QStringLiteral("1 員工1")), qPrintable(all.out));
    QVERIFY(all.out.contains(QStringLiteral("(沒有登入)")));
    QVERIFY(all.out.contains(QStringLiteral("2026-03-09 09:05:00 - 2026-03-09 18:00:00 遲到 5 早退 0 → "
                                            "2026-03-09 09:00:00 - 2026-03-09 18:00:00 遲到 0 早退 0")));
    // A date far in the future filters out every change, yet the command still succeeds.
    const Run later =
        admin({QStringLiteral("changes"), QStringLiteral("--since"), QStringLiteral("2999-01-01")});
    QCOMPARE(later.status, 0);
    QVERIFY(!later.out.contains(QStringLiteral("員工1")));
}

void TestReportCommand::unknownNamesRefused_data()
{
    QTest::addColumn<QStringList>("arguments"); // before the output file
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("message");

    // The output extension varies between CSV, PDF and workbook, so every writer must refuse
    // before it creates anything.
    QTest::newRow("employee") << QStringList{"day", "2026-03-09", "--employee", "9999"} << "a.csv"
                              << "沒有員工編號 9999.";
    QTest::newRow("employee, PDF") << QStringList{"month-absent", "2026-03-09", "--employee", "9999"}
                                   << "a.pdf"
                                   << "沒有員工編號 9999.";
    QTest::newRow("branch") << QStringList{"month-absent", "2026-03-09", "--branch", "無此分行"} << "a.xlsx"
                            << "沒有分行 無此分行.";
    QTest::newRow("branch of the forgotten clock-outs")
        << QStringList{"open", "2026-03-09", "--branch", "無此分行"} << "a.csv"
        << "沒有分行 無此分行.";
}

// Refused, not answered with an empty report that reads like one without absences.
void TestReportCommand::unknownNamesRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(QString, message);
    const Run run = admin(QStringList{QStringLiteral("report")} << arguments << m_folder->file(output));
    // Status 1, not 2: the arguments are well formed, but a named employee or branch does not
    // exist.
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // Hidden files are included, so no file whose name starts with "a" may be left behind,
    // finished or partial.
    QCOMPARE(QDir(m_folder->path()).entryList({QStringLiteral("a*")}, QDir::Files | QDir::Hidden),
             QStringList{});
}

void TestReportCommand::emptyReportKeepsTitleAndHeader_data()
{
    QTest::addColumn<QStringList>("arguments"); // before the output file
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("header");

    // 10 March 2026 and the year 2025 hold no records in the fixture, so every report here has no
    // data rows.
    QTest::newRow("summary") << QStringList{"day", "2026-03-10"} << "10/03所有分行出勤報表"
                             << "員工名稱";
    QTest::newRow("employee detail") << QStringList{"day", "2026-03-10", "--employee", "1"}
                                     << "員工 員工1 在 10/03 的出勤報表"
                                     << "上班時間";
    QTest::newRow("employee absence detail") << QStringList{"year-absent", "2025-03-10", "--employee", "1"}
                                             << "員工 員工1 在 2025 年度每月缺席報表"
                                             << "應上班";
}

void TestReportCommand::emptyReportKeepsTitleAndHeader()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, title);
    QFETCH(QString, header);
    const QString pdf = m_folder->file(QStringLiteral("empty.pdf"));
    const Run run = admin(QStringList{QStringLiteral("report")} << arguments << pdf);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(title), qPrintable(text));
    QVERIFY(text.contains(header));

    const QString csv = m_folder->file(QStringLiteral("empty.csv"));
    // The same arguments written as CSV must give exactly one row, the header.
    QCOMPARE(admin(QStringList{QStringLiteral("report")} << arguments << csv).status, 0);
    const QList<QStringList> rows = csvRows(csv);
    QCOMPARE(rows.size(), 1);
    QVERIFY(rows.first().contains(header));
}

// Every CSV line ends with CRLF, the last too; a workbook holds the figures as numbers.
void TestReportCommand::filesReadBack()
{
    const QString csv = m_folder->file(QStringLiteral("month.csv"));
    QCOMPARE(
        admin({QStringLiteral("report"), QStringLiteral("month"), QStringLiteral("2026-03-01"), csv}).status,
        0);
    const QByteArray bytes = TestFiles::read(csv);
    QVERIFY(bytes.endsWith("\r\n"));
    // Every line feed belongs to a CRLF, so no line ends with a bare LF.
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    // Three lines: the header plus employees 1 and 2. Employee 3's July record falls outside
    // March.
    QCOMPARE(bytes.count("\r\n"), qsizetype(3)); // the header and employees 1 and 2

    const QString workbook = m_folder->file(QStringLiteral("month.xlsx"));
    QCOMPARE(
        admin({QStringLiteral("report"), QStringLiteral("month"), QStringLiteral("2026-03-01"), workbook})
            .status,
        0);
    const QMap<QString, TestFiles::SheetCell> cells = TestFiles::readSheetCells(workbook);
    // In the sheet XML, type `n` is a numeric cell and `s` a shared string, so ids and figures
    // stay numbers while names and headers stay text.
    for (const QString& number : {QStringLiteral("A2"), QStringLiteral("G2"), QStringLiteral("A3")})
        QCOMPARE(cells.value(number).type, QStringLiteral("n"));
    QCOMPARE(cells.value(QStringLiteral("A3")).value, QStringLiteral("2"));
    for (const QString& text : {QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("D2")})
        QCOMPARE(cells.value(text).type, QStringLiteral("s"));
}

// Employee 4's record of 9 March was never closed: long beyond the limit by now.
void TestReportCommand::forgottenClockOutsListed()
{
    const QString csv = m_folder->file(QStringLiteral("open.csv"));
    const Run run =
        admin({QStringLiteral("report"), QStringLiteral("open"), QStringLiteral("2026-03-09"), csv});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QList<QStringList> rows = csvRows(csv);
    // Only employee 4 has an unclosed record, so the file holds the header plus one row.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0), (QStringList{"員工", "員工名稱", "分行", "上班時間", "未下班時數"}));
    QCOMPARE(rows.at(1).mid(0, 4), (QStringList{"4", "員工4", "分行", "2026-03-09 09:00"}));
    // The open hours are counted up to the real current time, which is already well past 16 hours
    // after 9 March 09:00.
    QVERIFY(rows.at(1).at(4).toInt() > 16);

    // `help report` must mention the `open` kind.
    const Run help = admin({QStringLiteral("help"), QStringLiteral("report")});
    QCOMPARE(help.status, 0);
    QVERIFY(help.out.contains(QStringLiteral("open")));
}

// `QTEST_MAIN` provides `main`, which calls `initMain` and then runs each private slot, with
// `init` and `cleanup` around it. The `.moc` include is needed because the `Q_OBJECT` class is
// declared in this source file.
QTEST_MAIN(TestReportCommand)
#include "tst_reportcommand.moc"
