#pragma once

#include <QDialog>

#include <cstdint>

class QAction;
class QLabel;
class QLineEdit;
class quorvDatabase;

// The login before the settings: an employee's password. Ends with OK only once someone logged in.
class TWorkingForm : public QDialog
{
    Q_OBJECT

public:
    TWorkingForm(quorvDatabase& db, QWidget* owner);

    // The oid of the employee who logged in; 0 until a login succeeds.
    std::int64_t loginEmployee = 0;

    QLineEdit* password;
    QLabel* message;
    QAction* saveAction;
    QAction* exitAction;

public slots:
    void saveActionExecute();
    void exitActionExecute();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    quorvDatabase& m_db;
};
