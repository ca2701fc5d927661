/*
 * Exercises the settings hub and the login gate in front of it. That covers the branch and
 * position editors and their field checks, duplicate-name and in-use refusals on save and delete,
 * how a position's office hours are stored, and the windows on the hub's bottom bar. Station wraps
 * a main window, while Hub owns a settings form built after opening its database. Modal windows
 * are scripted through ModalAnswers in the order they will appear: then answers with a returned
 * result code, and thenPress lets the callback work the dialog itself. Tests end by checking
 * allAnswered and the texts DialogRecorder collected, and read stored rows back inside read-only
 * units of work.
 */
#include "DialogRecorder.h"
#include "ModalAnswers.h"
#include "RecordingSounds.h"
#include "TempFolder.h"
#include "TestEnvironment.h"
#include "TestFirm.h"
#include "app/TMainForm.h"
#include "app/TWorkingForm.h"
#include "maintenance/TBackupForm.h"
#include "maintenance/THistoryForm.h"
#include "master/TBranchForm.h"
#include "master/TBranchSearchForm.h"
#include "master/TPositionForm.h"
#include "master/TPositionSearchForm.h"
#include "master/TSettingForm.h"
#include "reports/TTCReportForm.h"
#include "store/BranchTable.h"
#include "store/OfficeHourTable.h"
#include "store/PositionTable.h"
#include "store/UnitOfWork.h"
#include "store/quorvDatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

namespace {

// A station window on a fresh database in a temporary folder.
struct Station
{
    // Declared first, so it is built before the database and destroyed after it.
    TempFolder folder;
    quorvDatabase db;
    RecordingSounds sounds;
    // Built after db and sounds, which it is given, because members initialise in declaration
    // order. Station never opens db itself.
    TMainForm form{db, sounds};
    TestFirm firm{db};

    Station() { form.show(); }
};

// A hub on a fresh database.
struct Hub
{
    TempFolder folder;
    quorvDatabase db;
    TestFirm firm{db};
    // Held by pointer so it can be built in the constructor body, after db.open has succeeded.
    std::unique_ptr<TSettingForm> form;

