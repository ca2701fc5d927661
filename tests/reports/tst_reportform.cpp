/*
 * Drives the report window through `ReportWindow`, a subclass whose file chooser, print preview
 * and work editor are answered by the test instead of by a user. `init` fixes the mock clock at
 * 19:00 on Monday 9 March 2026 and fills twelve employees with records, and `cleanup` releases
 * them in reverse order. The tests check how titles and grids follow the report kind, the branch,
 * the tab and the selection, and how sorting leads into drill-down. They also cover what printing
 * and exporting write or refuse, and how a forgotten clock-out is closed from its row.
 * `DialogRecorder` collects the texts of the message boxes the window shows.
 */
#include "DialogRecorder.h"
#include "MockClock.h"
#include "ReportFirm.h"
#include "TempFolder.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "output/TPrintPreviewForm.h"
#include "reports/ForgottenClockOut.h"
#include "reports/TTCReportForm.h"
#include "reports/TWorkForm.h"
#include "store/WorkTable.h"
#include "store/quorvDatabase.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

namespace {

// The report window with its file choice, preview and editor answered by the test.
class ReportWindow : public TTCReportForm
{
public:
    using TTCReportForm::TTCReportForm;

    // Returned as the user's file choice. The default empty string stands for no choice.
    QString exportFile;
    int previews = 0;
    QStringList printedRows;
    int editorsShown = 0;
    // When set, these texts are typed into the editor and saved; when empty, the editor counts as
    // cancelled.
    std::optional<WorkEditTexts> typed; // saved in the editor; none: cancelled

protected:
    QString chooseExportFile() override { return exportFile; }
    // Replaces showing the preview: it counts calls and keeps the text of `printGrid` as it stood
    // when printing began.
    void showPreview(TPrintPreviewForm& preview) override
    {
        ++previews;
        QVERIFY(preview.pageCount() >= 1);
        printedRows = texts(*printGrid);
    }
    // Counts every editor opening, whether or not anything is typed into it.
    bool runWorkForm(TWorkForm& form) override
    {
        ++editorsShown;
        if (!typed)
            return false;
        form.setTexts(*typed);
        form.saveAction->trigger();
        // Accepted only if saving closed the dialog as accepted, so texts that fail validation
        // report failure to the window.
        return form.result() == QDialog::Accepted;
    }

public:
    // One string per row, with the cells joined by `|`. Every cell must hold an item.
    static QStringList texts(const QTableWidget& table)
    {
        QStringList rows;
        for (int row = 0; row < table.rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < table.columnCount(); ++column)
                cells << table.item(row, column)->text();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
};

// The texts of one column, top to bottom; every cell in it must hold an item.
QStringList column(const QTableWidget& table, int index)
{
    QStringList cells;
    for (int row = 0; row < table.rowCount(); ++row)
        cells << table.item(row, index)->text();
    return cells;
}

} // namespace

class TestReportForm : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void init();
    void cleanup();
    void opensOnTodaysDailyReport();
    void dailyTabsFollowTheSelection();
    void monthlyTabsChangeNothing();
    void sortThenDrillDown();
    void printAndExportFollowTheActiveTab();
    void exportCountsDataRows();
    void exportNeverReplacesUnasked();
    void emptyReportPrintsNothing();
    void onlyRecordDetailsOpenTheEditor();
    void forgottenClockOutClosedFromItsRow();
    void normalSizeWhereNotMaximised();

private:
    std::unique_ptr<TempFolder> m_folder;
    std::unique_ptr<MockClock> m_clock;
    std::unique_ptr<quorvDatabase> m_db;
    std::unique_ptr<ReportFirm> m_firm;
};

// Today is Monday 9 March 2026. Employees 1 to 12 each come in at 09:0n with n minutes late, but
// employee 10, an hour early; employee 2 also came late a week before.
void TestReportForm::init()
{
    m_folder = std::make_unique<TempFolder>();
    // 19:00 on 9 March 2026: after every clock-out of that day, and 34 hours after 8 March 09:00.
    m_clock = std::make_unique<MockClock>(ReportFirm::at(QStringLiteral("2026-03-09 19:00:00")));
    m_db = std::make_unique<quorvDatabase>();
    QVERIFY(m_db->open(QStringLiteral("Tavrin")));
    // Employees 1 to 12. `sortThenDrillDown` shows that branch index 2 holds the even ids.
    m_firm = std::make_unique<ReportFirm>(*m_db, 12);
    QStringList records{"10|2026-03-09 08:00:00|2026-03-09 17:00:00|-60|0"};
    for (int id = 1; id <= 12; ++id) {
        // Employee 10's own 08:00 record is added above, so the loop skips it. For id 3 the record
        // is "3|…09:03:00…|3|0"; id 12 pads to "12", so it gives 09:12 and 12 minutes late.
        if (id != 10)
            records << QStringLiteral("%1|2026-03-09 09:%2:00|2026-03-09 18:00:00|%3|0")
                           .arg(id)
                           .arg(id, 2, 10, QLatin1Char('0'))
                           .arg(id);
    }
    // Employee 2's second record, a week earlier, gives that employee two rows in the month
    // detail.
    records << "2|2026-03-02 09:30:00|2026-03-02 18:00:00|30|0";
    m_firm->addRecords(records);
}

