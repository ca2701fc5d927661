/*
 * Settings dialog for branches, positions and employees: it shows their counts and runs insert,
 * update and delete for each, and opens the report, backup and history dialogs. Updates and
 * deletions first pick a record through a search dialog. Edits open a writing unit of work only
 * after the editor closes with OK; the unit of work then re-reads what it needs, checks for
 * duplicates and writes. A refusal rolls back, says why and reopens the same editor with the typed
 * values. Deletions go through runDelete, which checks, asks, and checks again under the write;
 * inserts and deletions refresh the count label before committing.
 */
#include "TSettingForm.h"

#include "TBranchForm.h"
#include "TBranchSearchForm.h"
#include "TEmployeeForm.h"
#include "TEmployeeSearchForm.h"
#include "TPositionForm.h"
#include "TPositionSearchForm.h"

#include "clock/EnrolledFingers.h"
#include "clock/LoginGate.h"
#include "gui/FormAction.h"
#include "gui/ModalDialog.h"
#include "gui/StoreGuard.h"
#include "gui/TYesNoForm.h"
#include "maintenance/TBackupForm.h"
#include "maintenance/THistoryForm.h"
#include "reports/TTCReportForm.h"
#include "store/BranchTable.h"
#include "store/EmployeeTable.h"
#include "store/OfficeHourTable.h"
#include "store/PasswordHash.h"
#include "store/PositionTable.h"
#include "store/UnitOfWork.h"
#include "store/WorkTable.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

template <typename Record> QStringList namesOf(const std::vector<Record>& records)
{
    QStringList names;
    for (const Record& record : records) {
        // Names in list order; placeOf and oidAt use the same order, so a combo box index maps
        // back to a record.
        names << QString::fromStdString(record.name);
    }
    return names;
}

// The place of the record `oid` in the list, the first when it is not there.
template <typename Record> int placeOf(const std::vector<Record>& records, std::int64_t oid)
{
    const auto found = std::find_if(records.begin(), records.end(),
                                    [oid](const Record& record) { return record.oid == oid; });
    // Example: oid 7 standing third in the list gives 2; an absent oid gives 0, so the combo box
    // shows the first entry.
    return found == records.end() ? 0 : int(found - records.begin());
}

// The oid at a chosen place of the list; 0 when the place is not in it.
template <typename Record> std::int64_t oidAt(const std::vector<Record>& records, int place)
{
    // A combo box with no current item reports -1, which gives 0.
    return place >= 0 && std::size_t(place) < records.size() ? records[std::size_t(place)].oid : 0;
}

} // namespace

// Removing a picked record that nothing may still use.
struct TSettingForm::Deletion
{
    std::function<std::optional<QString>()> name; // none when the record is gone
    // True while something still refers to the record, which blocks the removal.
    std::function<bool()> inUse;
    QString inUseBefore; // the refusal is inUseBefore, the name, inUseAfter
    QString inUseAfter;
    QString question; // asked as question, the name, "?"
    // runDelete calls this inside the writing unit of work and commits after it.
    std::function<void()> remove;
};

