/*
 * Position search dialog with one 300-pixel name column, closed by F12. Its name box reloads the
 * list on Enter, and its filter never fails and asks PositionTable for names containing the typed
 * text.
 */
#include "TPositionSearchForm.h"

#include "store/PositionTable.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

TPositionSearchForm::TPositionSearchForm(quorvDatabase& db, QWidget* owner)
    : TSearchForm(db, {{"職位名稱", 300}}, Qt::Key_F12, owner), name(new QLineEdit(this))
{
    setObjectName(QStringLiteral("TPositionSearchForm"));
    setWindowTitle(QStringLiteral(" 職位列表"));
    name->setObjectName(QStringLiteral("name"));
    name->setToolTip(QStringLiteral("輸入員工名稱, 然後按[Enter]尋找."));
    auto* boxes = new QFormLayout;
    boxes->addRow(QStringLiteral("職位名稱:"), name);
    filterArea->addLayout(boxes);
    // Enter in this box runs nameKeyDown, which reloads the list and moves focus to it.
    watchNameBox(name);
}

bool TPositionSearchForm::filter(SearchFilter& filter)
{
    filter.nameContains = name->text().toStdString();
    return true;
}

SearchPage TPositionSearchForm::select(const SearchFilter& filter, const PageRequest& request)
{
    // Called by TSearchForm inside its read unit of work.
    return PositionTable::search(m_db, filter, request);
}

QString TPositionSearchForm::nothingFoundText() const
{
    return QStringLiteral("沒有職位資料.");
}
