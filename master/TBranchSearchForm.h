#pragma once

#include "TSearchForm.h"

class QComboBox;
class QLineEdit;

// Finds a branch by part of its name or by its district.
class TBranchSearchForm : public TSearchForm
{
    Q_OBJECT

public:
    TBranchSearchForm(quorvDatabase& db, QWidget* owner);

    QLineEdit* name;
    QComboBox* district;

public slots:
    void districtChange();

protected:
    bool filter(SearchFilter& filter) override;
    SearchPage select(const SearchFilter& filter, const PageRequest& request) override;
    QString nothingFoundText() const override;

private:
    void fillDistricts();
};