TSettingForm::TSettingForm(quorvDatabase& db, QWidget* owner)
    : QDialog(owner), totalBranch(new QLabel(this)), totalPosition(new QLabel(this)),
      totalEmployee(new QLabel(this)),
      insertBranchAction(
          FormAction::make(this, "insertBranchAction", QStringLiteral("加入分行"), {}, Qt::Key_F2)),
      updateBranchAction(
          FormAction::make(this, "updateBranchAction", QStringLiteral("更改分行"), {}, Qt::Key_F3)),
      deleteBranchAction(
          FormAction::make(this, "deleteBranchAction", QStringLiteral("刪除分行"), {}, Qt::Key_F4)),
      insertPositionAction(
          FormAction::make(this, "insertPositionAction", QStringLiteral("加入職位"), {}, Qt::Key_F6)),
      updatePositionAction(
          FormAction::make(this, "updatePositionAction", QStringLiteral("更改職位"), {}, Qt::Key_F7)),
      deletePositionAction(
          FormAction::make(this, "deletePositionAction", QStringLiteral("刪除職位"), {}, Qt::Key_F8)),
      insertEmployeeAction(
          FormAction::make(this, "insertEmployeeAction", QStringLiteral("加入員工"), {}, Qt::Key_F10)),
      updateEmployeeAction(
          FormAction::make(this, "updateEmployeeAction", QStringLiteral("更改員工"), {}, Qt::Key_F11)),
      deleteEmployeeAction(
          FormAction::make(this, "deleteEmployeeAction", QStringLiteral("刪除員工"), {}, Qt::Key_F12)),
      reportAction(FormAction::make(this, "reportAction", QStringLiteral("報表"), {}, Qt::Key_F5)),
      backupAction(
          FormAction::make(this, "backupAction", QStringLiteral("備份"), QStringLiteral("備份資料庫"))),
      removeHistoryAction(FormAction::make(this, "removeHistoryAction", QStringLiteral("清除"),
                                           QStringLiteral("清除員工以住記錄"))),
      exitAction(FormAction::make(this, "exitAction", QStringLiteral("關閉"), QStringLiteral("關閉此視窗"),
                                  QKeySequence(Qt::CTRL | Qt::Key_Q))),
      m_db(db)
{
    setObjectName(QStringLiteral("TSettingForm"));
    setWindowTitle(QStringLiteral("設定"));
    totalBranch->setObjectName(QStringLiteral("totalBranch"));
    totalPosition->setObjectName(QStringLiteral("totalPosition"));
    totalEmployee->setObjectName(QStringLiteral("totalEmployee"));
    connectActions();

    auto* groups = new QHBoxLayout;
    groups->addWidget(buildGroup(QStringLiteral("分行"), totalBranch,
                                 {insertBranchAction, updateBranchAction, deleteBranchAction}));
    groups->addWidget(buildGroup(QStringLiteral("職位"), totalPosition,
                                 {insertPositionAction, updatePositionAction, deletePositionAction}));
    groups->addWidget(buildGroup(QStringLiteral("員工"), totalEmployee,
                                 {insertEmployeeAction, updateEmployeeAction, deleteEmployeeAction}));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(buildBottomBar());

    // All three counts are read in one read unit of work.
    UnitOfWork reading(m_db, UnitOfWork::Read);
    showBranchCount();
    showPositionCount();
    showEmployeeCount();
    reading.commit();
}

void TSettingForm::connectActions()
{
    const QList<std::pair<QAction*, void (TSettingForm::*)()>> handlers{
        {insertBranchAction, &TSettingForm::insertBranchActionExecute},
        {updateBranchAction, &TSettingForm::updateBranchActionExecute},
        {deleteBranchAction, &TSettingForm::deleteBranchActionExecute},
        {insertPositionAction, &TSettingForm::insertPositionActionExecute},
        {updatePositionAction, &TSettingForm::updatePositionActionExecute},
        {deletePositionAction, &TSettingForm::deletePositionActionExecute},
        {insertEmployeeAction, &TSettingForm::insertEmployeeActionExecute},
        {updateEmployeeAction, &TSettingForm::updateEmployeeActionExecute},
        {deleteEmployeeAction, &TSettingForm::deleteEmployeeActionExecute},
        {reportAction, &TSettingForm::reportActionExecute},
        {backupAction, &TSettingForm::backupActionExecute},
        {removeHistoryAction, &TSettingForm::removeHistoryActionExecute},
        {exitAction, &TSettingForm::exitActionExecute}};
    for (const auto& [action, handler] : handlers) {
        // Each of the thirteen actions reaches its handler through StoreGuard::connect.
        StoreGuard::connect(action, &QAction::triggered, this, handler);
    }
}

QWidget* TSettingForm::buildGroup(const QString& title, QLabel* counter, const QList<QAction*>& actions)
{
    auto* group = new QGroupBox(title, this);
    auto* column = new QVBoxLayout(group);
    column->addWidget(counter);
    for (QAction* action : actions) {
        QPushButton* button = FormAction::button(action, group);
        // The button shows the action text and its shortcut, e.g. "加入分行 F2".
        button->setText(action->text() + QLatin1Char(' ') + action->shortcut().toString());
        column->addWidget(button);
    }
    return group;
}

