#pragma once

#include "TSearchForm.h"

class QLineEdit;

// Finds a position by part of its name.
class TPositionSearchForm : public TSearchForm
{
    Q_OBJECT

public:
    TPositionSearchForm(quorvDatabase& db, QWidget* owner);

    QLineEdit* name;

protected:
    bool filter(SearchFilter& filter) override;
    SearchPage select(const SearchFilter& filter, const PageRequest& request) override;
    QString nothingFoundText() const override;
};
