#pragma once

#include "reports/WorkEditTexts.h"

#include <QDialog>

class QAction;
class QLineEdit;

// The dialog in which one attendance record is corrected. It only shows and returns texts; the
// report window reads and writes the record around it.
class TWorkForm : public QDialog
{
    Q_OBJECT

public:
    explicit TWorkForm(QWidget* owner = nullptr);

    void setTexts(const WorkEditTexts& texts);
    // The times as typed, an empty place read as a blank (" 9:30").
    WorkEditTexts texts() const;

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
};