QWidget* TSettingForm::buildBottomBar()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    for (QAction* action : {reportAction, backupAction, removeHistoryAction}) {
        row->addWidget(FormAction::button(action, bar));
    }
    row->addStretch();
    row->addWidget(FormAction::button(exitAction, bar));
    return bar;
}

void TSettingForm::showBranchCount()
{
    // Runs inside a unit of work opened by the caller, the constructor's read or the write that
    // changed the count.
    totalBranch->setText(QStringLiteral("總分行: %1 個").arg(BranchTable::count(m_db)));
}

void TSettingForm::showPositionCount()
{
    totalPosition->setText(QStringLiteral("總職位: %1 個").arg(PositionTable::count(m_db)));
}

void TSettingForm::showEmployeeCount()
{
    totalEmployee->setText(QStringLiteral("總員工: %1 人").arg(EmployeeTable::count(m_db)));
}

std::int64_t TSettingForm::pick(TSearchForm& search)
{
    // 0 both when nothing matched, where loadPage has already said so and the search never opens,
    // and when the user closes it without picking.
    if (!search.loadPage() || ModalDialog::exec(search) != QDialog::Accepted) {
        return 0;
    }
    return search.selected;
}

void TSettingForm::refuseName(QLineEdit* name, const QString& text)
{
    TYesNoForm::showMessage(text, this);
    // Selecting the text lets the user type over the refused value at once.
    name->selectAll();
    name->setFocus();
}

void TSettingForm::insertBranchActionExecute()
{
    TBranchForm editor(this);
    // Each pass reopens the editor with what was typed; only OK goes on, anything else ends the
    // loop.
    while (ModalDialog::exec(editor) == QDialog::Accepted) {
        UnitOfWork writing(m_db);
        const Branch branch = editor.record();
        // The duplicate check and the insert share one writing unit of work.
        if (BranchTable::findByName(m_db, branch.name)) {
            writing.rollback();
            refuseName(editor.name, QStringLiteral("分行名稱已存在."));
            continue;
        }
        BranchTable::insert(m_db, branch);
        showBranchCount();
        writing.commit();
        return;
    }
}

void TSettingForm::updateBranchActionExecute()
{
    TBranchSearchForm search(m_db, this);
    const std::int64_t oid = pick(search);
    if (oid == 0) {
        return;
    }
    TBranchForm editor(this);
    UnitOfWork reading(m_db, UnitOfWork::Read);
    const std::optional<Branch> picked = BranchTable::find(m_db, oid);
    // Committed before the editor opens, so nothing is held while the user types; a record removed
    // since the pick ends the action silently.
    reading.commit();
    if (!picked) {
        return;
    }
    editor.setRecord(*picked);
    while (ModalDialog::exec(editor) == QDialog::Accepted) {
        UnitOfWork writing(m_db);
        // Re-read under the write, since the record may have changed or gone while the editor was
        // open; if gone, nothing is written.
        const std::optional<Branch> stored = BranchTable::find(m_db, oid);
        if (!stored) {
            return;
        }
        Branch changed = editor.record();
        changed.oid = oid;
        // Tested only when the name differs from the stored one, so keeping the current name never
        // matches the record itself.
        if (changed.name != stored->name && BranchTable::findByName(m_db, changed.name)) {
            writing.rollback();
            refuseName(editor.name, QStringLiteral("分行名稱已存在."));
            continue;
        }
        BranchTable::update(m_db, changed);
        writing.commit();
        return;
    }
}

void TSettingForm::deleteBranchActionExecute()
{
    TBranchSearchForm search(m_db, this);
    const std::int64_t oid = pick(search);
    if (oid == 0) {
        return;
    }
    // The branch is named in the question and refusal; it is refused while BranchTable::isHeld
    // reports it in use.
    runDelete({[this, oid]() -> std::optional<QString> {
                   const std::optional<Branch> branch = BranchTable::find(m_db, oid);
                   return branch ? std::optional(QString::fromStdString(branch->name)) : std::nullopt;
               },
               [this, oid] { return BranchTable::isHeld(m_db, oid); }, QStringLiteral("分行"),
               QStringLiteral("有員工記錄, 不能刪除."), QStringLiteral("刪除分行"),
               [this, oid] {
                   BranchTable::remove(m_db, oid);
                   showBranchCount();
               }});
}

