/*
 * Builds the employee editor: a left column of identity, job and date fields, a right column with
 * the emergency contact group, address, remark and password, and a row of finger, print, save and
 * exit buttons. Enter is bound per field, so the id and the salary are cleaned through NumberText
 * before focus moves on. saveActionExecute repeats those checks, cuts trailing line breaks and
 * checks lengths before accepting. setRecord and record move an Employee in and out of the
 * widgets, mapping dates through pickers whose lowest date means no date.
 */
#include "TEmployeeForm.h"

#include "NumberText.h"

#include "finger/TFinger.h"
#include "gui/FormAction.h"
#include "gui/ModalDialog.h"
#include "gui/StoreGuard.h"
#include "gui/TYesNoForm.h"
#include "output/TPrintPreviewForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The picker's lowest date stands for "no date".
const QDate noDate(1900, 1, 1);

// The picker starts at the current moment. At its minimum, noDate, it shows the special text
// instead, and that is how an unset date is shown.
QDateTimeEdit* datePicker(const char* objectName, QWidget* parent)
{
    auto* picker = new QDateTimeEdit(QDateTime::currentDateTime(), parent);
    picker->setObjectName(QString::fromLatin1(objectName));
    picker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    picker->setCalendarPopup(true);
    picker->setMinimumDate(noDate);
    picker->setSpecialValueText(QStringLiteral("沒有"));
    return picker;
}

QDateTime shownDate(const DateTime& stored)
{
    if (!stored.isSet()) {
        return QDateTime(noDate, QTime(0, 0));
    }
    const DateTime::Parts parts = stored.parts();
    // Only the day is kept; the stored time of day is set to midnight.
    return QDateTime(QDate(parts.year, parts.month, parts.day), QTime(0, 0));
}

DateTime storedDate(const QDateTimeEdit& picker)
{
    const QDateTime shown = picker.dateTime();
    // noDate or earlier is read as unset, so a picker left at its minimum stores an empty
    // DateTime.
    if (shown.date() <= noDate) {
        return {};
    }
    const QDate day = shown.date();
    const QTime time = shown.time();
    // The picker's time is passed on. After setRecord that time is midnight, but a picker never
    // loaded keeps the time it was created at.
    return DateTime::fromLocal(day.year(), day.month(), day.day(), time.hour(), time.minute(), time.second());
}

QString cutTrailingLineBreaks(const QString& text)
{
    // For example "abc\r\n\n" becomes "abc", while "\n\n" is kept whole.
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == u'\r' || text[end - 1] == u'\n')) {
        --end;
    }
    // A text of line breaks only stays as it is.
    return end == 0 ? text : text.left(end);
}

std::string plain(const QLineEdit* edit)
{
    return edit->text().toStdString();
}

} // namespace

