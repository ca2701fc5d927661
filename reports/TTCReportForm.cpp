/*
 * Builds the report dialog and routes its actions. Every report action goes through runSummary,
 * which asks AttendanceReport for a text table and fills the summary grid. reportKind holds the
 * last report that ran, and it decides what tab changes and double-clicks do: show an employee's
 * detail, edit a detail record, or edit a forgotten record through correct. Print and export both
 * take the grid of the current tab, and print stages a copy in the hidden printGrid. Each grid
 * keeps its own Sorting state, which is reset whenever the grid is refilled.
 */
#include "TTCReportForm.h"

#include "reports/AttendanceReport.h"
#include "reports/ForgottenClockOut.h"
#include "reports/TWorkForm.h"
#include "reports/WorkCorrection.h"

#include "gui/FormAction.h"
#include "gui/MaximizedWindow.h"
#include "gui/SaveFileChoice.h"
#include "gui/StoreGuard.h"
#include "gui/TYesNoForm.h"
#include "gui/WaitCursor.h"
#include "output/TPrintPreviewForm.h"
#include "output/TableCapture.h"
#include "output/TableExport.h"
#include "store/BranchTable.h"
#include "store/Clock.h"
#include "store/UnitOfWork.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int rowHeight = 24;
const QString exportFilters = QStringLiteral("Excel File (*.xlsx);;Comma 分隔檔案 (*.csv)");

// Sorts numbers as numbers and everything else as text.
class ReportItem : public QTableWidgetItem
{
public:
    explicit ReportItem(const QString& text) : QTableWidgetItem(text) {}

    // When both texts parse as numbers they compare numerically, so 9 sorts before 10. Otherwise
    // plain text comparison is used.
    bool operator<(const QTableWidgetItem& other) const override
    {
        bool mine = false;
        bool theirs = false;
        const double left = text().toDouble(&mine);
        const double right = other.text().toDouble(&theirs);
        if (mine && theirs)
            return left < right;
        return text() < other.text();
    }
};

} // namespace