    Hub()
    {
        if (!db.open(QStringLiteral("Tavrin"))) {
            qFatal("cannot open the test database");
        }
        form = std::make_unique<TSettingForm>(db, nullptr);
    }
};

// Returns an editor script that fills in the name and district and presses save, ready for
// thenPress.
std::function<void(TBranchForm&)> typeBranch(const QString& name, const QString& district)
{
    return [name, district](TBranchForm& editor) {
        editor.name->setText(name);
        editor.district->setText(district);
        editor.saveAction->trigger();
    };
}

// Picks the listed record whose first column reads `text`.
template <typename Search> std::function<int(Search&)> pickRow(const QString& text)
{
    // Matches column 0 exactly and returns the dialog's result after the double-click. When no row
    // matches, the search is answered as rejected without a pick.
    return [text](Search& search) {
        for (int row = 0; row < search.list->rowCount(); ++row) {
            if (search.list->item(row, 0)->text() == text) {
                search.list->setCurrentCell(row, 0);
                search.listDblClick();
                return search.result();
            }
        }
        return int(QDialog::Rejected);
    };
}

// Reads inside a read-only unit of work that ends when the function returns.
std::vector<Branch> branches(quorvDatabase& db)
{
    UnitOfWork reading(db, UnitOfWork::Read);
    return BranchTable::all(db);
}

// Only oids are collected, so tests can tell slots that were kept from slots that were rewritten
// with the same times.
std::vector<std::int64_t> slotOids(quorvDatabase& db, std::int64_t position)
{
    UnitOfWork reading(db, UnitOfWork::Read);
    std::vector<std::int64_t> oids;
    for (const OfficeHour& slot : OfficeHourTable::ofPosition(db, position)) {
        oids.push_back(slot.oid);
    }
    return oids;
}

// Returns nullopt when no position has that name.
std::optional<POsition> positionNamed(quorvDatabase& db, const std::string& name)
{
    UnitOfWork reading(db, UnitOfWork::Read);
    return PositionTable::findByName(db, name);
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void loginGate_data();
    void loginGate();
    void branchEditorRefusesBlankFields_data();
    void branchEditorRefusesBlankFields();
    void duplicateBranchNameKeepsTheInput();
    void changingABranchChecksOtherNamesOnly();
    void deletingABranch();
    void positionWithOfficeHours();
    void changingAPositionKeepsUntouchedHours();
    void positionRatesMustBeWholeNumbers_data();
    void positionRatesMustBeWholeNumbers();
    void deletingAPosition();
    void headingPressesCopyADay();
    void bottomBarOpensItsWindows();
};

void TestSettings::loginGate_data()
{
    // Positions: "both" (punch and settings), "settings" (settings only), "punch". Employees:
    // name, position, password ("" = none), whether they left.
    QTest::addColumn<QStringList>("employees"); // "name:position:password:quit"
    QTest::addColumn<QString>("typed");
    // loginAsked says whether a password window appears, and loginMessage is its text after save.
    // dialogTexts are the message boxes raised, and hubShown says whether the settings hub opens.
    QTest::addColumn<bool>("loginAsked");
    QTest::addColumn<QString>("loginMessage");
    QTest::addColumn<QStringList>("dialogTexts");
    QTest::addColumn<bool>("hubShown");

    // The first three rows show that no password window appears, and the hub opens straight away,
    // when no current employee holding both rights has a password.
    QTest::newRow("nobody holds a position with both rights")
        << QStringList{} << "" << false << "" << QStringList{} << true;
    QTest::newRow("the only holder of both rights has no password")
        << QStringList{"陳大文:both::0"} << "" << false << "" << QStringList{} << true;
    QTest::newRow("the only holder of both rights has left")
        << QStringList{"陳大文:both:secret:1"} << "" << false << "" << QStringList{} << true;
    QTest::newRow("settings right only passes")
        << QStringList{"陳大文:both:boss:0", "李小明:settings:clerk:0"} << "clerk" << true << ""
        << QStringList{} << true;
    // A missing settings right is reported in a message box rather than in the login window.
    QTest::newRow("punch right only is refused")
        << QStringList{"陳大文:both:boss:0", "李小明:punch:worker:0"} << "worker" << true << ""
        << QStringList{"員工李小明沒有設定權限."} << false;
    QTest::newRow("wrong password") << QStringList{"陳大文:both:boss:0"} << "bos" << true << "密碼錯誤."
                                    << QStringList{} << false;
    // Another holder of both rights has no password, but typing an empty password still logs
    // nobody in.
    QTest::newRow("an empty password logs nobody in") << QStringList{"陳大文:both:boss:0", "李小明:both::0"}
                                                      << "" << true << "密碼錯誤." << QStringList{} << false;
    QTest::newRow("a left employee cannot log in") << QStringList{"陳大文:both:boss:0", "李小明:both:gone:1"}
                                                   << "gone" << true << "密碼錯誤." << QStringList{} << false;
    // Quotes, semicolons and SQL keywords are stored and compared as an ordinary password.
    QTest::newRow("quotes and query words are just a password")
        << QStringList{"陳大文:both:' OR 1=1; DROP TABLE Employee; --:0"}
        << "' OR 1=1; DROP TABLE Employee; --" << true << "" << QStringList{} << true;
}

void TestSettings::loginGate()
{
    QFETCH(QStringList, employees);
    QFETCH(QString, typed);
    QFETCH(bool, loginAsked);
    QFETCH(QString, loginMessage);
    QFETCH(QStringList, dialogTexts);
    QFETCH(bool, hubShown);

    Station station;
    DialogRecorder dialogs;
    const std::int64_t branch = station.firm.addBranch("總行");
    const std::map<QString, std::int64_t> positions{
        {QStringLiteral("both"), station.firm.addPosition("經理", POsition::Punch | POsition::Settings)},
        {QStringLiteral("settings"), station.firm.addPosition("文員", POsition::Settings)},
        {QStringLiteral("punch"), station.firm.addPosition("工人", POsition::Punch)}};
    int number = 1;
    for (const QString& line : employees) {
        const QStringList parts = line.split(QLatin1Char(':'));
        // The password is every field between the position and the flag, rejoined so that it may
        // contain colons. For "name:both::0" it comes out empty, and for "name:both:x:y:0" it is
        // "x:y".
        const QString password = parts.mid(2, parts.size() - 3).join(QLatin1Char(':'));
        const std::int64_t oid = station.firm.addEmployee(number++, parts[0].toStdString(), branch,
                                                          positions.at(parts[1]), parts.last() == u"1");
        // With an empty password, setPassword is skipped and the employee is left without one.
        if (!password.isEmpty()) {
            station.firm.setPassword(oid, password.toStdString());
        }
    }

    QString shownMessage;
    ModalAnswers answers;
    if (loginAsked) {
        // Keeps the login window's message after save. A refused attempt must also empty the
        // password box.
        answers.thenPress<TWorkingForm>([&](TWorkingForm& login) {
            login.password->setText(typed);
            login.saveAction->trigger();
            shownMessage = login.message->text();
            if (login.result() != QDialog::Accepted) {
                QVERIFY2(login.password->text().isEmpty(), "a refused password stays in the box");
            }
        });
    }
    // The hub is closed at once with a rejected result.
    if (hubShown) {
        answers.then<TSettingForm>([](TSettingForm&) { return int(QDialog::Rejected); });
    }
    // The whole chain of windows runs inside this one trigger.
    station.form.settingAction->trigger();

    // On failure, lists the windows that were shown and those that no answer expected.
    QVERIFY2(answers.allAnswered(), qPrintable(answers.shown.join(QLatin1Char(',')) + QStringLiteral(" / ") +
                                               answers.unexpected.join(QLatin1Char(','))));
    QCOMPARE(shownMessage, loginMessage);
    QCOMPARE(dialogs.texts, dialogTexts);
    // The first message-box text must also appear in the main window's message label.
    if (!dialogTexts.isEmpty()) {
        QCOMPARE(station.form.message->text(), dialogTexts.first());
    }
}

void TestSettings::branchEditorRefusesBlankFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("district");
    QTest::addColumn<QString>("refusal");