void TestReportForm::cleanup()
{
    m_firm.reset();
    m_db.reset();
    m_clock.reset();
    m_folder.reset();
}

void TestReportForm::opensOnTodaysDailyReport()
{
    ReportWindow window(*m_db, nullptr);
    // No report is built until the window is shown; showing it selects the daily report, kind 1,
    // for today.
    QCOMPARE(window.reportKind, -1);
    QCOMPARE(window.windowTitle(), QStringLiteral("報表"));
    // Three entries: the all-branches choice at index 0 and one entry per branch.
    QCOMPARE(window.branchList->count(), 3);
    QCOMPARE(window.branchList->itemText(0), QStringLiteral("所有"));
    QCOMPARE(window.branchList->itemText(2), QStringLiteral("分行"));
    window.show();
    QCOMPARE(window.reportKind, 1);
    QCOMPARE(window.PageControl1->currentIndex(), 0);
    QCOMPARE(window.title->text(), QStringLiteral("09/03所有分行出勤報表"));
    QCOMPARE(window.grid->rowCount(), 12);
    QCOMPARE(window.grid->rowHeight(0), 24);
    // Row 0 is employee 1, whose 09:01 clock-in appears in column 3.
    QCOMPARE(window.grid->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(window.grid->item(0, 3)->text(), QStringLiteral("09:01"));
}

void TestReportForm::dailyTabsFollowTheSelection()
{
    ReportWindow window(*m_db, nullptr);
    window.show();
    window.grid->selectRow(1);
    // Switching to tab 1 builds the detail of the selected row, employee 2, with only today's
    // 09:02 record.
    window.PageControl1->setCurrentIndex(1);
    QCOMPARE(window.title->text(), QStringLiteral("員工 員工2 在 09/03 的出勤報表"));
    QCOMPARE(window.gridDetail->rowCount(), 1);
    QCOMPARE(window.gridDetail->item(0, 1)->text(), QStringLiteral("09:02"));
    window.PageControl1->setCurrentIndex(0);
    // Returning to the summary tab changes the title away from the one set when the window opened,
    // and keeps all 12 rows.
    QCOMPARE(window.title->text(), QStringLiteral("09/03出勤報表"));
    QCOMPARE(window.grid->rowCount(), 12);
}

void TestReportForm::monthlyTabsChangeNothing()
{
    ReportWindow window(*m_db, nullptr);
    window.show();
    window.monthAction->trigger();
    QCOMPARE(window.reportKind, 2);
    QCOMPARE(window.title->text(), QStringLiteral("3月所有分行出勤報表"));
    const QStringList summary = ReportWindow::texts(*window.grid);
    const QStringList detail = ReportWindow::texts(*window.gridDetail);
    // For monthly reports, switching tabs rebuilds neither grid nor title: both grids and the
    // title must match what they held before.
    window.PageControl1->setCurrentIndex(1);
    window.PageControl1->setCurrentIndex(0);
    QCOMPARE(window.title->text(), QStringLiteral("3月所有分行出勤報表"));
    QCOMPARE(ReportWindow::texts(*window.grid), summary);
    QCOMPARE(ReportWindow::texts(*window.gridDetail), detail);
}

void TestReportForm::sortThenDrillDown()
{
    ReportWindow window(*m_db, nullptr);
    window.show();
    window.branchList->setCurrentIndex(2); // 分行: the even numbers
    window.monthAction->trigger();
    QCOMPARE(column(*window.grid, 0), (QStringList{"2", "4", "6", "8", "10", "12"}));
    QHeaderView* header = window.grid->horizontalHeader();
    // Sorting first by column 5 leaves an order that the clicks on column 0 must replace.
    emit header->sectionClicked(5); // 遲到早退: "沒有" for employee 10 above the minutes
    // The first click on column 0 sorts ascending and each later click reverses the order. The
    // fourth click at the end leaves 12 down to 2, so row 5 holds employee 2.
    emit header->sectionClicked(0);
    QCOMPARE(column(*window.grid, 0), (QStringList{"2", "4", "6", "8", "10", "12"}));
    emit header->sectionClicked(0);
    QCOMPARE(column(*window.grid, 0), (QStringList{"12", "10", "8", "6", "4", "2"}));
    emit header->sectionClicked(0);
    QCOMPARE(column(*window.grid, 0), (QStringList{"2", "4", "6", "8", "10", "12"}));
    emit header->sectionClicked(0);

    // Double-clicking a summary row opens the detail tab for that row's employee.
    window.gridDblClick(window.grid->model()->index(5, 1));
    QCOMPARE(window.PageControl1->currentIndex(), 1);
    QCOMPARE(window.title->text(), QStringLiteral("員工 員工2 在 3 月的出勤報表"));
    // Column 1 of the month detail shows the day of each record: 2 March and 9 March.
    QCOMPARE(column(*window.gridDetail, 1), (QStringList{"2", "9"}));
}

void TestReportForm::printAndExportFollowTheActiveTab()
{
    DialogRecorder dialogs;
    ReportWindow window(*m_db, nullptr);
    window.show();
    window.monthAction->trigger();
    window.showDetail(2);
    QCOMPARE(window.PageControl1->currentIndex(), 1);
    // Printing takes the active tab, here employee 2's month detail with 2 rows; the first row is
    // the 2 March record, 30 minutes late.
    window.printAction->trigger();
    QCOMPARE(window.previews, 1);
    QCOMPARE(window.printedRows.size(), 2);
    QVERIFY(window.printedRows.at(0).endsWith(QStringLiteral("|2|09:30|遲到30分鐘|18:00|遲退0分鐘|30分鐘")));

    window.exportFile = m_folder->file(QStringLiteral("detail.csv"));
    window.exportAction->trigger();
    // The export also takes the active tab, so the first CSV line is the detail header.
    QCOMPARE(QString::fromUtf8(TestFiles::read(window.exportFile)).section(QLatin1Char('\n'), 0, 0).trimmed(),
             QStringLiteral("日,上班時間,上班,下班時間,下班,遲到早退"));

    window.PageControl1->setCurrentIndex(0);
    window.exportFile = m_folder->file(QStringLiteral("summary.csv"));
    window.exportAction->trigger();
    QCOMPARE(QString::fromUtf8(TestFiles::read(window.exportFile)).section(QLatin1Char('\n'), 0, 0).trimmed(),
             QStringLiteral("員工,員工名稱,職位,上班,下班,遲到早退,薪金"));
    window.printAction->trigger();
    QCOMPARE(window.printedRows.size(), 12);
    // Each export reports the number of data rows it wrote: 2 for the detail, then 12 for the
    // summary.
    QCOMPARE(dialogs.texts, (QStringList{"2 個資料已輸出到Excel裡.", "12 個資料已輸出到Excel裡."}));
}

void TestReportForm::exportCountsDataRows()
{
    DialogRecorder dialogs;
    ReportWindow window(*m_db, nullptr);
    window.show();
    window.exportFile = m_folder->file(QStringLiteral("day.xlsx"));
    window.exportAction->trigger();
    const QMap<QString, QString> cells = TestFiles::readSheet(window.exportFile);
    QCOMPARE(cells.value(QStringLiteral("A1")), QStringLiteral("員工"));
    // The header takes row 1, so the 12 data rows end at row 13. Employee 12's 12 late minutes
    // appear in column H.
    QCOMPARE(cells.value(QStringLiteral("A13")), QStringLiteral("12"));
    QCOMPARE(cells.value(QStringLiteral("H13")), QStringLiteral("12分鐘"));
    QVERIFY(!cells.contains(QStringLiteral("A14")));
    QCOMPARE(dialogs.texts, QStringList{"12 個資料已輸出到Excel裡."});
}

void TestReportForm::exportNeverReplacesUnasked()
{
    // With the recorder built with `false`, the one dialog raised for the existing file does not
    // lead to an export: the old content stays and no success message appears.
    DialogRecorder dialogs(false);
    ReportWindow window(*m_db, nullptr);
    window.show();
    window.exportFile = m_folder->file(QStringLiteral("kept.csv"));
    TestFiles::write(window.exportFile, "old");
    window.exportAction->trigger();
    QCOMPARE(TestFiles::read(window.exportFile), QByteArray("old"));
    QCOMPARE(dialogs.texts.size(), 1);
    QVERIFY(!dialogs.texts.first().contains(QStringLiteral("個資料已輸出")));

    // A path inside a folder that does not exist must end in a failure message, not in silence.
    window.exportFile = m_folder->file(QStringLiteral("missing/folder.csv"));
    window.exportAction->trigger();
    QVERIFY(dialogs.texts.last().startsWith(QStringLiteral("輸出失敗")));
}

void TestReportForm::emptyReportPrintsNothing()
{
    DialogRecorder dialogs;
    ReportWindow window(*m_db, nullptr);
    window.show();
    // The year 2020 holds no records, so printing shows a message and never opens the preview.
    window.datePicker->setDate(QDate(2020, 1, 1));
    window.yearAction->trigger();
    QCOMPARE(window.grid->rowCount(), 0);
    window.printAction->trigger();
    QCOMPARE(window.previews, 0);
    QCOMPARE(dialogs.texts, QStringList{"沒有資料."});
}

void TestReportForm::onlyRecordDetailsOpenTheEditor()
{
    ReportWindow window(*m_db, nullptr);
    window.show();
    // Year, monthly-absence and yearly-absence details each show a row for employee 1, but
    // double-clicking them must not open the editor.
    for (QAction* report : {window.yearAction, window.monthAbsentAction, window.yearAbsentAction}) {
        report->trigger();
        window.showDetail(1);
        QCOMPARE(window.gridDetail->rowCount(), 1);
        window.gridDetailDblClick(window.gridDetail->model()->index(0, 1));
        QCOMPARE(window.editorsShown, 0);
    }
    // Only the day detail lists single records that can be edited, so this double-click opens the
    // editor; it is then cancelled because `typed` is empty.
    window.dayAction->trigger();
    window.showDetail(1);
    window.gridDetailDblClick(window.gridDetail->model()->index(0, 1));
    QCOMPARE(window.editorsShown, 1);
}

// Employee 1 clocked in on Sunday 09:00 and never out (34 hours open), employee 2 at 09:30 today
// (9.5 hours). The limit was set to 20 hours before the window opened.
void TestReportForm::forgottenClockOutClosedFromItsRow()
{
    // Clock-out equal to clock-in marks both records as open.
    const QList<std::int64_t> open = m_firm->addRecords(
        {"1|2026-03-08 09:00:00|2026-03-08 09:00:00|0|0", "2|2026-03-09 09:30:00|2026-03-09 09:30:00|30|0"});
    QCOMPARE(ForgottenClockOut::setLimitHours(*m_db, 20), QString());
    ReportWindow window(*m_db, nullptr);
    window.show();
    // The spin box must load the stored 20-hour limit when the window opens.
    QCOMPARE(window.forgottenHours->value(), 20);
    window.forgottenAction->trigger();
    QCOMPARE(window.title->text(), QStringLiteral("09/03所有分行忘記下班報表"));
    // The first column is the record id. Employee 1 has been open from 8 March 09:00 to 9 March
    // 19:00, which is 34 hours. Employee 2's 9.5 hours stay under the 20-hour limit.
    QCOMPARE(ReportWindow::texts(*window.grid),
             QStringList{QStringLiteral("%1|1|員工1|總行|2026-03-08 09:00|34").arg(open[0])});

    // A shorter limit is kept and lists employee 2 as well.
    window.forgottenHours->setValue(9);
    QCOMPARE(ForgottenClockOut::limitHours(*m_db), 9);
    QCOMPARE(column(*window.grid, 2), (QStringList{"員工1", "員工2"}));

    window.typed = WorkEditTexts{QStringLiteral("09:00"), QStringLiteral("18:00"), QStringLiteral("0"),
                                 QStringLiteral("0")};
    // Double-clicking employee 1's row opens the editor with the typed 09:00 to 18:00 times. The
    // clock-out lands on the clock-in's date, 8 March, and the closed record drops out of the
    // list.
    window.gridDblClick(window.grid->model()->index(0, 2));
    QCOMPARE(window.editorsShown, 1);
    const std::optional<Work> closed = WorkTable::find(*m_db, open[0]);
    QVERIFY(closed && closed->leave == ReportFirm::at(QStringLiteral("2026-03-08 18:00:00")));
    QCOMPARE(column(*window.grid, 2), QStringList{"員工2"});
}

// Where the desktop does not maximise it, the window opens at a size its grid can be read in.
void TestReportForm::normalSizeWhereNotMaximised()
{
    ReportWindow window(*m_db, nullptr);
    // The window is constructed maximised, so the state must be cleared before it is shown for its
    // normal size to be tested.
    QVERIFY(window.windowState() & Qt::WindowMaximized);
    window.setWindowState(Qt::WindowNoState);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY2(window.height() >= 480 && window.width() >= 640,
             qPrintable(QStringLiteral("%1 x %2").arg(window.width()).arg(window.height())));
}

// Generates `main`, which calls `initMain` before running the slots; the `.moc` include covers the
// `Q_OBJECT` class declared in this file.
QTEST_MAIN(TestReportForm)
#include "tst_reportform.moc"