void TSettingForm::runDelete(const Deletion& deletion)
{
    const auto refuse = [this, &deletion](const QString& name) {
        TYesNoForm::showMessage(deletion.inUseBefore + name + deletion.inUseAfter, this);
    };
    QString name;
    {
        // The name and the in-use test are read together and committed before any message.
        UnitOfWork reading(m_db, UnitOfWork::Read);
        const std::optional<QString> found = deletion.name();
        // inUse is only asked when the record still exists.
        const bool inUse = found && deletion.inUse();
        reading.commit();
        if (!found) {
            return;
        }
        if (inUse) {
            refuse(*found);
            return;
        }
        name = *found;
    }
    // Asked without the write lock, so that no punch waits on the user; the restriction is
    // checked again under the lock.
    if (!TYesNoForm::askYesNo(deletion.question + name + QStringLiteral("?"), this)) {
        return;
    }
    UnitOfWork writing(m_db);
    // The record can vanish while the question is open; then nothing is removed.
    if (!deletion.name()) {
        return;
    }
    // Something may have started using the record while the user answered; the write is then
    // rolled back and refused.
    if (deletion.inUse()) {
        writing.rollback();
        refuse(name);
        return;
    }
    // remove runs before the commit, so its count refresh reads inside the same unit of work.
    deletion.remove();
    writing.commit();
}

void TSettingForm::insertPositionActionExecute()
{
    TPositionForm editor(this);
    while (ModalDialog::exec(editor) == QDialog::Accepted) {
        UnitOfWork writing(m_db);
        const POsition position = editor.record();
        if (PositionTable::findByName(m_db, position.name)) {
            writing.rollback();
            refuseName(editor.name, QStringLiteral("職位已存在."));
            continue;
        }
        // insert returns the new oid, under which the office hours are stored in the same unit of
        // work.
        const std::int64_t oid = PositionTable::insert(m_db, position);
        // Hours are written only when the grid was touched; an untouched new position gets no
        // office-hour records.
        if (editor.hoursChanged) {
            OfficeHourTable::replaceOfPosition(m_db, oid, editor.hours().toRecords());
        }
        showPositionCount();
        writing.commit();
        return;
    }
}

void TSettingForm::updatePositionActionExecute()
{
    TPositionSearchForm search(m_db, this);
    const std::int64_t oid = pick(search);
    if (oid == 0) {
        return;
    }
    TPositionForm editor(this);
    UnitOfWork reading(m_db, UnitOfWork::Read);
    const std::optional<POsition> picked = PositionTable::find(m_db, oid);
    // The position and its hours are read together in one read unit of work.
    const std::vector<OfficeHour> hours = OfficeHourTable::ofPosition(m_db, oid);
    reading.commit();
    if (!picked) {
        return;
    }
    editor.setRecord(*picked);
    // setHours blocks the grid's change signal, so loading leaves hoursChanged false until the
    // user edits or clicks.
    editor.setHours(OfficeHourGrid::fromRecords(hours));
    while (ModalDialog::exec(editor) == QDialog::Accepted) {
        UnitOfWork writing(m_db);
        const std::optional<POsition> stored = PositionTable::find(m_db, oid);
        if (!stored) {
            return;
        }
        POsition changed = editor.record();
        changed.oid = oid;
        if (changed.name != stored->name && PositionTable::findByName(m_db, changed.name)) {
            writing.rollback();
            refuseName(editor.name, QStringLiteral("職位已存在."));
            continue;
        }
        // Hours are replaced before the position row is updated, and both are committed together.
        if (editor.hoursChanged) {
            OfficeHourTable::replaceOfPosition(m_db, oid, editor.hours().toRecords());
        }
        PositionTable::update(m_db, changed);
        writing.commit();
        return;
    }
}