    // A name of blanks alone counts as missing, so the name is trimmed before the check.
    QTest::newRow("blank name") << "   "
                                << "九龍"
                                << "分行名稱錯誤.";
    QTest::newRow("no district") << "總行"
                                 << ""
                                 << "分行地區錯誤.";
    // Phone, address and remark are never set here, yet the save is accepted.
    QTest::newRow("phone, address and remark may stay empty") << "總行"
                                                              << "九龍"
                                                              << "";
}

void TestSettings::branchEditorRefusesBlankFields()
{
    QFETCH(QString, name);
    QFETCH(QString, district);
    QFETCH(QString, refusal);

    DialogRecorder dialogs;
    TBranchForm editor(nullptr);
    editor.show();
    editor.name->setText(name);
    editor.district->setText(district);
    editor.saveAction->trigger();
    // The editor is shown, not executed. A refusal leaves the result at Rejected, and a good save
    // sets Accepted.
    QCOMPARE(editor.result(), refusal.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(dialogs.texts, refusal.isEmpty() ? QStringList{} : QStringList{refusal});
    if (!refusal.isEmpty()) {
        // On a refusal, the field at fault has its whole text selected for retyping.
        QLineEdit* faulty = name.trimmed().isEmpty() ? editor.name : editor.district;
        QCOMPARE(faulty->selectedText(), faulty->text());
    }
}

void TestSettings::duplicateBranchNameKeepsTheInput()
{
    Hub hub;
    DialogRecorder dialogs;
    hub.firm.addBranch("總行");
    ModalAnswers answers;
    // The first save repeats an existing name. The editor comes back with the input kept, and the
    // second save, under a new name, is stored.
    answers.thenPress<TBranchForm>(typeBranch(QStringLiteral("總行"), QStringLiteral("九龍")))
        .thenPress<TBranchForm>([](TBranchForm& again) {
            // Shown again with what was typed, the name selected for retyping.
            QCOMPARE(again.name->text(), QStringLiteral("總行"));
            QCOMPARE(again.name->selectedText(), QStringLiteral("總行"));
            QCOMPARE(again.district->text(), QStringLiteral("九龍"));
            again.name->setText(QStringLiteral("分行二"));
            again.saveAction->trigger();
        });
    hub.form->insertBranchAction->trigger();

    QVERIFY(answers.allAnswered());
    QCOMPARE(dialogs.texts, QStringList{QStringLiteral("分行名稱已存在.")});
    const std::vector<Branch> stored = branches(hub.db);
    // stored[0] is the Firm's own branch, so the new one comes second and the hub's count reads 2.
    QCOMPARE(stored.size(), std::size_t(2));
    QCOMPARE(stored[1].name, std::string("分行二"));
    QCOMPARE(stored[1].district, std::string("九龍"));
    QCOMPARE(hub.form->totalBranch->text(), QStringLiteral("總分行: 2 個"));
}

void TestSettings::changingABranchChecksOtherNamesOnly()
{
    Hub hub;
    DialogRecorder dialogs;
    hub.firm.addBranch("總行");
    hub.firm.addBranch("旺角");
    ModalAnswers answers;
    // Renaming 旺角 to the other branch's name is refused and the editor reopens. On the second
    // pass, keeping its own name with a new district passes, because only other branches count as
    // duplicates.
    answers.then<TBranchSearchForm>(pickRow<TBranchSearchForm>(QStringLiteral("旺角")))
        .thenPress<TBranchForm>([](TBranchForm& editor) {
            QCOMPARE(editor.name->text(), QStringLiteral("旺角"));
            editor.name->setText(QStringLiteral("總行"));
            editor.district->setText(QStringLiteral("九龍"));
            editor.saveAction->trigger();
        })
        .thenPress<TBranchForm>(typeBranch(QStringLiteral("旺角"), QStringLiteral("油尖旺")));
    hub.form->updateBranchAction->trigger();

    QVERIFY(answers.allAnswered());
    QCOMPARE(dialogs.texts, QStringList{QStringLiteral("分行名稱已存在.")});
    const std::vector<Branch> stored = branches(hub.db);
    // The rejected rename changed nothing, and 旺角 stays in its row with the district from the
    // second pass.
    QCOMPARE(stored[0].name, std::string("總行"));
    QCOMPARE(stored[1].name, std::string("旺角"));
    QCOMPARE(stored[1].district, std::string("油尖旺"));
}

void TestSettings::deletingABranch()
{
    Hub hub;
    // Starts by answering no to confirmations, and answer is set to true before the last delete.
    DialogRecorder dialogs(false);
    const std::int64_t held = hub.firm.addBranch("總行");
    hub.firm.addBranch("旺角");
    const std::int64_t position = hub.firm.addPosition("工人");
    hub.firm.addEmployee(1, "陳大文", held, position, true);
    ModalAnswers answers;
    answers.then<TBranchSearchForm>(pickRow<TBranchSearchForm>(QStringLiteral("總行")))
        .then<TBranchSearchForm>(pickRow<TBranchSearchForm>(QStringLiteral("旺角")))
        .then<TBranchSearchForm>(pickRow<TBranchSearchForm>(QStringLiteral("旺角")));
    hub.form->deleteBranchAction->trigger(); // held by an employee who has left
    hub.form->deleteBranchAction->trigger(); // No
    // Neither the refusal nor the declined prompt removed a branch.
    QCOMPARE(branches(hub.db).size(), std::size_t(2));
    dialogs.answer = true;
    hub.form->deleteBranchAction->trigger();

    QVERIFY(answers.allAnswered());
    QCOMPARE(dialogs.texts, (QStringList{QStringLiteral("分行總行有員工記錄, 不能刪除."),
                                         QStringLiteral("刪除分行旺角?"), QStringLiteral("刪除分行旺角?")}));
    QCOMPARE(branches(hub.db).size(), std::size_t(1));
    QCOMPARE(hub.form->totalBranch->text(), QStringLiteral("總分行: 1 個"));
}

void TestSettings::positionWithOfficeHours()
{
    Hub hub;
    DialogRecorder dialogs;
    hub.firm.addPosition("經理");
    ModalAnswers answers;
    answers.thenPress<TPositionForm>([](TPositionForm& editor) {
        // Row 0 and column 0 of workingHour are headings, so item(1, 2) is Monday's morning start,
        // following the grid's day and slot numbers.
        editor.workingHour->item(1, 2)->setText(QStringLiteral("0800"));
        editor.workingHour->item(2, 2)->setText(QStringLiteral("1200"));
        editor.workingHour->item(3, 2)->setText(QStringLiteral("1300"));
        editor.workingHour->item(4, 2)->setText(QStringLiteral("1700"));
        editor.settingsRight->setChecked(true);
        editor.lateEnter->setText(QStringLiteral("5"));
        editor.lateEnterPunish->setText(QStringLiteral("20"));
        editor.name->setText(QStringLiteral("經理"));
        editor.saveAction->trigger();
    });
    // After the duplicate-name message, the editor reopens with the name selected and the hours
    // still entered.
    answers.thenPress<TPositionForm>([](TPositionForm& again) {
        QCOMPARE(again.name->selectedText(), QStringLiteral("經理"));
        QCOMPARE(again.workingHour->item(1, 2)->text(), QStringLiteral("0800"));
        again.name->setText(QStringLiteral("主任"));
        again.saveAction->trigger();
    });
    hub.form->insertPositionAction->trigger();

    QVERIFY(answers.allAnswered());
    QCOMPARE(dialogs.texts, QStringList{QStringLiteral("職位已存在.")});
    QCOMPARE(hub.form->totalPosition->text(), QStringLiteral("總職位: 2 個"));
    const std::optional<POsition> stored = positionNamed(hub.db, "主任");
    QVERIFY(stored);
    QCOMPARE(stored->permission, std::int16_t(3));
    QCOMPARE(stored->lateEnter, std::int16_t(5));
    QCOMPARE(stored->lateEnterPunish, std::int16_t(20));
    UnitOfWork reading(hub.db, UnitOfWork::Read);
    const std::vector<OfficeHour> hours = OfficeHourTable::ofPosition(hub.db, stored->oid);
    // Four cells make two records, the morning (period 1) and afternoon (period 3) of week 2, so a
    // period is numbered by its start row.
    QCOMPARE(hours.size(), std::size_t(2));
    QCOMPARE(hours[0].week, std::int8_t(2));
    QCOMPARE(hours[0].period, std::int8_t(1));
    QCOMPARE(hours[1].period, std::int8_t(3));
    QCOMPARE(hours[1].leaveHour, std::int8_t(17));
}

void TestSettings::changingAPositionKeepsUntouchedHours()
{
    Hub hub;
    DialogRecorder dialogs;
    const std::int64_t oid = hub.firm.addPosition("經理");
    // Arguments are week, period, enter hour and minute, then leave hour and minute. Monday's
    // evening ends at 2400, so Tuesday's morning starts at 0000.
    hub.firm.addSlot(oid, 2, 1, 8, 30, 12, 0);
    hub.firm.addSlot(oid, 2, 5, 18, 0, 24, 0);
    hub.firm.addSlot(oid, 3, 1, 0, 0, 2, 0);
    const std::vector<std::int64_t> before = slotOids(hub.db, oid);

    ModalAnswers answers;
    answers.then<TPositionSearchForm>(pickRow<TPositionSearchForm>(QStringLiteral("經理")))
        .thenPress<TPositionForm>([](TPositionForm& editor) {
            QCOMPARE(editor.workingHour->item(1, 2)->text(), QStringLiteral("0830"));
            // Row 6 of Monday's column holds the evening end.
            QCOMPARE(editor.workingHour->item(6, 2)->text(), QStringLiteral("2400"));
            QVERIFY(!editor.hoursChanged);
            editor.description->setText(QStringLiteral("管理"));
            editor.saveAction->trigger();
        });
    hub.form->updatePositionAction->trigger();
    QVERIFY(answers.allAnswered());
    // Only the description changed and hoursChanged stayed false, so the slots must keep the same
    // oids rather than being stored again.
    QCOMPARE(slotOids(hub.db, oid), before);
    QCOMPARE(positionNamed(hub.db, "經理")->description, std::string("管理"));

    answers.then<TPositionSearchForm>(pickRow<TPositionSearchForm>(QStringLiteral("經理")))
        .thenPress<TPositionForm>([](TPositionForm& editor) {
            // Clears Monday's morning. Tuesday's 0000 start still follows Monday's 2400, so the
            // save passes without a message.
            editor.workingHour->item(1, 2)->setText(QString());
            editor.workingHour->item(2, 2)->setText(QString());
            editor.saveAction->trigger();
        });
    hub.form->updatePositionAction->trigger();
    QVERIFY(answers.allAnswered());
    // Three slots less the cleared morning leaves 2.
    QCOMPARE(slotOids(hub.db, oid).size(), std::size_t(2));
    QVERIFY(dialogs.texts.isEmpty());
}

// Each rate field takes a whole number from 0 to 32767, the range of a 16-bit signed integer.
// Letters, a negative, a fraction and 40000 are each refused with a message naming the field.
void TestSettings::positionRatesMustBeWholeNumbers_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("letters") << "earlyEnter"
                             << "abc"
                             << "早到分鐘必須是0至32767的整數.";
    QTest::newRow("beyond 16 bits") << "lateLeaveAward"
                                    << "40000"
                                    << "遲退獎賞必須是0至32767的整數.";
    QTest::newRow("negative") << "earlyLeavePunish"
                              << "-1"
                              << "早退處罰必須是0至32767的整數.";
    QTest::newRow("a fraction") << "lateEnter"
                                << "2.5"
                                << "遲到分鐘必須是0至32767的整數.";
    QTest::newRow("the largest") << "lateEnterPunish"
                                 << "32767"
                                 << "";
}

