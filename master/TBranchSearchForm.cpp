/*
 * Branch search list: a name box and a district choice feed the filter that TSearchForm passes to
 * BranchTable::search for each page. The district list is read once, at construction, with an
 * all-districts entry at index 0 that adds no district to the filter.
 */
#include "TBranchSearchForm.h"

#include "store/BranchTable.h"
#include "store/UnitOfWork.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

TBranchSearchForm::TBranchSearchForm(quorvDatabase& db, QWidget* owner)
    : TSearchForm(db, {{"分行名稱", 100}, {"分行地區", 250}}, QKeySequence(Qt::CTRL | Qt::Key_Q), owner),
      name(new QLineEdit(this)), district(new QComboBox(this))
{
    setObjectName(QStringLiteral("TBranchSearchForm"));
    setWindowTitle(QStringLiteral("分行列表"));
    name->setObjectName(QStringLiteral("name"));
    name->setToolTip(QStringLiteral("輸入分行名稱, 然後按[Enter]尋找."));
    district->setObjectName(QStringLiteral("district"));
    auto* boxes = new QFormLayout;
    boxes->addRow(QStringLiteral("分行名稱:"), name);
    boxes->addRow(QStringLiteral("分行地區:"), district);
    filterArea->addLayout(boxes);
    watchNameBox(name);
    fillDistricts();
    connect(district, &QComboBox::activated, this, &TBranchSearchForm::districtChange);
}

void TBranchSearchForm::fillDistricts()
{
    // The districts are read in a read unit of work that is committed before the combo box is
    // filled.
    UnitOfWork reading(m_db, UnitOfWork::Read);
    const std::vector<std::string> districts = BranchTable::districts(m_db);
    reading.commit();
    district->addItem(QStringLiteral("所有"));
    for (const std::string& each : districts) {
        district->addItem(QString::fromStdString(each));
    }
    district->setCurrentIndex(0);
}

void TBranchSearchForm::districtChange()
{
    // Choosing a district clears the name, so the new page is filtered by the district alone.
    name->clear();
    loadPage();
}

bool TBranchSearchForm::filter(SearchFilter& filter)
{
    filter.nameContains = name->text().toStdString();
    // Index 0 is the all-districts entry, which leaves filter.district unset.
    if (district->currentIndex() > 0) {
        filter.district = district->currentText().toStdString();
    }
    // Returns true in every case: nothing here is refused.
    return true;
}

SearchPage TBranchSearchForm::select(const SearchFilter& filter, const PageRequest& request)
{
    return BranchTable::search(m_db, filter, request);
}

QString TBranchSearchForm::nothingFoundText() const
{
    return QStringLiteral("沒有分行資料.");
}