// All widgets and actions are parented to the dialog. ActionList1 fixes the order of the buttons
// in buildTopPanel.
TTCReportForm::TTCReportForm(quorvDatabase& db, QWidget* owner, std::optional<std::int64_t> editor)
    : QDialog(owner), datePicker(new QDateEdit(this)), branchList(new QComboBox(this)),
      forgottenHours(new QSpinBox(this)), title(new QLabel(this)), PageControl1(new QTabWidget(this)),
      grid(makeGrid("grid")), gridDetail(makeGrid("gridDetail")), printGrid(new QTableWidget(this)),
      dayAction(FormAction::make(this, "dayAction", QStringLiteral("每日出勤"),
                                 QStringLiteral("員工每天出勤報表"), Qt::Key_F2)),
      monthAction(FormAction::make(this, "monthAction", QStringLiteral("每月出勤"),
                                   QStringLiteral("員工每月出勤報表"), Qt::Key_F3)),
      yearAction(FormAction::make(this, "yearAction", QStringLiteral("每年出勤"),
                                  QStringLiteral("員工每年出勤報表"), Qt::Key_F4)),
      monthAbsentAction(FormAction::make(this, "monthAbsentAction", QStringLiteral("每月缺席"),
                                         QStringLiteral("員工每月缺席報表"), Qt::Key_F5)),
      yearAbsentAction(FormAction::make(this, "yearAbsentAction", QStringLiteral("每年缺席"),
                                        QStringLiteral("員工每年缺席報表"), Qt::Key_F6)),
      forgottenAction(FormAction::make(this, "forgottenAction", QStringLiteral("忘記下班"),
                                       QStringLiteral("超過時限仍未下班的上班記錄"), Qt::Key_F7)),
      printAction(FormAction::make(this, "printAction", QStringLiteral("列印"), QStringLiteral("列印報表"),
                                   Qt::Key_F11)),
      exportAction(FormAction::make(this, "exportAction", QStringLiteral("輸出"), QStringLiteral("輸出報表"),
                                    Qt::Key_F10)),
      closeAction(FormAction::make(this, "closeAction", QStringLiteral("關閉"), QStringLiteral("關閉此視窗"),
                                   Qt::Key_F12)),
      ActionList1{dayAction,       monthAction, yearAction,   monthAbsentAction, yearAbsentAction,
                  forgottenAction, printAction, exportAction, closeAction},
      m_db(db), m_editor(editor)
{
    setObjectName(QStringLiteral("TTCReportForm"));
    setWindowTitle(QStringLiteral("報表"));
    datePicker->setObjectName(QStringLiteral("datePicker"));
    datePicker->setCalendarPopup(true);
    datePicker->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    // The picker starts at today's local date, taken from Clock::currentStamp.
    datePicker->setDate(QDateTime::fromSecsSinceEpoch(Clock::currentStamp()).date());
    branchList->setObjectName(QStringLiteral("branchList"));
    forgottenHours->setObjectName(QStringLiteral("forgottenHours"));
    forgottenHours->setRange(ForgottenClockOut::shortestLimit, ForgottenClockOut::longestLimit);
    forgottenHours->setSuffix(QStringLiteral(" 小時"));
    // Saved when typing ends, not at every digit.
    forgottenHours->setKeyboardTracking(false);
    // The saved limit is loaded before valueChanged is connected below, so setting it here does
    // not write it back.
    forgottenHours->setValue(ForgottenClockOut::limitHours(m_db));
    title->setObjectName(QStringLiteral("title"));
    QFont heading = title->font();
    heading.setPointSize(16);
    heading.setBold(true);
    title->setFont(heading);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(grid, QStringLiteral("概括"));
    PageControl1->addTab(gridDetail, QStringLiteral("詳細"));
    // A light background tells the detail tab apart from the summary.
    gridDetail->setStyleSheet(QStringLiteral("QTableWidget { background-color: #ffffe0; }"));
    printGrid->setObjectName(QStringLiteral("printGrid"));
    // A minimum section size of 0 lets narrow captured columns, such as the 1-wide id column, keep
    // their width.
    printGrid->horizontalHeader()->setMinimumSectionSize(0);
    printGrid->verticalHeader()->hide();
    // printGrid only stages the table for the print preview and is never shown.
    printGrid->hide();

    StoreGuard::connect(dayAction, &QAction::triggered, this, &TTCReportForm::dayActionExecute);
    StoreGuard::connect(monthAction, &QAction::triggered, this, &TTCReportForm::monthActionExecute);
    StoreGuard::connect(yearAction, &QAction::triggered, this, &TTCReportForm::yearActionExecute);
    StoreGuard::connect(monthAbsentAction, &QAction::triggered, this,
                        &TTCReportForm::monthAbsentActionExecute);
    StoreGuard::connect(yearAbsentAction, &QAction::triggered, this, &TTCReportForm::yearAbsentActionExecute);
    StoreGuard::connect(forgottenAction, &QAction::triggered, this, &TTCReportForm::forgottenActionExecute);
    // This is a plain connect. With keyboard tracking off, it fires once per finished edit or
    // arrow step.
    connect(forgottenHours, &QSpinBox::valueChanged, this, &TTCReportForm::forgottenHoursChange);
    StoreGuard::connect(printAction, &QAction::triggered, this, &TTCReportForm::printActionExecute);
    StoreGuard::connect(exportAction, &QAction::triggered, this, &TTCReportForm::exportActionExecute);
    StoreGuard::connect(closeAction, &QAction::triggered, this, &TTCReportForm::closeActionExecute);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TTCReportForm::PageControl1Change);
    connect(grid, &QTableWidget::doubleClicked, this, &TTCReportForm::gridDblClick);
    connect(gridDetail, &QTableWidget::doubleClicked, this, &TTCReportForm::gridDetailDblClick);
    // Header clicks sort through sortColumn, which remembers each grid's column and direction.
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { sortColumn(grid, m_gridSorting, column); });
    connect(gridDetail->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { sortColumn(gridDetail, m_detailSorting, column); });

    auto* headingPanel = new QHBoxLayout;
    headingPanel->addWidget(title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildTopPanel());
    layout->addLayout(headingPanel);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(printGrid);
    // The branch list is filled after the layout is built. Index 0 is the all-branches entry.
    fillBranches();
    MaximizedWindow::prepare(*this);
}

