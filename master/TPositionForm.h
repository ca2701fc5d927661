#pragma once

#include "EditorForm.h"
#include "master/OfficeHourGrid.h"

#include "store/POsition.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QTableWidget;

// The dialog in which a position, its rights, rates and office hours are typed in or changed.
// It checks its input only; the settings hub writes the records.
class TPositionForm : public EditorForm
{
    Q_OBJECT

public:
    explicit TPositionForm(QWidget* owner);

    // Name, description, rights, early-leave switch and rates; valid after OK.
    POsition record() const;
    void setRecord(const POsition& position);
    OfficeHourGrid hours() const;
    void setHours(const OfficeHourGrid& grid);

    QLineEdit* name;
    QLineEdit* description;
    QCheckBox* canEarlyLeave;
    QGroupBox* permission;
    QCheckBox* punchRight;
    QCheckBox* settingsRight;
    QLineEdit* earlyEnter;
    QLineEdit* earlyEnterAward;
    QLineEdit* lateLeave;
    QLineEdit* lateLeaveAward;
    QLineEdit* lateEnter;
    QLineEdit* lateEnterPunish;
    QLineEdit* earlyLeave;
    QLineEdit* earlyLeavePunish;
    QTableWidget* workingHour;

    // Set by any edit of, or mouse press on, the office-hour grid.
    bool hoursChanged = false;

public slots:
    void saveActionExecute() override;
    void workingHourMouseDown(int row, int column, Qt::MouseButton button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct RateField
    {
        QLineEdit* edit;
        const char* label;
    };
    QList<RateField> rateFields() const;
    QWidget* buildRates();
    QWidget* buildWorkingHour();
    bool ratesAreSound();
};
