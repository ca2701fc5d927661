/*
 * Base for search dialogs: subclasses supply the filter, the query and the empty-result text, and
 * this code pages through matches ten at a time and returns a pick. loadPage reads one page inside
 * a read unit of work and remembers the filter, rows and page it showed. A move to the same or a
 * neighbouring page can then continue from a shown row's key instead of a plain offset. The pager
 * actions change page and reload. A double click or Enter on the list re-reads the current row
 * and, when it is found, closes with OK and leaves its oid in selected.
 */
#include "TSearchForm.h"

#include "gui/FormAction.h"
#include "gui/StoreGuard.h"
#include "gui/TYesNoForm.h"
#include "store/UnitOfWork.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TSearchForm::TSearchForm(quorvDatabase& db, const QList<Column>& columns, const QKeySequence& exitKey,
                         QWidget* owner)
    : QDialog(owner), list(new QTableWidget(0, int(columns.size()), this)), navPanel(new QWidget(this)),
      pageLabel(new QLabel(navPanel)), exitAction(FormAction::make(this, "exitAction", QStringLiteral("關閉"),
                                                                   QStringLiteral("關閉這視窗"), exitKey)),
      firstAction(
          FormAction::make(this, "firstAction", QStringLiteral("|<"), QStringLiteral("首頁"), Qt::Key_F5)),
      prevAction(
          FormAction::make(this, "prevAction", QStringLiteral("<"), QStringLiteral("上頁"), Qt::Key_F6)),
      nextAction(
          FormAction::make(this, "nextAction", QStringLiteral(">"), QStringLiteral("下頁"), Qt::Key_F7)),
      lastAction(
          FormAction::make(this, "lastAction", QStringLiteral(">|"), QStringLiteral("尾頁"), Qt::Key_F8)),
      filterArea(new QVBoxLayout), buttonArea(new QVBoxLayout), m_db(db)
{
    StoreGuard::connect(exitAction, &QAction::triggered, this, &TSearchForm::exitActionExecute);
    StoreGuard::connect(firstAction, &QAction::triggered, this, &TSearchForm::firstActionExecute);
    StoreGuard::connect(prevAction, &QAction::triggered, this, &TSearchForm::prevActionExecute);
    StoreGuard::connect(nextAction, &QAction::triggered, this, &TSearchForm::nextActionExecute);
    StoreGuard::connect(lastAction, &QAction::triggered, this, &TSearchForm::lastActionExecute);
    // The dialog starts on page 1, so first and previous start disabled.
    firstAction->setEnabled(false);
    prevAction->setEnabled(false);

    list->setObjectName(QStringLiteral("list"));
    list->setToolTip(QStringLiteral("按滑鼠右制兩下選擇資料"));
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(true);
    list->verticalHeader()->hide();
    int width = 0;
    for (int column = 0; column < columns.size(); ++column) {
        list->setHorizontalHeaderItem(column,
                                      new QTableWidgetItem(QString::fromUtf8(columns[column].heading)));
        list->setColumnWidth(column, columns[column].width);
        width += columns[column].width;
    }
    // Sum of the column widths plus 24 pixels.
    list->setMinimumWidth(width + 24);
    // Lets eventFilter turn Enter on the list into a pick.
    list->installEventFilter(this);
    connect(list, &QTableWidget::cellDoubleClicked, this, &TSearchForm::listDblClick);

    navPanel->setObjectName(QStringLiteral("navPanel"));
    pageLabel->setObjectName(QStringLiteral("pageLabel"));
    auto* pager = new QHBoxLayout(navPanel);
    for (QAction* action : {firstAction, prevAction, nextAction, lastAction}) {
        pager->addWidget(FormAction::button(action, navPanel));
    }
    pager->addWidget(pageLabel);
    pager->addStretch();

    auto* side = new QHBoxLayout;
    auto* listColumn = new QVBoxLayout;
    listColumn->addLayout(filterArea);
    listColumn->addWidget(list);
    listColumn->addWidget(navPanel);
    side->addLayout(listColumn);
    buttonArea->addStretch();
    buttonArea->addWidget(FormAction::button(exitAction, this));
    side->addLayout(buttonArea);
    setLayout(side);
}

bool TSearchForm::loadPage()
{
    // Cleared first, so a filter that cannot be read leaves the list empty.
    list->setRowCount(0);
    SearchFilter wanted;
    if (!filter(wanted)) {
        return false;
    }
    UnitOfWork reading(m_db, UnitOfWork::Read);
    const PageRequest request = requestFor(wanted);
    SearchPage found = select(wanted, request);
    // Past the end, or back at the start when records before the page have gone meanwhile.
    const bool reachedStart = request.kind == PageRequest::Before && int(found.rows.size()) < rowsPerPage;
    // Also covers a page past the end: page 4 after the total dropped to 25 gives no rows, so page
    // 1 is read instead. Nothing is retried when the total is 0.
    if (found.total > 0 && (found.rows.empty() || reachedStart)) {
        page = 1;
        found = select(wanted, PageRequest{PageRequest::Position, 0, {}, rowsPerPage});
    }
    // Committed before any message box is shown.
    reading.commit();
    // Kept even when nothing matched; with no rows stored, the next request falls back to an
    // offset.
    m_shownFilter = wanted;
    m_shownRows = found.rows;
    m_shownPage = page;

    if (found.total == 0) {
        pageCount = 0;
        TYesNoForm::showMessage(nothingFoundText(), this);
        if (resetsPagerWhenEmpty()) {
            updatePager();
        }
        return false;
    }
    showRows(found);
    // Rounds up: 23 matches give (23 + 9) / 10 = 3 pages.
    pageCount = (found.total + rowsPerPage - 1) / rowsPerPage;
    updatePager();
    return true;
}