TTCReportForm::~TTCReportForm() = default;

const QColor& TTCReportForm::correctedColour()
{
    // A function-local static, built on first use and shared by every window.
    static const QColor colour(255, 214, 170);
    return colour;
}

QWidget* TTCReportForm::buildTopPanel()
{
    auto* panel = new QWidget(this);
    auto* row = new QHBoxLayout(panel);
    row->addWidget(new QLabel(QStringLiteral("日期:"), panel));
    row->addWidget(datePicker);
    row->addWidget(new QLabel(QStringLiteral("分行:"), panel));
    row->addWidget(branchList);
    row->addWidget(new QLabel(QStringLiteral("忘記下班時限:"), panel));
    row->addWidget(forgottenHours);
    // One button per action, in ActionList1 order.
    for (QAction* action : ActionList1)
        row->addWidget(FormAction::button(action, panel));
    row->addStretch();
    return panel;
}

QTableWidget* TTCReportForm::makeGrid(const char* name)
{
    auto* table = new QTableWidget(this);
    table->setObjectName(QLatin1String(name));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->verticalHeader()->hide();
    // Rows have a fixed height and the row numbers are hidden.
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    table->horizontalHeader()->setMinimumSectionSize(0);
    table->horizontalHeader()->setSectionsClickable(true);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    return table;
}

void TTCReportForm::fillBranches()
{
    branchList->clear();
    // Entry 0 is the all-branches text, and branchName maps it back to an empty name.
    branchList->addItem(AttendanceReport::branchText({}));
    UnitOfWork unit(m_db, UnitOfWork::Read);
    for (const Branch& branch : BranchTable::all(m_db))
        branchList->addItem(QString::fromStdString(branch.name));
    unit.commit();
    // Index 0 is selected, so every report starts unfiltered by branch.
    branchList->setCurrentIndex(0);
}

QString TTCReportForm::branchName() const
{
    // Index 0 (all branches) and -1 (empty list) both give an empty name, which
    // ForgottenClockOut::list takes as every branch.
    return branchList->currentIndex() <= 0 ? QString() : branchList->currentText();
}

void TTCReportForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show runs the day report; later shows keep whatever report is on screen.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TTCReportForm::FormShow()
{
    dayActionExecute();
}

void TTCReportForm::dayActionExecute()
{
    runSummary(ReportKind::Day);
}

void TTCReportForm::monthActionExecute()
{
    runSummary(ReportKind::Month);
}

void TTCReportForm::yearActionExecute()
{
    runSummary(ReportKind::Year);
}

void TTCReportForm::monthAbsentActionExecute()
{
    runSummary(ReportKind::MonthAbsent);
}

void TTCReportForm::yearAbsentActionExecute()
{
    runSummary(ReportKind::YearAbsent);
}

void TTCReportForm::forgottenActionExecute()
{
    runSummary(ReportKind::Forgotten);
}

void TTCReportForm::forgottenHoursChange(int hours)
{
    // Saves first. A refused value is reported and leaves the current list as it is.
    const QString error = ForgottenClockOut::setLimitHours(m_db, hours);
    if (!error.isEmpty()) {
        TYesNoForm::showMessage(error, this);
        return;
    }
    // Only the forgotten clock-out list depends on the limit, so it is the only report run again.
    if (ReportKind(reportKind) == ReportKind::Forgotten)
        runSummary(ReportKind::Forgotten);
}