void TSettingForm::deletePositionActionExecute()
{
    TPositionSearchForm search(m_db, this);
    const std::int64_t oid = pick(search);
    if (oid == 0) {
        return;
    }
    runDelete({[this, oid]() -> std::optional<QString> {
                   const std::optional<POsition> position = PositionTable::find(m_db, oid);
                   return position ? std::optional(QString::fromStdString(position->name)) : std::nullopt;
               },
               [this, oid] { return PositionTable::isHeld(m_db, oid); }, QStringLiteral("職位"),
               QStringLiteral("有員工使用, 不能刪除."), QStringLiteral("刪除職位"),
               [this, oid] {
                   PositionTable::remove(m_db, oid);
                   showPositionCount();
               }});
}

std::optional<QString> TSettingForm::fillEmployeeEditor(TEmployeeForm& editor, const Employee* stored)
{
    // Runs inside the caller's read unit of work.
    const std::vector<Branch> branches = BranchTable::all(m_db);
    const std::vector<POsition> positions = PositionTable::all(m_db);
    // An employee needs at least one branch and one position; the caller shows the returned text
    // and opens no editor.
    if (branches.empty()) {
        return QStringLiteral("必須先輸入分行資料.");
    }
    if (positions.empty()) {
        return QStringLiteral("必須先輸入職位資料.");
    }
    // Lists go in first, so the places passed to setRecord index into them.
    editor.setLists(namesOf(branches), namesOf(positions));
    if (stored) {
        // A stored branch or position no longer in the list maps to place 0, the first entry.
        editor.setRecord(*stored, placeOf(branches, stored->branch), placeOf(positions, stored->position));
    }
    // Who already has a finger just taken, so that two employees never share one.
    const std::int64_t self = stored ? stored->oid : 0;
    // Opens its own read unit of work each time, since it runs while the editor is open; an empty
    // string means no other owner.
    editor.fingerOwner = [this, self](const std::vector<std::uint8_t>& finger) {
        UnitOfWork reading(m_db, UnitOfWork::Read);
        const std::optional<Employee> owner = EnrolledFingers::ownerOf(m_db, finger, self);
        reading.commit();
        return owner ? QString::fromStdString(owner->name) : QString();
    };
    return std::nullopt;
}

std::optional<std::pair<QLineEdit*, QString>> TSettingForm::employeeRefusal(TEmployeeForm& editor,
                                                                            const Employee* stored)
{
    // Non-numeric text gives 0 from toInt.
    const std::int32_t number = editor.id->text().toInt();
    // Skipped when an edited employee keeps their own number.
    if ((!stored || number != stored->id) && EmployeeTable::findByNumber(m_db, number)) {
        return std::pair(editor.id, QStringLiteral("員工編號已存在."));
    }
    // Only a newly typed password is tested: the box still holding the stored hash is no password.
    const std::string typed = editor.password->text().toStdString();
    if (typed.empty() || (stored && typed == stored->password)) {
        return std::nullopt;
    }
    // A typed password that already logs someone in is refused unless that someone is the employee
    // being edited.
    const std::optional<Employee> holder = LoginGate::login(m_db, typed);
    if (holder && (!stored || holder->oid != stored->oid)) {
        return std::pair(editor.password, QStringLiteral("員工登入密碼已存在."));
    }
    return std::nullopt;
}

Employee TSettingForm::employeeToStore(const TEmployeeForm& editor, const Employee* stored)
{
    Employee employee = editor.record();
    // Places map back through a fresh read of all branches and positions, taken in the order the
    // combo boxes were filled from.
    employee.branch = oidAt(BranchTable::all(m_db), editor.branch->currentIndex());
    employee.position = oidAt(PositionTable::all(m_db), editor.position->currentIndex());
    const std::string typed = editor.password->text().toStdString();
    // A box still holding the stored hash keeps it as it is; any other non-empty text is hashed
    // first.
    if (stored && typed == stored->password) {
        employee.password = stored->password;
    } else if (!typed.empty()) {
        employee.password = PasswordHash::hash(typed);
    }
    // A newly taken finger wins; otherwise an edited employee keeps the stored one.
    if (!editor.fingerTemplate.empty()) {
        employee.finger = editor.fingerTemplate;
    } else if (stored) {
        employee.finger = stored->finger;
    }
    if (stored) {
        // Carrying the stored oid makes update target that record.
        employee.oid = stored->oid;
    }
    return employee;
}