PageRequest TSearchForm::requestFor(const SearchFilter& wanted) const
{
    // The default is a plain offset: page 3 starts at row (3 - 1) * 10 = 20.
    PageRequest request{PageRequest::Position, (page - 1) * rowsPerPage, {}, rowsPerPage};
    // Keys only help when the same filter produced the rows on show; page 1 is always read from
    // offset 0.
    if (page == 1 || wanted != m_shownFilter || m_shownRows.empty()) {
        return request;
    }
    // The same page reloads from its first key, the next page continues after the last key, and
    // the previous page reads back from the first key. Jumps of two or more pages, such as to the
    // last page, keep the offset.
    if (page == m_shownPage) {
        request.kind = PageRequest::From;
        request.key = m_shownRows.front().key;
    } else if (page == m_shownPage + 1) {
        request.kind = PageRequest::After;
        request.key = m_shownRows.back().key;
    } else if (page == m_shownPage - 1) {
        request.kind = PageRequest::Before;
        request.key = m_shownRows.front().key;
    }
    return request;
}

void TSearchForm::showRows(const SearchPage& found)
{
    list->setRowCount(int(found.rows.size()));
    for (int row = 0; row < list->rowCount(); ++row) {
        const std::vector<std::string>& cells = found.rows[std::size_t(row)].cells;
        // Cells beyond the column count are dropped; a short row leaves its last columns empty.
        for (int column = 0; column < list->columnCount() && column < int(cells.size()); ++column) {
            list->setItem(row, column,
                          new QTableWidgetItem(QString::fromStdString(cells[std::size_t(column)])));
        }
    }
    // Selects the first row, so Enter or a double click picks something without a click first.
    list->setCurrentCell(0, 0);
}

void TSearchForm::updatePager()
{
    // Hidden when all matches fit on one page.
    navPanel->setVisible(pageCount > 1);
    pageLabel->setText(QStringLiteral("第 %1 頁 / 共 %2 頁").arg(page).arg(pageCount));
    firstAction->setEnabled(page != 1);
    prevAction->setEnabled(page != 1);
    nextAction->setEnabled(page != pageCount);
    lastAction->setEnabled(page != pageCount);
}

void TSearchForm::exitActionExecute()
{
    reject();
}

void TSearchForm::firstActionExecute()
{
    page = 1;
    loadPage();
}

void TSearchForm::prevActionExecute()
{
    page = std::max(1, page - 1);
    loadPage();
}

void TSearchForm::nextActionExecute()
{
    // Not capped here; a page past the end reads as empty in loadPage and is sent back to page 1.
    ++page;
    loadPage();
}

void TSearchForm::lastActionExecute()
{
    // At least 1, so before anything has been counted the dialog stays on page 1.
    page = std::max(1, pageCount);
    loadPage();
}

void TSearchForm::listDblClick()
{
    SearchFilter wanted;
    if (!filter(wanted)) {
        return;
    }
    UnitOfWork reading(m_db, UnitOfWork::Read);
    // With no current row the first row is taken.
    const int row = std::max(0, list->currentRow());
    // The row's overall position: row 2 on page 3 is offset 2 + 20 = 22, read as a single record.
    PageRequest request{PageRequest::Position, row + (page - 1) * rowsPerPage, {}, 1};
    // When the same filter and page are on show, the row is re-read from its own key, so records
    // added or removed before it do not shift the pick.
    if (wanted == m_shownFilter && m_shownPage == page && row < int(m_shownRows.size())) {
        request.kind = PageRequest::From;
        request.key = m_shownRows[std::size_t(row)].key;
    }
    SearchPage found = select(wanted, request);
    if (found.total == 0) {
        return;
    }
    // The row has fallen off the end of the result, so the first match overall is picked instead.
    if (found.rows.empty()) {
        page = 1;
        found = select(wanted, PageRequest{PageRequest::Position, 0, {}, 1});
    }
    reading.commit();
    selected = found.rows.front().oid;
    accept();
}

void TSearchForm::nameKeyDown()
{
    loadPage();
    list->setFocus();
}

void TSearchForm::watchNameBox(QWidget* name)
{
    m_nameBox = name;
    name->installEventFilter(this);
}

bool TSearchForm::isEnterKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool TSearchForm::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on the list picks the current row and is consumed, so the key goes no further.
    if (watched == list && isEnterKey(event)) {
        listDblClick();
        return true;
    }
    // Enter in the box given to watchNameBox reloads the list; dialogs that never call it keep
    // m_nameBox null.
    if (watched == m_nameBox && m_nameBox && isEnterKey(event)) {
        nameKeyDown();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