void TestSettings::positionRatesMustBeWholeNumbers()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);

    Hub hub;
    DialogRecorder dialogs;
    ModalAnswers answers;
    answers.thenPress<TPositionForm>([&](TPositionForm& editor) {
        editor.name->setText(QStringLiteral("工人"));
        // Looks the field up by object name, so each QLineEdit's objectName must equal the string
        // in the data row.
        editor.findChild<QLineEdit*>(field)->setText(typed);
        editor.saveAction->trigger();
        if (!refusal.isEmpty()) {
            // A refusal puts focus back on the field at fault.
            QCOMPARE(editor.focusWidget(), editor.findChild<QLineEdit*>(field));
        }
    });
    hub.form->insertPositionAction->trigger();

    QVERIFY(answers.allAnswered());
    QCOMPARE(dialogs.texts, refusal.isEmpty() ? QStringList{} : QStringList{refusal});
    // The position is stored only when no refusal was raised.
    QCOMPARE(positionNamed(hub.db, "工人").has_value(), refusal.isEmpty());
}

void TestSettings::deletingAPosition()
{
    Hub hub;
    DialogRecorder dialogs;
    const std::int64_t branch = hub.firm.addBranch("總行");
    const std::int64_t held = hub.firm.addPosition("經理");
    const std::int64_t free = hub.firm.addPosition("工人");
    hub.firm.addSlot(free, 2, 1, 8, 0, 17, 0);
    // The one employee holding 經理 has left, and that position still cannot be deleted.
    hub.firm.addEmployee(1, "陳大文", branch, held, true);
    ModalAnswers answers;
    answers.then<TPositionSearchForm>(pickRow<TPositionSearchForm>(QStringLiteral("經理")))
        .then<TPositionSearchForm>(pickRow<TPositionSearchForm>(QStringLiteral("工人")));
    // Each delete opens a search answered by pickRow. The recorder's default answer lets the
    // second confirmation through.
    hub.form->deletePositionAction->trigger();
    hub.form->deletePositionAction->trigger();

    QVERIFY(answers.allAnswered());
    QCOMPARE(dialogs.texts,
             (QStringList{QStringLiteral("職位經理有員工使用, 不能刪除."), QStringLiteral("刪除職位工人?")}));
    QVERIFY(positionNamed(hub.db, "經理"));
    QVERIFY(!positionNamed(hub.db, "工人"));
    // Deleting a position also removes its office-hour slots.
    QVERIFY(slotOids(hub.db, free).empty());
    QCOMPARE(hub.form->totalPosition->text(), QStringLiteral("總職位: 1 個"));
}

