/*
 * Employee search list: an id box and a name box feed the filter that TSearchForm passes to
 * EmployeeTable::search, and a non-empty id takes precedence over the name. Enter in the id box is
 * caught by eventFilter, which cleans the id, moves focus to the name box and loads a page. The
 * report button reads the current list, builds a hidden table from it and hands the table to a
 * print preview under a bold title.
 */
#include "TEmployeeSearchForm.h"

#include "NumberText.h"

#include "gui/ModalDialog.h"
#include "gui/StoreGuard.h"
#include "gui/TYesNoForm.h"
#include "output/TPrintPreviewForm.h"
#include "store/EmployeeTable.h"
#include "store/UnitOfWork.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Heading and width of one printed column; the order matches the cells built for each row below.
struct PrintColumn
{
    const char* heading;
    int width;
};
const PrintColumn printColumns[] = {{"員工編號", 80}, {"員工名稱", 200}, {"職位", 100},
                                    {"身份證", 100},  {"聯絡電話", 100}, {"薪資", 100}};

// The grid the list print hands to the preview: a heading row and one row per employee.
QTableWidget* employeeListGrid(const std::vector<EmployeeListEntry>& entries, QWidget* owner)
{
    // Hidden, because it only carries the rows and column widths to the preview.
    auto* grid = new QTableWidget(int(entries.size()), int(std::size(printColumns)), owner);
    grid->hide();
    grid->verticalHeader()->hide();
    // The column count comes from printColumns, six, so each row below supplies six cells.
    for (int column = 0; column < grid->columnCount(); ++column) {
        grid->setHorizontalHeaderItem(column,
                                      new QTableWidgetItem(QString::fromUtf8(printColumns[column].heading)));
        grid->setColumnWidth(column, printColumns[column].width);
    }
    for (int row = 0; row < grid->rowCount(); ++row) {
        const EmployeeListEntry& e = entries[std::size_t(row)];
        const QStringList cells{QString::number(e.id),
                                QString::fromStdString(e.name),
                                QString::fromStdString(e.positionName),
                                QString::fromStdString(e.hkid),
                                QString::fromStdString(e.phone),
                                QString::number(e.salary)};
        for (int column = 0; column < cells.size(); ++column) {
            grid->setItem(row, column, new QTableWidgetItem(cells[column]));
        }
    }
    return grid;
}

} // namespace

TEmployeeSearchForm::TEmployeeSearchForm(quorvDatabase& db, QWidget* owner)
    : TSearchForm(db, {{"員工編號", 100}, {"員工名稱", 250}}, Qt::Key_F12, owner), id(new QLineEdit(this)),
      name(new QLineEdit(this)), employeePrintButton(new QPushButton(QStringLiteral("員工報表"), this))
{
    setObjectName(QStringLiteral("TEmployeeSearchForm"));
    setWindowTitle(QStringLiteral("員工列表"));
    id->setObjectName(QStringLiteral("id"));
    id->setToolTip(QStringLiteral("輸入員工編號, 然後按[Enter]尋找."));
    name->setObjectName(QStringLiteral("name"));
    name->setToolTip(QStringLiteral("輸入員工名稱, 然後按[Enter]尋找."));
    employeePrintButton->setObjectName(QStringLiteral("employeePrintButton"));
    auto* boxes = new QFormLayout;
    boxes->addRow(QStringLiteral("員工編號:"), id);
    boxes->addRow(QStringLiteral("名稱名稱:"), name);
    filterArea->addLayout(boxes);
    buttonArea->insertWidget(0, employeePrintButton);
    // Enter in the id box is handled in eventFilter; the name box is handled through watchNameBox.
    id->installEventFilter(this);
    watchNameBox(name);
    StoreGuard::connect(employeePrintButton, &QPushButton::clicked, this,
                        &TEmployeeSearchForm::employeePrintButtonClick);
}

bool TEmployeeSearchForm::filter(SearchFilter& filter)
{
    const QString number = id->text();
    // A non-empty id searches by number alone and ignores the name box. A text toInt can't read,
    // such as "12a", shows a message and returns false.
    if (!number.isEmpty()) {
        bool isNumber = false;
        filter.number = number.toInt(&isNumber);
        if (!isNumber) {
            TYesNoForm::showMessage(QStringLiteral("員工編號必須是數字."), this);
            return false;
        }
        return true;
    }
    // With no id, the name text is passed as it stands, even when it is empty.
    filter.nameContains = name->text().toStdString();
    return true;
}

SearchPage TEmployeeSearchForm::select(const SearchFilter& filter, const PageRequest& request)
{
    return EmployeeTable::search(m_db, filter, request);
}

QString TEmployeeSearchForm::nothingFoundText() const
{
    return QStringLiteral("沒有員工資料.");
}

// Cleans a number such as "1,234" to "1234" before the search reads it.
void TEmployeeSearchForm::idKeyDown()
{
    // A text that is no number stays as typed, for the search to refuse.
    if (const std::optional<QString> number = NumberText::number(id->text()))
        id->setText(*number);
    // Focus moves to the name box with its text selected, so typing replaces it.
    name->selectAll();
    name->setFocus();
    loadPage();
}

void TEmployeeSearchForm::employeePrintButtonClick()
{
    // Read in a committed read unit of work; an empty list shows no preview.
    UnitOfWork reading(m_db, UnitOfWork::Read);
    const std::vector<EmployeeListEntry> entries = EmployeeTable::currentList(m_db);
    reading.commit();
    if (entries.empty()) {
        return;
    }
    // The unique_ptr deletes the grid when the method returns, after the modal preview has closed.
    const std::unique_ptr<QTableWidget> grid(employeeListGrid(entries, this));
    TPrintPreviewForm preview(this);
    // The title is set in bold, underlined 18-point type on the canvas and written at 350, 50; the
    // grid goes below it at 50, 100.
    preview.clearPages();
    QFont titleFont = preview.canvas().font();
    titleFont.setBold(true);
    titleFont.setUnderline(true);
    titleFont.setPointSize(18);
    preview.canvas().setFont(titleFont);
    preview.canvas().textOut(350, 50, QStringLiteral("員工報表"));
    preview.placeGrid(50, 100, grid.get(), -1);
    ModalDialog::exec(preview);
}

bool TEmployeeSearchForm::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes Enter in the id box, so TSearchForm never sees it; every other event
    // goes to the base filter.
    if (watched == id && isEnterKey(event)) {
        idKeyDown();
        return true;
    }
    return TSearchForm::eventFilter(watched, event);
}