void TTCReportForm::runSummary(ReportKind kind)
{
    branchList->setFocus();
    const AttendanceReport::Result result =
        AttendanceReport::summary(m_db, kind, datePicker->date(), branchName());
    // On failure the grid, the title and reportKind keep the previous report.
    if (!result.ran) {
        TYesNoForm::showMessage(result.error, this);
        return;
    }
    fill(grid, result.table, m_gridSorting);
    title->setText(result.title);
    // reportKind changes only after a successful run. showTab switches tabs without signals, so
    // PageControl1Change does not build a detail here.
    reportKind = int(kind);
    showTab(0);
}

void TTCReportForm::showDetail(int row)
{
    const auto kind = ReportKind(reportKind);
    // A detail needs a summary row between 1 and rowCount and a report that has details. Otherwise
    // the detail grid is emptied down to the header from detailHeader.
    const bool chosen =
        row >= 1 && row <= grid->rowCount() && kind != ReportKind::None && kind != ReportKind::Forgotten;
    const AttendanceReport::Result result =
        chosen
            ? AttendanceReport::detail(m_db, kind, datePicker->date(), grid->item(row - 1, 0)->text().toInt())
            : AttendanceReport::Result{true, {}, AttendanceReport::detailHeader(kind), {}, {}};
    fill(gridDetail, result.table, m_detailSorting);
    // correctedRows counts the header as 0, as row does, so each entry is shifted down by one.
    for (int corrected : result.correctedRows)
        markCorrected(corrected - 1);
    // When no row was chosen, the title and the current tab are left alone.
    if (!chosen)
        return;
    if (!result.title.isEmpty())
        title->setText(result.title);
    showTab(1);
}

void TTCReportForm::gridDblClick(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // In the forgotten list a double-click opens the record editor directly. Anywhere else it
    // opens that employee's detail. index.row() + 1 converts to the header-as-0 numbering.
    if (ReportKind(reportKind) == ReportKind::Forgotten)
        closeForgottenRow(index.row() + 1);
    else
        showDetail(index.row() + 1);
}

void TTCReportForm::gridDetailDblClick(const QModelIndex& index)
{
    if (index.isValid())
        editDetailRow(index.row() + 1);
}

void TTCReportForm::PageControl1Change(int index)
{
    // Only the day report reacts to tab changes. The detail tab follows the selection, and going
    // back to the summary restores the day heading that showDetail may have replaced.
    if (ReportKind(reportKind) != ReportKind::Day)
        return;
    if (index == 1) {
        const QList<QTableWidgetSelectionRange> ranges = grid->selectedRanges();
        int top = grid->rowCount();
        // top starts at rowCount and falls to the smallest top row of any selection range. With no
        // selection, showDetail(0) only empties the detail.
        for (const QTableWidgetSelectionRange& range : ranges)
            top = std::min(top, range.topRow());
        showDetail(ranges.isEmpty() ? 0 : top + 1);
    } else {
        title->setText(AttendanceReport::dayHeading(datePicker->date()));
    }
}

bool TTCReportForm::editDetailRow(int row)
{
    const auto kind = ReportKind(reportKind);
    // Only the day and month details hold single records that can be corrected.
    if (kind != ReportKind::Day && kind != ReportKind::Month)
        return false;
    const std::optional<std::int64_t> oid = recordIdOf(*gridDetail, row);
    const std::optional<Work> saved = oid ? correct(*oid) : std::nullopt;
    if (!saved)
        return false;
    // The edited row is rewritten in place from the saved record and shaded, rather than
    // rebuilding the whole detail.
    setRow(gridDetail, row - 1, AttendanceReport::recordRow(kind, *saved));
    markCorrected(row - 1);
    return true;
}