void TSettingForm::insertEmployeeActionExecute()
{
    TEmployeeForm editor(this);
    UnitOfWork reading(m_db, UnitOfWork::Read);
    const std::optional<QString> missing = fillEmployeeEditor(editor, nullptr);
    // Suggests the next number: a highest of 57 gives 58; the user may change it and
    // employeeRefusal tests it again.
    editor.id->setText(QString::number(EmployeeTable::highestNumber(m_db) + 1));
    reading.commit();
    // Checked only after the read is committed, so the message is not shown inside it.
    if (missing) {
        TYesNoForm::showMessage(*missing, this);
        return;
    }
    while (ModalDialog::exec(editor) == QDialog::Accepted) {
        UnitOfWork writing(m_db);
        // Refusals are tested inside the write; the pair gives the box to focus and the message.
        if (const auto refusal = employeeRefusal(editor, nullptr)) {
            writing.rollback();
            refuseName(refusal->first, refusal->second);
            continue;
        }
        EmployeeTable::insert(m_db, employeeToStore(editor, nullptr));
        showEmployeeCount();
        writing.commit();
        editor.fingerTemplate.clear();
        return;
    }
}

void TSettingForm::updateEmployeeActionExecute()
{
    TEmployeeSearchForm search(m_db, this);
    const std::int64_t oid = pick(search);
    if (oid == 0) {
        return;
    }
    TEmployeeForm editor(this);
    UnitOfWork reading(m_db, UnitOfWork::Read);
    const std::optional<Employee> picked = EmployeeTable::find(m_db, oid);
    // The editor is filled only when the picked employee still exists.
    const std::optional<QString> missing = picked ? fillEmployeeEditor(editor, &*picked) : std::nullopt;
    reading.commit();
    if (!picked) {
        return;
    }
    if (missing) {
        TYesNoForm::showMessage(*missing, this);
        return;
    }
    while (ModalDialog::exec(editor) == QDialog::Accepted) {
        UnitOfWork writing(m_db);
        const std::optional<Employee> stored = EmployeeTable::find(m_db, oid);
        if (!stored) {
            return;
        }
        // Tested against the record re-read under the write, so the unchanged-number and
        // unchanged-password cases compare with current data.
        if (const auto refusal = employeeRefusal(editor, &*stored)) {
            writing.rollback();
            refuseName(refusal->first, refusal->second);
            continue;
        }
        EmployeeTable::update(m_db, employeeToStore(editor, &*stored));
        writing.commit();
        editor.fingerTemplate.clear();
        return;
    }
}

void TSettingForm::deleteEmployeeActionExecute()
{
    TEmployeeSearchForm search(m_db, this);
    const std::int64_t oid = pick(search);
    if (oid == 0) {
        return;
    }
    runDelete({[this, oid]() -> std::optional<QString> {
                   const std::optional<Employee> employee = EmployeeTable::find(m_db, oid);
                   // Employees are named by their number in the question and refusal; any work
                   // record blocks the deletion.
                   return employee ? std::optional(QString::number(employee->id)) : std::nullopt;
               },
               [this, oid] { return WorkTable::hasAnyOf(m_db, oid); }, QStringLiteral("員工編號"),
               QStringLiteral("有上班記錄, 不能刪除."), QStringLiteral("刪除員工編號"),
               [this, oid] {
                   EmployeeTable::remove(m_db, oid);
                   showEmployeeCount();
               }});
}

void TSettingForm::reportActionExecute()
{
    // 0 stands for no logged-in employee and is passed as nothing.
    TTCReportForm window(m_db, this, loginEmployee != 0 ? std::optional(loginEmployee) : std::nullopt);
    ModalDialog::exec(window);
}

void TSettingForm::backupActionExecute()
{
    TBackupForm window(m_db, this);
    ModalDialog::exec(window);
}

void TSettingForm::removeHistoryActionExecute()
{
    THistoryForm window(m_db, this);
    ModalDialog::exec(window);
}

void TSettingForm::exitActionExecute()
{
    close();
}
