/*
 * A modal dialog for correcting one attendance record, with two masked clock fields, two free-text
 * minute fields, and saveAction and removeAction bound to F5 and F9. The caller fills it through
 * setTexts and setHeading and installs a saver. The save action hands texts() to that saver, and
 * the refusal it returns decides how the dialog ends. An empty refusal text accepts, a refusal
 * naming a field keeps the dialog open with that field selected, and any other refusal rejects
 * after showing its message.
 */
#include "TWorkForm.h"

#include "gui/FormAction.h"
#include "gui/StoreGuard.h"
#include "gui/TYesNoForm.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// An optional first hour digit, three required digits, the ":" kept in the text.
const QString timeMask = QStringLiteral("09:99;_");

// The edit is parented to the dialog, so Qt deletes it together with the dialog.
QLineEdit* namedEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// The mask has five places, the colon included, so the length cap of 5 matches it.
QLineEdit* timeEdit(const char* name, QWidget* parent)
{
    QLineEdit* edit = namedEdit(name, parent);
    edit->setInputMask(timeMask);
    edit->setMaxLength(5);
    return edit;
}

// displayText() shows each unfilled place as the mask's '_'. Turning it into a blank keeps every
// place, so a one-digit hour reads " 9:30" with the colon still third, which is where
// WorkCorrection::applyTimeText looks for it.
QString typedTime(const QLineEdit* edit)
{
    QString text = edit->displayText();
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    return text;
}

} // namespace

TWorkForm::TWorkForm(QWidget* owner)
    : QDialog(owner), heading(new QLabel(this)), enterTime(timeEdit("enterTime", this)),
      leaveTime(timeEdit("leaveTime", this)), lateEnter(namedEdit("lateEnter", this)),
      lateLeave(namedEdit("lateLeave", this)),
      saveAction(FormAction::make(this, "saveAction", QStringLiteral("儲存"), QStringLiteral("儲存更改"),
                                  Qt::Key_F5)),
      removeAction(FormAction::make(this, "removeAction", QStringLiteral("取消"), QStringLiteral("取消更改"),
                                    Qt::Key_F9))
{
    setObjectName(QStringLiteral("TWorkForm"));
    setWindowTitle(QStringLiteral("更改上班記錄"));
    setModal(true);
    heading->setObjectName(QStringLiteral("heading"));
    StoreGuard::connect(saveAction, &QAction::triggered, this, &TWorkForm::saveActionExecute);
    StoreGuard::connect(removeAction, &QAction::triggered, this, &TWorkForm::removeActionExecute);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("上班時間:"), enterTime);
    fields->addRow(QStringLiteral("下班時間:"), leaveTime);
    fields->addRow(QStringLiteral("遲到分鐘:"), lateEnter);
    fields->addRow(QStringLiteral("早退分鐘:"), lateLeave);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FormAction::button(saveAction, this));
    buttons->addWidget(FormAction::button(removeAction, this));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(fields);
    layout->addLayout(buttons);
}

void TWorkForm::setTexts(const WorkEditTexts& texts)
{
    enterTime->setText(texts.enterTime);
    leaveTime->setText(texts.leaveTime);
    lateEnter->setText(texts.lateEnter);
    lateLeave->setText(texts.lateLeave);
}

WorkEditTexts TWorkForm::texts() const
{
    return {typedTime(enterTime), typedTime(leaveTime), lateEnter->text(), lateLeave->text()};
}

void TWorkForm::setHeading(const QString& text)
{
    heading->setText(text);
}

void TWorkForm::saveActionExecute()
{
    // Without a saver the refusal is empty, and the dialog simply accepts.
    const Refusal refusal = m_saver ? m_saver(texts()) : Refusal{};
    if (refusal.text.isEmpty()) {
        accept();
        return;
    }
    TYesNoForm::showMessage(refusal.text, this);
    // A refusal with WorkEditField::None has no edit to return to, so the dialog rejects.
    QLineEdit* edit = fieldEdit(refusal.field);
    if (!edit) {
        reject();
        return;
    }
    edit->setFocus();
    edit->selectAll();
}

QLineEdit* TWorkForm::fieldEdit(WorkEditField field) const
{
    switch (field) {
    case WorkEditField::EnterTime:
        return enterTime;
    case WorkEditField::LeaveTime:
        return leaveTime;
    case WorkEditField::LateEnter:
        return lateEnter;
    case WorkEditField::LateLeave:
        return lateLeave;
    case WorkEditField::None:
        break;
    }
    return nullptr;
}

void TWorkForm::removeActionExecute()
{
    reject();
}