bool TTCReportForm::closeForgottenRow(int row)
{
    if (ReportKind(reportKind) != ReportKind::Forgotten)
        return false;
    const std::optional<std::int64_t> oid = recordIdOf(*grid, row);
    if (!oid || !correct(*oid))
        return false;
    // A record closed is no longer forgotten: the list is made again rather than patched.
    runSummary(ReportKind::Forgotten);
    return true;
}

std::optional<std::int64_t> TTCReportForm::recordIdOf(const QTableWidget& table, int row)
{
    if (row < 1 || row > table.rowCount())
        return std::nullopt;
    const QTableWidgetItem* id = table.item(row - 1, 0);
    bool isId = false;
    // A missing item or a non-numeric cell gives no id, so nothing is opened.
    const std::int64_t oid = id ? id->text().toLongLong(&isId) : 0;
    return isId ? std::optional<std::int64_t>(oid) : std::nullopt;
}

// The record as saved, or nothing when it is gone, the edit was cancelled or refused.
std::optional<Work> TTCReportForm::correct(std::int64_t oid)
{
    // The record is read fresh, so one deleted since the list was made is reported instead of
    // edited.
    const std::optional<Work> work = WorkCorrection::read(m_db, oid);
    if (!work) {
        TYesNoForm::showMessage(QStringLiteral("上班記錄已不存在."), this);
        return std::nullopt;
    }
    const WorkCorrection::Texts shown = WorkCorrection::textsOf(*work);
    TWorkForm form(this);
    form.setTexts(shown);
    form.setHeading(WorkCorrection::heading(m_db, *work));
    std::optional<Work> saved;
    // The saver runs while the editor is open and may run several times. saved is captured by
    // reference and set on each successful save. The returned refusal carries the outcome's error
    // and field.
    form.setSaver([&](const WorkCorrection::Texts& typed) {
        const WorkCorrection::Outcome outcome = WorkCorrection::save(m_db, oid, shown, typed, m_editor);
        if (outcome.saved)
            saved = outcome.work;
        return TWorkForm::Refusal{outcome.error, outcome.field};
    });
    // Only an accepted editor returns saved, and saved stays empty if no save succeeded.
    if (!runWorkForm(form))
        return std::nullopt;
    return saved;
}

void TTCReportForm::printActionExecute()
{
    TPrintPreviewForm preview(this);
    preview.clearPages();
    QFont heading = font();
    heading.setBold(true);
    heading.setUnderline(true);
    heading.setPointSize(18);
    preview.canvas().setFont(heading);
    // The title is drawn at 50,80 in the heading font. The body font is set afterwards so the grid
    // uses it.
    preview.canvas().textOut(50, 80, title->text());
    QFont plain = font();
    plain.setPointSize(12);
    preview.canvas().setFont(plain);
    copyToPrintGrid(*activeGrid());
    // An empty grid shows a message and no preview; the title already drawn is discarded along
    // with the preview.
    if (printGrid->rowCount() == 0) {
        TYesNoForm::showMessage(QStringLiteral("沒有資料."), this);
        return;
    }
    preview.placeGrid(55, 120, printGrid, -1);
    showPreview(preview);
}

void TTCReportForm::exportActionExecute()
{
    const QString fileName = chooseExportFile();
    // Stops before anything is captured when the file choice is cancelled or mayReplace returns
    // false.
    if (fileName.isEmpty() || !SaveFileChoice::mayReplace(fileName, this))
        return;
    // The grid is captured first. Only the write runs under WaitCursor, whose scope ends before
    // any message box opens.
    const TextTable table = TableCapture::capture(*activeGrid());
    QString error;
    bool written = false;
    {
        WaitCursor wait;
        written = TableExport::write(table, fileName, error);
    }
    if (!written) {
        TYesNoForm::showMessage(QStringLiteral("輸出失敗: %1").arg(error), this);
        return;
    }
    // The message counts data rows only, without the header row.
    TYesNoForm::showMessage(QString::number(table.dataRowCount()) + QStringLiteral(" 個資料已輸出到Excel裡."),
                            this);
}

