#pragma once

#include <QDialog>

#include <cstdint>
#include <optional>
#include <utility>

class QAction;
class QLabel;
class QLineEdit;
class TEmployeeForm;
class TSearchForm;
struct Employee;
class quorvDatabase;

// The settings hub: counts of branches, positions and employees, and every insert, change and
// delete of them. It checks uniqueness and what may be deleted, and writes the records.
class TSettingForm : public QDialog
{
    Q_OBJECT

public:
    TSettingForm(quorvDatabase& db, QWidget* owner);

    // The employee who logged in to the settings; 0 when no login was asked.
    std::int64_t loginEmployee = 0;

    QLabel* totalBranch;
    QLabel* totalPosition;
    QLabel* totalEmployee;

    QAction* insertBranchAction;
    QAction* updateBranchAction;
    QAction* deleteBranchAction;
    QAction* insertPositionAction;
    QAction* updatePositionAction;
    QAction* deletePositionAction;
    QAction* insertEmployeeAction;
    QAction* updateEmployeeAction;
    QAction* deleteEmployeeAction;
    QAction* reportAction;
    QAction* backupAction;
    QAction* removeHistoryAction;
    QAction* exitAction;

public slots:
    void insertBranchActionExecute();
    void updateBranchActionExecute();
    void deleteBranchActionExecute();
    void insertPositionActionExecute();
    void updatePositionActionExecute();
    void deletePositionActionExecute();
    void insertEmployeeActionExecute();
    void updateEmployeeActionExecute();
    void deleteEmployeeActionExecute();
    void reportActionExecute();
    void backupActionExecute();
    void removeHistoryActionExecute();
    void exitActionExecute();

private:
    struct Deletion;

    QWidget* buildGroup(const QString& title, QLabel* counter, const QList<QAction*>& actions);
    QWidget* buildBottomBar();
    void connectActions();
    // Inside the caller's unit of work.
    void showBranchCount();
    void showPositionCount();
    void showEmployeeCount();
    // The oid the user picked in the search dialog, 0 when nothing was picked.
    std::int64_t pick(TSearchForm& search);
    void refuseName(QLineEdit* name, const QString& text);
    void runDelete(const Deletion& deletion);
    // Inside the caller's unit of work: fills the editor's branch and position lists and, for a
    // stored employee, its fields. The refusal to show when either table is empty.
    std::optional<QString> fillEmployeeEditor(TEmployeeForm& editor, const Employee* stored);
    // Inside the caller's unit of work: the field and the text of a refused number or password,
    // none when both are free. `stored` is none for a new employee.
    std::optional<std::pair<QLineEdit*, QString>> employeeRefusal(TEmployeeForm& editor,
                                                                  const Employee* stored);
    // The record to write: the editor's fields, the branch and position at the chosen places of
    // the current lists, the password and the finger as the editor leaves them.
    Employee employeeToStore(const TEmployeeForm& editor, const Employee* stored);

    quorvDatabase& m_db;
};
