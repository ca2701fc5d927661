/*
 * A dialog that lists, for a chosen day, how many attendance records each employee has from
 * HistoryRemoval::counts, and removes those records for the employees picked in the grid. Changing
 * the date reloads the grid. The remove action refuses a day after today, asks for confirmation
 * with the summed counts, passes the selected employee ids to HistoryRemoval::remove, and then
 * reloads. Each command is a QAction that holds its shortcut and is shown through a tool button.
 * The dialog keeps the database by reference, so the database must outlive it.
 */
#include "THistoryForm.h"

#include "HistoryRemoval.h"
#include "gui/StoreGuard.h"
#include "gui/TYesNoForm.h"
#include "store/DateTime.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The heading text and pixel width of one grid column, listed in the order refreshHistory fills
// the columns: employee id, name, record count.
struct GridColumn
{
    const char* heading;
    int width;
};

// The constructor indexes this array up to the grid's column count, so it needs at least as many
// entries as the 3 columns the grid is created with.
const GridColumn gridColumns[] = {{"員工", 50}, {"員工名稱", 100}, {"上班記錄數量", 100}};

// Takes the date from DateTime::current, so the default day and the future-date check both use the
// DateTime clock.
QDate today()
{
    const DateTime::Parts now = DateTime::current().parts();
    return QDate(now.year, now.month, now.day);
}

// The button takes its text, icon and tooltip from the action, so each command is changed in one
// place only.
QToolButton* actionButton(QAction* action, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}

} // namespace

THistoryForm::THistoryForm(quorvDatabase& db, QWidget* owner)
    : QDialog(owner), historyDate(new QDateEdit(this)), grid(new QTableWidget(0, 3, this)),
      selectAllAction(makeAction("selectAllAction", QStringLiteral("全選"), QStringLiteral("選擇所有記錄"),
                                 QKeySequence(Qt::CTRL | Qt::Key_A))),
      removeAction(makeAction("removeAction", QStringLiteral("清除"), QStringLiteral("清除已選記錄"),
                              QKeySequence(Qt::Key_Delete))),
      closeAction(makeAction("closeAction", {}, {}, QKeySequence(Qt::CTRL | Qt::Key_Q))), m_db(db)
{
    setObjectName(QStringLiteral("THistoryForm"));
    setWindowTitle(QStringLiteral("清除上班記錄"));
    // closeAction has no caption, so its button shows only this icon.
    closeAction->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    StoreGuard::connect(selectAllAction, &QAction::triggered, this, &THistoryForm::selectAllActionExecute);
    StoreGuard::connect(removeAction, &QAction::triggered, this, &THistoryForm::removeActionExecute);
    StoreGuard::connect(closeAction, &QAction::triggered, this, &THistoryForm::closeActionExecute);

    historyDate->setObjectName(QStringLiteral("historyDate"));
    historyDate->setCalendarPopup(true);
    // Four-digit years: a two-digit one could be edited into the wrong century.
    historyDate->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    // The date is set before the dateChanged connection is made, so this line does not trigger a
    // reload. The constructor reloads explicitly at its end.
    historyDate->setDate(HistoryRemoval::defaultDay(today()));

    grid->setObjectName(QStringLiteral("grid"));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Only one unbroken block of rows can be selected, and Shift extends it.
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    for (int column = 0; column < grid->columnCount(); ++column) {
        grid->setHorizontalHeaderItem(column,
                                      new QTableWidgetItem(QString::fromUtf8(gridColumns[column].heading)));
        grid->setColumnWidth(column, gridColumns[column].width);
    }

    auto* layout = new QVBoxLayout(this);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("由上班"), this));
    dateRow->addWidget(historyDate);
    dateRow->addWidget(new QLabel(QStringLiteral("日期前"), this));
    dateRow->addStretch();
    layout->addLayout(dateRow);
    layout->addWidget(grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(actionButton(selectAllAction, this));
    buttons->addWidget(actionButton(removeAction, this));
    buttons->addStretch();
    buttons->addWidget(actionButton(closeAction, this));
    layout->addLayout(buttons);
    resize(320, 420);

    connect(historyDate, &QDateEdit::dateChanged, this, &THistoryForm::historyDateChange);
    // Fills the grid once for the starting date, because the dateChanged signal was not yet
    // connected when that date was set.
    refreshHistory();
}

// The action is added to the dialog as well as to its button, so its WindowShortcut works while
// any child of the dialog has focus.
QAction* THistoryForm::makeAction(const char* name, const QString& caption, const QString& hint,
                                  const QKeySequence& key)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    return action;
}

void THistoryForm::refreshHistory()
{
    const std::vector<WorkTable::EmployeeCount> counts = HistoryRemoval::counts(m_db, historyDate->date());
    // Clearing first keeps rows from the previous date from staying selected once the rows are
    // refilled.
    grid->clearSelection();
    grid->setRowCount(int(counts.size()));
    for (int row = 0; row < int(counts.size()); ++row) {
        const WorkTable::EmployeeCount& count = counts[std::size_t(row)];
        // Both selectedEmployees and removeActionExecute read cells back as text: column 0 is
        // parsed as an id and column 2 as a count, so these cells must stay plain numbers.
        grid->setItem(row, 0, new QTableWidgetItem(QString::number(count.employeeId)));
        grid->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(count.employeeName)));
        grid->setItem(row, 2, new QTableWidgetItem(QString::number(count.count)));
    }
}

void THistoryForm::historyDateChange()
{
    refreshHistory();
}

void THistoryForm::selectAllActionExecute()
{
    grid->selectAll();
}

// Rows are sorted, so the ids come out in grid order rather than in the order the rows were
// selected.
QList<std::int32_t> THistoryForm::selectedEmployees() const
{
    QList<int> rows;
    for (const QModelIndex& index : grid->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    QList<std::int32_t> ids;
    for (const int row : rows)
        ids << grid->item(row, 0)->text().toInt();
    return ids;
}

void THistoryForm::removeActionExecute()
{
    // A day after today is refused before anything is asked or removed.
    if (historyDate->date() > today()) {
        TYesNoForm::showMessage(QStringLiteral("不可以清除今天以後的上班記錄."), this);
        return;
    }
    const QModelIndexList rows = grid->selectionModel()->selectedRows();
    qint64 records = 0;
    // For example, two selected rows with counts 3 and 5 give records = 8, and the question names
    // 2 employees and 8 records.
    for (const QModelIndex& index : rows)
        records += grid->item(index.row(), 2)->text().toLongLong();
    const QString question = QStringLiteral("將刪除 %1 個員工的 %2 個上班記錄.\n刪除這些上班記錄嗎?")
                                 .arg(rows.size())
                                 .arg(records);
    if (!TYesNoForm::askYesNo(question, this))
        return;
    // The ids are read from the selection again here, after the confirmation has closed.
    HistoryRemoval::remove(m_db, historyDate->date(), selectedEmployees());
    refreshHistory();
}

void THistoryForm::closeActionExecute()
{
    close();
}