void TTCReportForm::closeActionExecute()
{
    close();
}

QString TTCReportForm::chooseExportFile()
{
    return SaveFileChoice::ask(this, exportFilters);
}

void TTCReportForm::showPreview(TPrintPreviewForm& preview)
{
    preview.exec();
}

bool TTCReportForm::runWorkForm(TWorkForm& form)
{
    return form.exec() == QDialog::Accepted;
}

void TTCReportForm::fill(QTableWidget* target, const TextTable& table, Sorting& sorting)
{
    // The sort state is reset because the new rows arrive in the table's own order.
    sorting = Sorting{};
    target->clear();
    target->setColumnCount(table.columnCount());
    // Row 0 of the text table is the header, so data row r of the text table lands in grid row r -
    // 1. The count is clamped at 0.
    target->setRowCount(std::max(0, table.dataRowCount()));
    if (table.rowCount() > 0)
        target->setHorizontalHeaderLabels(table.rows.first());
    for (int column = 0; column < table.columnCount(); ++column)
        target->setColumnWidth(column, table.columnWidths.at(column));
    for (int row = 1; row < table.rowCount(); ++row)
        setRow(target, row - 1, table.rows.at(row));
    if (target->rowCount() > 0)
        target->selectRow(0);
}

void TTCReportForm::setRow(QTableWidget* target, int dataRow, const QStringList& texts)
{
    // Texts beyond the column count are ignored. Each cell becomes a ReportItem so that numeric
    // columns sort numerically.
    for (int column = 0; column < texts.size() && column < target->columnCount(); ++column)
        target->setItem(dataRow, column, new ReportItem(texts.at(column)));
}

void TTCReportForm::markCorrected(int dataRow)
{
    for (int column = 0; column < gridDetail->columnCount(); ++column) {
        // Cells that setRow left without an item are not shaded.
        if (QTableWidgetItem* item = gridDetail->item(dataRow, column))
            item->setBackground(correctedColour());
    }
}

// Ascending at the first click on a column, reversed at each further click on it.
void TTCReportForm::sortColumn(QTableWidget* target, Sorting& sorting, int column)
{
    // With fewer than two rows the click changes nothing, not even the remembered direction.
    if (target->rowCount() < 2)
        return;
    // For example, clicking column 2 twice gives ascending and then descending, and a click on
    // column 3 starts ascending again.
    sorting.ascending = sorting.column == column ? !sorting.ascending : true;
    sorting.column = column;
    target->sortItems(column, sorting.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TTCReportForm::showTab(int index)
{
    // Signals are blocked so that switching tabs from code does not run PageControl1Change.
    const QSignalBlocker quiet(PageControl1);
    PageControl1->setCurrentIndex(index);
}

QTableWidget* TTCReportForm::activeGrid() const
{
    // Tab 1 is the detail. Any other index, including -1, gives the summary grid.
    return PageControl1->currentIndex() == 1 ? gridDetail : grid;
}

void TTCReportForm::copyToPrintGrid(const QTableWidget& source)
{
    // The print copy is rebuilt from a capture of the source each time, with the source's font.
    // The capture's first row supplies the header labels.
    const TextTable table = TableCapture::capture(source);
    printGrid->clear();
    printGrid->setColumnCount(table.columnCount());
    printGrid->setRowCount(table.dataRowCount());
    printGrid->setHorizontalHeaderLabels(table.rows.first());
    printGrid->setFont(source.font());
    for (int column = 0; column < table.columnCount(); ++column)
        printGrid->setColumnWidth(column, table.columnWidths.at(column));
    for (int row = 1; row < table.rowCount(); ++row) {
        for (int column = 0; column < table.columnCount(); ++column)
            printGrid->setItem(row - 1, column, new QTableWidgetItem(table.cell(row, column)));
    }
}
