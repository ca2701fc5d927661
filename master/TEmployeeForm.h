#pragma once

#include "EditorForm.h"

#include "store/Employee.h"

#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The dialog in which an employee is typed in or changed, and where the finger is taken. It
// cleans and checks its input only; the settings hub writes the record.
class TEmployeeForm : public EditorForm
{
    Q_OBJECT

public:
    explicit TEmployeeForm(QWidget* owner);

    // The names of every branch and of every position in table order; the first of each chosen.
    void setLists(const QStringList& branches, const QStringList& positions);
    // Loads a stored employee; the password box gets the stored value itself.
    void setRecord(const Employee& employee, int branchIndex, int positionIndex);
    // Number, texts, dates, marks and salary as cleaned by a save. Branch, position, password and
    // finger are the hub's to fill: they need its lists and the stored record.
    Employee record() const;

    // The template taken by the last enrollment; empty when none is held.
    std::vector<std::uint8_t> fingerTemplate;
    // Tells who else already has a finger just taken (their name), empty when nobody.
    std::function<QString(const std::vector<std::uint8_t>& finger)> fingerOwner;

    QLineEdit* id;
    QLineEdit* name;
    QLineEdit* hkid;
    QComboBox* position;
    QComboBox* branch;
    QLineEdit* phone;
    QLineEdit* email;
    QLineEdit* salary;
    QDateTimeEdit* birthDate;
    QDateTimeEdit* hireDate;
    QComboBox* sex;
    QCheckBox* married;
    QCheckBox* quit;
    QLineEdit* urgentPerson;
    QLineEdit* urgentPhone;
    QLineEdit* urgentRelation;
    QPlainTextEdit* address;
    QPlainTextEdit* remark;
    QLineEdit* password;
    QPushButton* printButton;
    QPushButton* figerButton;

public slots:
    void saveActionExecute() override;
    void idKeyDown();
    void salaryKeyDown();
    void printButtonClick();
    void figerButtonClick();

private:
    QWidget* buildFields();
    QWidget* buildUrgentGroup();
    void bindKeys();
    // Cleans `id`; false after refusing a text that is no number, or one below 1.
    bool checkId();
    // Cleans `salary`; false after refusing a text that is no number, or an empty one.
    bool checkSalary();
};
