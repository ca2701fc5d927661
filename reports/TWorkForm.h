#pragma once

#include "reports/WorkEditTexts.h"

#include <QDialog>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;

// The dialog in which one attendance record is corrected. It only shows and returns texts; the
// report window reads and writes the record around it, through the saver it hands in.
class TWorkForm : public QDialog
{
    Q_OBJECT

public:
    struct Refusal
    {
        QString text; // empty when saved
        WorkEditField field = WorkEditField::None;
    };
    using Saver = std::function<Refusal(const WorkEditTexts& typed)>;

    explicit TWorkForm(QWidget* owner = nullptr);

    void setTexts(const WorkEditTexts& texts);
    // Whose record and which day, above the fields.
    void setHeading(const QString& text);
    // Run by the save action. A refusal about a field keeps the dialog open with what was typed,
    // the field selected; any other closes it.
    void setSaver(Saver saver) { m_saver = std::move(saver); }
    // The times as typed, an empty place read as a blank (" 9:30").
    WorkEditTexts texts() const;

    QLabel* heading;
    QLineEdit* enterTime;
    QLineEdit* leaveTime;
    QLineEdit* lateEnter;
    QLineEdit* lateLeave;
    QAction* saveAction;
    QAction* removeAction;

public slots:
    void saveActionExecute();
    void removeActionExecute();

private:
    QLineEdit* fieldEdit(WorkEditField field) const;

    Saver m_saver;
};
