#pragma once

#include "EditorForm.h"

#include "store/Branch.h"

class QLineEdit;
class QPlainTextEdit;

// The dialog in which a branch is typed in or changed. It checks its input only; the settings
// hub writes the record.
class TBranchForm : public EditorForm
{
    Q_OBJECT

public:
    explicit TBranchForm(QWidget* owner);

    // The five texts, as typed.
    Branch record() const;
    void setRecord(const Branch& branch);

    QLineEdit* name;
    QLineEdit* district;
    QLineEdit* phone;
    QPlainTextEdit* address;
    QPlainTextEdit* remark;

public slots:
    void saveActionExecute() override;
};
