#pragma once

#include "TSearchForm.h"

class QLineEdit;
class QPushButton;

// Finds an employee by number or by part of the name; also prints the list of current employees.
class TEmployeeSearchForm : public TSearchForm
{
    Q_OBJECT

public:
    TEmployeeSearchForm(quorvDatabase& db, QWidget* owner);

    QLineEdit* id;
    QLineEdit* name;
    QPushButton* employeePrintButton;

public slots:
    void idKeyDown();
    void employeePrintButtonClick();

protected:
    bool filter(SearchFilter& filter) override;
    SearchPage select(const SearchFilter& filter, const PageRequest& request) override;
    QString nothingFoundText() const override;
    bool resetsPagerWhenEmpty() const override { return true; }
    bool eventFilter(QObject* watched, QEvent* event) override;
};
