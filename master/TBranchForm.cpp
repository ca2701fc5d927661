/*
 * Builds the branch editor: five fields in a form above the save and exit buttons, with Enter
 * bound to move through the one-line fields. saveActionExecute requires a name and a district and
 * checks each field against its length limit before accepting. record and setRecord carry a Branch
 * to and from the widgets.
 */
#include "TBranchForm.h"

#include "gui/FormAction.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TBranchForm::TBranchForm(QWidget* owner)
    : EditorForm(owner), name(new QLineEdit(this)), district(new QLineEdit(this)), phone(new QLineEdit(this)),
      address(new QPlainTextEdit(this)), remark(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("TBranchForm"));
    setWindowTitle(QStringLiteral("分行"));
    name->setObjectName(QStringLiteral("name"));
    district->setObjectName(QStringLiteral("district"));
    phone->setObjectName(QStringLiteral("phone"));
    address->setObjectName(QStringLiteral("address"));
    remark->setObjectName(QStringLiteral("remark"));
    // Tab leaves the multi-line boxes instead of typing a tab, so the keyboard can move past them.
    address->setTabChangesFocus(true);
    remark->setTabChangesFocus(true);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("分行名稱:"), name);
    fields->addRow(QStringLiteral("分行地區:"), district);
    fields->addRow(QStringLiteral("分行電話:"), phone);
    fields->addRow(QStringLiteral("分行地址:"), address);
    fields->addRow(QStringLiteral("備註:"), remark);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FormAction::button(saveAction, this));
    buttons->addWidget(FormAction::button(exitAction, this));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // Enter in the name box goes through checkNameOnEnter with this message. The loop below makes
    // Enter in the district and phone boxes move to the next field.
    checkNameOnEnter(name, {name}, QStringLiteral("分行名稱錯誤."));
    for (QWidget* field : {static_cast<QWidget*>(district), static_cast<QWidget*>(phone)}) {
        onEnter(field, false, [this] { focusNext(); });
    }
}

Branch TBranchForm::record() const
{
    // The first member is set to 0; the form has no field for it.
    return Branch{0,
                  name->text().toStdString(),
                  district->text().toStdString(),
                  phone->text().toStdString(),
                  address->toPlainText().toStdString(),
                  remark->toPlainText().toStdString()};
}

void TBranchForm::setRecord(const Branch& branch)
{
    name->setText(QString::fromStdString(branch.name));
    district->setText(QString::fromStdString(branch.district));
    phone->setText(QString::fromStdString(branch.phone));
    address->setPlainText(QString::fromStdString(branch.address));
    remark->setPlainText(QString::fromStdString(branch.remark));
}

void TBranchForm::saveActionExecute()
{
    // The text is trimmed only for this test, so a name of blanks alone is refused, yet record
    // returns the untrimmed text.
    if (name->text().trimmed().isEmpty()) {
        refuse(name, QStringLiteral("分行名稱錯誤."));
        return;
    }
    if (district->text().trimmed().isEmpty()) {
        refuse(district, QStringLiteral("分行地區錯誤."));
        return;
    }
    // The limits are 20 for each one-line field, 100 for the address and 200 for the remark. When
    // lengthsFit returns false, the save ends without accepting.
    if (!lengthsFit({{name, "分行名稱", 20},
                     {district, "分行地區", 20},
                     {phone, "分行電話", 20},
                     {address, "分行地址", 100},
                     {remark, "備註", 200}})) {
        return;
    }
    accept();
}
