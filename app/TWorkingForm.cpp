/*
 * Asks for an employee's password before the settings: the save action, or Enter in the password
 * field, checks it through LoginGate::login in a read unit of work. On a match the employee's oid
 * is stored and the dialog accepts; otherwise a message is shown and the field cleared for another
 * try. The exit action rejects.
 */
#include "TWorkingForm.h"

#include "clock/LoginGate.h"
#include "gui/FormAction.h"
#include "gui/StoreGuard.h"
#include "gui/WaitCursor.h"
#include "store/UnitOfWork.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TWorkingForm::TWorkingForm(quorvDatabase& db, QWidget* owner)
    : QDialog(owner), password(new QLineEdit(this)), message(new QLabel(this)),
      saveAction(FormAction::make(this, "saveAction", QStringLiteral("確定"), QStringLiteral("儲存員工"),
                                  Qt::Key_F5)),
      exitAction(FormAction::make(this, "exitAction", QStringLiteral("取消"), QStringLiteral("關閉這視窗"),
                                  Qt::Key_F12)),
      m_db(db)
{
    setObjectName(QStringLiteral("TWorkingForm"));
    setWindowTitle(QStringLiteral("登入"));
    password->setObjectName(QStringLiteral("password"));
    password->setEchoMode(QLineEdit::Password);
    // The filter lets Enter in the field run the login directly.
    password->installEventFilter(this);
    message->setObjectName(QStringLiteral("message"));
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    StoreGuard::connect(saveAction, &QAction::triggered, this, &TWorkingForm::saveActionExecute);
    StoreGuard::connect(exitAction, &QAction::triggered, this, &TWorkingForm::exitActionExecute);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FormAction::button(saveAction, this));
    buttons->addWidget(FormAction::button(exitAction, this));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("請輸入登入密碼:"), this));
    layout->addWidget(password);
    layout->addWidget(message);
    layout->addLayout(buttons);
}

void TWorkingForm::saveActionExecute()
{
    std::optional<Employee> found;
    {
        // The wait cursor, the read unit and the check share one scope, so all three end before
        // the dialog is updated.
        const WaitCursor hashing;
        UnitOfWork reading(m_db, UnitOfWork::Read);
        found = LoginGate::login(m_db, password->text().toStdString());
        reading.commit();
    }
    // The dialog stays open for another try and loginEmployee keeps its value.
    if (!found) {
        message->setText(QStringLiteral("密碼錯誤."));
        password->clear();
        return;
    }
    loginEmployee = found->oid;
    accept();
}

void TWorkingForm::exitActionExecute()
{
    reject();
}

bool TWorkingForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == password && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and Enter both log in; returning true keeps the key from going any further.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            saveActionExecute();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