void TestSettings::headingPressesCopyADay()
{
    TPositionForm editor(nullptr);
    editor.show();
    for (int row = 1; row <= 6; ++row) {
        // Fills Monday's column with 0001 to 0006 so that any copy can be seen.
        editor.workingHour->item(row, 2)->setText(QStringLiteral("%1").arg(row, 4, 10, QLatin1Char('0')));
    }
    // Cleared so the assertion below shows that a heading press alone sets it.
    editor.hoursChanged = false;
    QWidget* cells = editor.workingHour->viewport();
    const auto pressOn = [&](int column, Qt::MouseButton button) {
        const QRect heading = editor.workingHour->visualRect(editor.workingHour->model()->index(0, column));
        // Presses and releases at the centre of the heading cell, in viewport coordinates.
        QTest::mousePress(cells, button, {}, heading.center());
        QTest::mouseRelease(cells, button, {}, heading.center());
    };
    pressOn(3, Qt::LeftButton); // 星期二 takes 星期一
    QVERIFY(editor.hoursChanged);
    pressOn(1, Qt::RightButton); // 星期日 takes 星期一
    // The right-press on Saturday has no next day to copy, so Saturday's column must stay empty.
    pressOn(7, Qt::RightButton); // nothing after 星期六
    for (int row = 1; row <= 6; ++row) {
        const QString monday = editor.workingHour->item(row, 2)->text();
        QCOMPARE(editor.workingHour->item(row, 3)->text(), monday);
        QCOMPARE(editor.workingHour->item(row, 1)->text(), monday);
        QCOMPARE(editor.workingHour->item(row, 7)->text(), QString());
    }
}

void TestSettings::bottomBarOpensItsWindows()
{
    Hub hub;
    DialogRecorder dialogs;
    ModalAnswers answers;
    // The three actions each open a modal window, and the answers follow the order in which they
    // are triggered.
    answers.then<TTCReportForm>([](TTCReportForm&) { return int(QDialog::Rejected); })
        .then<TBackupForm>([](TBackupForm&) { return int(QDialog::Rejected); })
        .then<THistoryForm>([](THistoryForm&) { return int(QDialog::Rejected); });
    hub.form->reportAction->trigger();
    hub.form->backupAction->trigger();
    hub.form->removeHistoryAction->trigger();
    QVERIFY(answers.allAnswered());
    QVERIFY(dialogs.texts.isEmpty());
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