TEmployeeForm::TEmployeeForm(QWidget* owner)
    : EditorForm(owner), id(new QLineEdit(this)), name(new QLineEdit(this)), hkid(new QLineEdit(this)),
      position(new QComboBox(this)), branch(new QComboBox(this)), phone(new QLineEdit(this)),
      email(new QLineEdit(this)), salary(new QLineEdit(QStringLiteral("0"), this)),
      birthDate(datePicker("birthDate", this)), hireDate(datePicker("hireDate", this)),
      sex(new QComboBox(this)), married(new QCheckBox(QStringLiteral("已婚"), this)),
      quit(new QCheckBox(QStringLiteral("離職"), this)), urgentPerson(new QLineEdit(this)),
      urgentPhone(new QLineEdit(this)), urgentRelation(new QLineEdit(this)),
      address(new QPlainTextEdit(this)), remark(new QPlainTextEdit(this)), password(new QLineEdit(this)),
      printButton(new QPushButton(QStringLiteral("列印"), this)),
      figerButton(new QPushButton(QStringLiteral("取指模"), this))
{
    setObjectName(QStringLiteral("TEmployeeForm"));
    setWindowTitle(QStringLiteral("員工資料"));
    QFont font(QStringLiteral("AR PL UMing TW"));
    font.setPixelSize(16);
    // The form-wide font is set at 16 pixels; child widgets inherit it unless they set their own.
    setFont(font);
    const QList<std::pair<QWidget*, const char*>> names{{id, "id"},
                                                        {name, "name"},
                                                        {hkid, "hkid"},
                                                        {position, "position"},
                                                        {branch, "branch"},
                                                        {phone, "phone"},
                                                        {email, "email"},
                                                        {salary, "salary"},
                                                        {sex, "sex"},
                                                        {married, "married"},
                                                        {quit, "quit"},
                                                        {urgentPerson, "urgentPerson"},
                                                        {urgentPhone, "urgentPhone"},
                                                        {urgentRelation, "urgentRelation"},
                                                        {address, "address"},
                                                        {remark, "remark"},
                                                        {password, "password"},
                                                        {printButton, "printButton"},
                                                        {figerButton, "figerButton"}};
    for (const auto& [widget, objectName] : names) {
        widget->setObjectName(QString::fromLatin1(objectName));
    }
    // Index 0 is the first item; setRecord and record map a true sex to index 0 and a false one to
    // index 1.
    sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    // Click focus only, so Tab skips the quit box.
    quit->setFocusPolicy(Qt::ClickFocus);
    password->setEchoMode(QLineEdit::Password);
    address->setTabChangesFocus(true);
    remark->setTabChangesFocus(true);
    printButton->setToolTip(QStringLiteral("列印此員工證"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(figerButton);
    buttons->addWidget(printButton);
    buttons->addStretch();
    buttons->addWidget(FormAction::button(saveAction, this));
    buttons->addWidget(FormAction::button(exitAction, this));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildFields());
    layout->addLayout(buttons);

    bindKeys();
    StoreGuard::connect(printButton, &QPushButton::clicked, this, &TEmployeeForm::printButtonClick);
    StoreGuard::connect(figerButton, &QPushButton::clicked, this, &TEmployeeForm::figerButtonClick);
}

QWidget* TEmployeeForm::buildFields()
{
    auto* fields = new QWidget(this);
    auto* left = new QFormLayout;
    left->addRow(QStringLiteral("員工編號:"), id);
    left->addRow(QStringLiteral("名稱:"), name);
    left->addRow(QStringLiteral("身份證號碼:"), hkid);
    left->addRow(QStringLiteral("職位:"), position);
    left->addRow(QStringLiteral("分行:"), branch);
    left->addRow(QStringLiteral("電話:"), phone);
    left->addRow(QStringLiteral("電郵:"), email);
    left->addRow(QStringLiteral("薪資:"), salary);
    left->addRow(QStringLiteral("出生日期:"), birthDate);
    left->addRow(QStringLiteral("入職日期:"), hireDate);
    left->addRow(QStringLiteral("性別:"), sex);
    auto* marks = new QHBoxLayout;
    marks->addWidget(married);
    marks->addWidget(quit);
    left->addRow(marks);
    auto* right = new QFormLayout;
    right->addRow(buildUrgentGroup());
    right->addRow(QStringLiteral("地址:"), address);
    right->addRow(QStringLiteral("備註:"), remark);
    right->addRow(QStringLiteral("密碼:"), password);
    auto* note = new QLabel(QStringLiteral("(進入設定時要輸入的密碼, 職位有必須有 [設定] 的權限)"), this);
    note->setStyleSheet(QStringLiteral("color: grey"));
    note->setWordWrap(true);
    right->addRow(note);
    auto* columns = new QHBoxLayout(fields);
    columns->addLayout(left);
    columns->addLayout(right);
    return fields;
}

QWidget* TEmployeeForm::buildUrgentGroup()
{
    auto* group = new QGroupBox(QStringLiteral("緊急聯絡人"), this);
    auto* rows = new QFormLayout(group);
    rows->addRow(QStringLiteral("姓名:"), urgentPerson);
    rows->addRow(QStringLiteral("電話:"), urgentPhone);
    rows->addRow(QStringLiteral("關係:"), urgentRelation);
    return group;
}

// The keys as the form binds them: the name is tested from `hkid` too, and the salary from
// `password` and `urgentRelation`.
void TEmployeeForm::bindKeys()
{
    // Enter in the id box cleans and checks the id, and moves on only when it passes.
    onEnter(id, true, [this] { idKeyDown(); });
    checkNameOnEnter(name, {name, hkid}, QStringLiteral("員工名稱錯誤."));
    // Enter in any of these three runs checkSalary. A refusal is shown on the salary box,
    // whichever field had focus.
    for (QWidget* field : {static_cast<QWidget*>(salary), static_cast<QWidget*>(password),
                           static_cast<QWidget*>(urgentRelation)}) {
        onEnter(field, true, [this] { salaryKeyDown(); });
    }
    // Enter in these fields only moves focus. The name box has its own binding, and married, quit,
    // address and remark get none here.
    const QList<QWidget*> enterMovesOn{position, branch, phone,        email,      birthDate,
                                       hireDate, sex,    urgentPerson, urgentPhone};
    for (QWidget* field : enterMovesOn) {
        onEnter(field, false, [this] { focusNext(); });
    }
}

void TEmployeeForm::setLists(const QStringList& branches, const QStringList& positions)
{
    // Each box is cleared first, so a second call replaces the entries instead of adding to them.
    branch->clear();
    branch->addItems(branches);
    position->clear();
    position->addItems(positions);
}

void TEmployeeForm::setRecord(const Employee& employee, int branchIndex, int positionIndex)
{
    id->setText(QString::number(employee.id));
    name->setText(QString::fromStdString(employee.name));
    hkid->setText(QString::fromStdString(employee.hkid));
    phone->setText(QString::fromStdString(employee.phone));
    email->setText(QString::fromStdString(employee.email));
    address->setPlainText(QString::fromStdString(employee.address));
    remark->setPlainText(QString::fromStdString(employee.remark));
    urgentPerson->setText(QString::fromStdString(employee.urgentPerson));
    urgentPhone->setText(QString::fromStdString(employee.urgentPhone));
    urgentRelation->setText(QString::fromStdString(employee.urgentRelation));
    password->setText(QString::fromStdString(employee.password));
    birthDate->setDateTime(shownDate(employee.birthDate));
    hireDate->setDateTime(shownDate(employee.hireDate));
    sex->setCurrentIndex(employee.sex ? 0 : 1);
    married->setChecked(employee.married);
    quit->setChecked(employee.quit);
    salary->setText(QString::number(employee.salary));
    // The indexes come from the caller, which matches the stored branch and position against the
    // lists it passed to setLists.
    branch->setCurrentIndex(branchIndex);
    position->setCurrentIndex(positionIndex);
}

Employee TEmployeeForm::record() const
{
    Employee employee;
    // toInt gives 0 for a text that is no number. After a save, checkId has already written back
    // plain digits.
    employee.id = id->text().toInt();
    employee.name = plain(name);
    employee.hkid = plain(hkid);
    employee.phone = plain(phone);
    employee.address = address->toPlainText().toStdString();
    employee.email = plain(email);
    employee.remark = remark->toPlainText().toStdString();
    employee.urgentPerson = plain(urgentPerson);
    employee.urgentPhone = plain(urgentPhone);
    employee.urgentRelation = plain(urgentRelation);
    employee.birthDate = storedDate(*birthDate);
    employee.hireDate = storedDate(*hireDate);
    employee.married = married->isChecked();
    employee.sex = sex->currentIndex() == 0;
    employee.quit = quit->isChecked();
    employee.salary = salary->text().toInt();
    return employee;
}

// NumberText removes the blanks and commas: "1,234" gives "1234". The cleaned text is written
// back, so record reads it. An empty result reads as 0 and is refused as below 1.
bool TEmployeeForm::checkId()
{
    const std::optional<QString> number = NumberText::number(id->text());
    if (!number || number->toInt() < 1) {
        refuse(id, QStringLiteral("員工編號錯誤."));
        return false;
    }
    id->setText(*number);
    return true;
}

bool TEmployeeForm::checkSalary()
{
    // Unlike the id, 0 is accepted here; only an empty result is refused.
    const std::optional<QString> number = NumberText::number(salary->text());
    if (!number || number->isEmpty()) {
        refuse(salary, QStringLiteral("薪資錯誤."));
        return false;
    }
    salary->setText(*number);
    return true;
}

void TEmployeeForm::idKeyDown()
{
    if (checkId()) {
        focusNext();
    }
}

void TEmployeeForm::salaryKeyDown()
{
    if (checkSalary()) {
        focusNext();
    }
}

void TEmployeeForm::saveActionExecute()
{
    if (!checkId()) {
        return;
    }
    if (name->text().trimmed().isEmpty()) {
        refuse(name, QStringLiteral("員工名稱錯誤."));
        return;
    }
    if (!checkSalary()) {
        return;
    }
    // Trailing line breaks are cut and written back before the length check, so they don't count
    // against the limits.
    address->setPlainText(cutTrailingLineBreaks(address->toPlainText()));
    remark->setPlainText(cutTrailingLineBreaks(remark->toPlainText()));
    // The limits range from 10 for the relation to 200 for the remark; if any field is too long,
    // the save ends without accepting.
    if (!lengthsFit({{name, "名稱", 20},
                     {hkid, "身份證號碼", 12},
                     {phone, "電話", 20},
                     {email, "電郵", 50},
                     {urgentPerson, "緊急聯絡人姓名", 20},
                     {urgentPhone, "緊急聯絡人電話", 20},
                     {urgentRelation, "緊急聯絡人關係", 10},
                     {address, "地址", 100},
                     {remark, "備註", 200}})) {
        return;
    }
    accept();
}

void TEmployeeForm::printButtonClick()
{
    TPrintPreviewForm preview(this);
    preview.placeControls(this, 0, 50);
    ModalDialog::exec(preview);
}

void TEmployeeForm::figerButtonClick()
{
    // Cleared first, so an enrollment that fails or is declined leaves no template held.
    fingerTemplate.clear();
    std::vector<std::uint8_t> taken;
    bool fake = false;
    {
        TFinger dialog(this);
        dialog.show();
        // The enrollment is started directly, without waiting for a click in the dialog.
        dialog.ButEnrollClick();
        taken = dialog.takeTemplate();
        fake = dialog.fakeFingerRefused();
    }
    // An empty template gets one of two messages, chosen by whether the dialog refused a fake
    // finger.
    if (taken.empty()) {
        TYesNoForm::showMessage(
            fake ? QStringLiteral("指模被拒絕: 疑似假手指.") : QStringLiteral("無法讀取指模機."), this);
        return;
    }
    // Two employees with one finger: the punch would go to whichever comes first.
    const QString owner = fingerOwner ? fingerOwner(taken) : QString();
    // When fingerOwner is unset, no owner lookup is made. When an owner is reported, the finger is
    // kept only after a yes; after a no, fingerTemplate stays empty.
    if (!owner.isEmpty() &&
        !TYesNoForm::askYesNo(
            QStringLiteral("此指模已屬於員工") + owner + QStringLiteral(", 仍要保留此指模?"), this)) {
        return;
    }
    // This is the only place fingerTemplate is filled, so it holds a template only after every
    // check has passed.
    fingerTemplate = std::move(taken);
}
