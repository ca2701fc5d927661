/*
 * Tests the employee screens from end to end: the editor's key checks and save cleaning, the add,
 * change and delete actions of the setting form, fingerprint enrollment on a virtual scanner, and
 * clocking in at the station. Each test builds a Hub, queues answers for the modal dialogs it
 * expects, triggers one form action, and then checks the recorded message texts and the stored
 * rows. Scanner images are made from a finger number and an impression number, then handed to the
 * virtual device through an external tool. The queued answers must follow the order in which the
 * code opens its dialogs, and allAnswered confirms that none was left over.
 */
#include "DialogRecorder.h"
#include "FingerTemplate.h"
#include "MinutiaeExtractor.h"
#include "ModalAnswers.h"
#include "RecordingSounds.h"
#include "SyntheticFinger.h"
#include "TempFolder.h"
#include "TestEnvironment.h"
#include "TestFirm.h"
#include "app/TMainForm.h"
#include "finger/ScannerDisplay.h"
#include "finger/TFinger.h"
#include "master/TEmployeeForm.h"
#include "master/TEmployeeSearchForm.h"
#include "master/TSettingForm.h"
#include "output/TPrintPreviewForm.h"
#include "store/EmployeeTable.h"
#include "store/PasswordHash.h"
#include "store/UnitOfWork.h"
#include "store/quorvDatabase.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

// Runs the virtual scanner's tool.
void tool(const QStringList& arguments)
{
    QProcess process;
    // The program path comes from FTRSIM_TOOL. If the variable is unset, the program is empty and
    // the process never runs, so the wait below returns false.
    process.start(qEnvironmentVariable("FTRSIM_TOOL"), arguments);
    // A failing check here returns only from this helper. The calling test goes on running but is
    // already marked failed.
    QVERIFY(process.waitForFinished(30000));
    // The tool's error output becomes the failure message.
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
}

// The template the scanner library would enroll from three placements of a synthetic finger.
std::vector<std::uint8_t> enrolledFinger(int finger)
{
    // The same finger number always builds the same synthetic finger. The tests rely on this so
    // that impressions placed later on the scanner match a template enrolled here.
    const ftrsim::SyntheticFinger synthetic{std::uint32_t(finger)};
    std::vector<std::vector<engine::Minutia>> samples;
    for (std::uint32_t n = 1; n <= 3; ++n) {
        // Impressions 1 to 3 each get their own minutiae list, and toBytes then combines the three
        // lists into one template.
        samples.push_back(engine::MinutiaeExtractor::extract(synthetic.impression(n)));
    }
    return engine::FingerTemplate::toBytes(samples);
}

// A hub on a fresh database with one branch, one position and a plugged-in virtual scanner.
struct Hub
{
    // These temporary folders last as long as the Hub. The device folder holds the virtual
    // scanner, and the images folder holds the PGM files written by place.
    TempFolder folder;
    QTemporaryDir device;
    QTemporaryDir images;
    quorvDatabase db;
    // db is declared before firm, so it is built first and firm can use it.
    TestFirm firm{db};
    // Created last in the constructor, after the branch and position exist.
    std::unique_ptr<TSettingForm> form;
    // branch and position stay 0 when the Hub is built without lists.
    std::int64_t branch = 0;
    std::int64_t position = 0;

    // Passing false leaves the database without a branch or position, which is the case
    // noEditorWithoutBranchOrPosition needs.
    explicit Hub(bool withLists = true)
    {
        // The device path is exported before plug, so the tool and the scanner code both find the
        // same virtual device.
        qputenv("FTRSIM_DEVICE", device.path().toLocal8Bit());
        tool({QStringLiteral("plug")});
        // Without a database no test can run, so qFatal aborts the whole run.
        if (!db.open(QStringLiteral("Tavrin"))) {
            qFatal("cannot open the test database");
        }
        if (withLists) {
            branch = firm.addBranch("總行");
            position = firm.addPosition("職員");
        }
        form = std::make_unique<TSettingForm>(db, nullptr);
    }

    // Writes each impression as "<finger>-<impression>.pgm" and places it, in list order. For
    // example, finger 33 with impression 4 becomes "33-4.pgm".
    void place(int finger, const QList<int>& impressions)
    {
        for (int impression : impressions) {
            const QString path = images.filePath(QStringLiteral("%1-%2.pgm").arg(finger).arg(impression));
            std::string error;
            // If saving fails, the check returns from place, and the remaining impressions are
            // never placed.
            QVERIFY(ftrsim::SyntheticFinger(std::uint32_t(finger))
                        .impression(std::uint32_t(impression))
                        .savePgm(path.toStdString(), &error));
            tool({QStringLiteral("place"), path});
        }
    }

    // Adds the employee through the firm, then in one write unit reads the row back, puts in the
    // template from enrolledFinger and commits. It returns the row's oid, which is not the same as
    // the employee number.
    std::int64_t addEnrolled(std::int32_t id, const std::string& name, int finger)
    {
        const std::int64_t oid = firm.addEmployee(id, name, branch, position);
        UnitOfWork writing(db);
        Employee employee = *EmployeeTable::find(db, oid);
        employee.finger = enrolledFinger(finger);
        EmployeeTable::update(db, employee);
        writing.commit();
        return oid;
    }

    // Reads inside a read-only unit and returns a copy, so the caller can keep it after the unit
    // ends.
    Employee stored(std::int64_t oid)
    {
        UnitOfWork reading(db, UnitOfWork::Read);
        return *EmployeeTable::find(db, oid);
    }

    std::vector<Employee> employees()
    {
        UnitOfWork reading(db, UnitOfWork::Read);
        return EmployeeTable::all(db);
    }
};

// Builds an answer for the search dialog. It looks down column 0 for the number, selects that row
// and double-clicks it, then returns the dialog's own result. If no row matches, it returns
// Rejected, as if the search were cancelled.
std::function<int(TEmployeeSearchForm&)> pickNumber(std::int32_t id)
{
    return [id](TEmployeeSearchForm& search) {
        for (int row = 0; row < search.list->rowCount(); ++row) {
            if (search.list->item(row, 0)->text() == QString::number(id)) {
                search.list->setCurrentCell(row, 0);
                search.listDblClick();
                return search.result();
            }
        }
        return int(QDialog::Rejected);
    };
}

// Fills in the number and name and presses save. The lambda returns nothing, so the editor's own
// save decides how the dialog ends.
std::function<void(TEmployeeForm&)> typeEmployee(const QString& id, const QString& name)
{
    return [id, name](TEmployeeForm& editor) {
        editor.id->setText(id);
        editor.name->setText(name);
        editor.saveAction->trigger();
    };
}

} // namespace

class TestEmployees : public QObject
{
    Q_OBJECT

public:
    // QtTest calls initMain before it creates the application, so the environment is ready before
    // any widget exists.
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void keysCleanAndCheck_data();
    void keysCleanAndCheck();
    void savingStoresTheCleanedInput_data();
    void savingStoresTheCleanedInput();
    void overlongTextIsRefusedAsTyped_data();
    void overlongTextIsRefusedAsTyped();
    void noEditorWithoutBranchOrPosition();
    void proposedNumber_data();
    void proposedNumber();
    void changingTheNumber();
    void passwordBox();
    void deletingAnEmployee_data();
    void deletingAnEmployee();
    void enrollmentDialogTakesThreeSamples();
    void fakeFingerRaisesTheQuestion();
    void fakeFingerRefusedInTheEditorIsSaidSo();
    void enrolledEmployeeClocksInAtOnce();
    void failedReenrollmentKeepsTheStoredTemplate();
    void duplicateFingerIsQuestioned();
    void ownFingerTakenAgainIsNoDuplicate();
    void printsItselfThroughThePreview();
};

// field names the widget where Return is pressed. The rows show which field each key checks:
// Return in id checks id, in hkid checks name, and in password or urgentRelation checks salary.
// Cleaning drops blanks and commas and turns full-width digits into plain ones, so "12 3,4"
// becomes "1234" and "３５００" becomes "3500".
void TestEmployees::keysCleanAndCheck_data()
{
    QTest::addColumn<QString>("field"); // where Enter is pressed
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("salary");
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<QString>("checked"); // the field the key acted on
    QTest::addColumn<QString>("checkedText");
    QTest::newRow("id with blanks and a comma") << "id"
                                                << "12 3,4"
                                                << ""
                                                << "0"
                                                << ""
                                                << "id"
                                                << "1234";
    QTest::newRow("id with letters") << "id"
                                     << "12a-34"
                                     << ""
                                     << "0"
                                     << "員工編號錯誤."
                                     << "id"
                                     << "12a-34";
    QTest::newRow("id of zeros") << "id"
                                 << "0000"
                                 << ""
                                 << "0"
                                 << "員工編號錯誤."
                                 << "id"
                                 << "0000";
    QTest::newRow("ten digits") << "id"
                                << "1234567890"
                                << ""
                                << "0"
                                << "員工編號錯誤."
                                << "id"
                                << "1234567890";
    QTest::newRow("hkid tests the name") << "hkid"
                                         << "1"
                                         << "  "
                                         << "0"
                                         << "員工名稱錯誤."
                                         << "name"
                                         << "  ";
    QTest::newRow("password tests the salary") << "password"
                                               << "1"
                                               << "陳"
                                               << "12x"
                                               << "薪資錯誤."
                                               << "salary"
                                               << "12x";
    QTest::newRow("full-width salary") << "password"
                                       << "1"
                                       << "陳"
                                       << "３５００"
                                       << ""
                                       << "salary"
                                       << "3500";
    QTest::newRow("relation cleans the salary") << "urgentRelation"
                                                << "1"
                                                << "陳"
                                                << "3,500"
                                                << ""
                                                << "salary"
                                                << "3500";
}

void TestEmployees::keysCleanAndCheck()
{
    QFETCH(QString, field);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, salary);
    QFETCH(QString, message);
    QFETCH(QString, checked);
    QFETCH(QString, checkedText);
    // Collects the text of every message box shown while it exists.
    DialogRecorder dialogs;
    TEmployeeForm editor(nullptr);
    editor.id->setText(id);
    editor.name->setText(name);
    editor.salary->setText(salary);
    // Looks the widget up by object name. The check stops the row if no widget has that name.
    auto* pressed = editor.findChild<QWidget*>(field);
    QVERIFY(pressed);
    QTest::keyClick(pressed, Qt::Key_Return);

    QCOMPARE(dialogs.texts, message.isEmpty() ? QStringList() : QStringList{message});
    auto* actedOn = editor.findChild<QLineEdit*>(checked);
    QCOMPARE(actedOn->text(), checkedText);
    if (!message.isEmpty()) {
        // After a refusal, the whole bad text is selected so that typing replaces it.
        QCOMPARE(actedOn->selectedText(), checkedText); // selected for retyping
    }
}

// A null birth date stands for the picker's "no date", which is its minimum date. Trailing line
// breaks are cut, so "九龍\n\n" becomes "九龍" and "好\r\n" becomes "好". A text made only of line
// breaks, like "\n\n", is stored unchanged.
void TestEmployees::savingStoresTheCleanedInput_data()
{
    QTest::addColumn<QString>("salary");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QDate>("birth"); // null: the picker's "no date"
    QTest::addColumn<std::int32_t>("storedSalary");
    QTest::addColumn<std::string>("storedAddress");
    QTest::addColumn<std::string>("storedRemark");
    QTest::addColumn<int>("storedBirthYear"); // 0: no date
    QTest::newRow("salary with a comma")
        << "3,500"
        << ""
        << "" << QDate(1990, 1, 2) << 3500 << std::string() << std::string() << 1990;
    QTest::newRow("trailing line breaks")
        << "0"
        << "九龍\n\n"
        << "好\r\n"
        << QDate(1990, 1, 2) << 0 << std::string("九龍") << std::string("好") << 1990;
    QTest::newRow("line breaks only stay")
        << "0"
        << "\n\n"
        << "" << QDate(1990, 1, 2) << 0 << std::string("\n\n") << std::string() << 1990;
    QTest::newRow("born 1948") << "0"
                               << ""
                               << "" << QDate(1948, 5, 6) << 0 << std::string() << std::string() << 1948;
    QTest::newRow("no date") << "0"
                             << ""
                             << "" << QDate() << 0 << std::string() << std::string() << 0;
}

// The name limit is 20 characters and the remark limit is 200. A name of exactly 20 saves, and 21
// is refused with the limit message.
void TestEmployees::overlongTextIsRefusedAsTyped_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::newRow("name at its limit") << "name" << 20 << "";
    QTest::newRow("name beyond it") << "name" << 21 << "名稱最多 20 個字.";
    QTest::newRow("remark beyond it") << "remark" << 201 << "備註最多 200 個字.";
}

// A text longer than the windows and reports show is refused, never cut.
void TestEmployees::overlongTextIsRefusedAsTyped()
{
    QFETCH(QString, field);
    QFETCH(int, length);
    QFETCH(QString, message);
    DialogRecorder dialogs;
    TEmployeeForm editor(nullptr);
    editor.id->setText(QStringLiteral("1"));
    editor.name->setText(QStringLiteral("陳"));
    // Builds a text of exactly length copies of one character.
    const QString typed(length, QChar(u'字'));
    QWidget* edit = editor.findChild<QWidget*>(field);
    // A name is a line edit and a remark is a plain-text edit, so the text is set and read back
    // through whichever type the widget has.
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->setText(typed);
    else
        qobject_cast<QPlainTextEdit*>(edit)->setPlainText(typed);
    editor.saveAction->trigger();
    QCOMPARE(dialogs.texts, message.isEmpty() ? QStringList{} : QStringList{message});
    // A refused save leaves the editor open, and its result stays Rejected.
    QCOMPARE(editor.result(), message.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected));
    const auto* line = qobject_cast<QLineEdit*>(edit);
    // The typed text is still there in full, not cut to the limit.
    QCOMPARE(line ? line->text() : qobject_cast<QPlainTextEdit*>(edit)->toPlainText(), typed);
}

void TestEmployees::savingStoresTheCleanedInput()
{
    QFETCH(QString, salary);
    QFETCH(QString, address);
    QFETCH(QString, remark);
    QFETCH(QDate, birth);
    QFETCH(std::int32_t, storedSalary);
    QFETCH(std::string, storedAddress);
    QFETCH(std::string, storedRemark);
    QFETCH(int, storedBirthYear);
    Hub hub;
    DialogRecorder dialogs;
    ModalAnswers answers;
    answers.thenPress<TEmployeeForm>([&](TEmployeeForm& editor) {
        editor.name->setText(QStringLiteral("陳大文"));
        editor.salary->setText(salary);
        editor.address->setPlainText(address);
        editor.remark->setPlainText(remark);
        // An invalid row date becomes the picker's minimum date, which the editor treats as no
        // date.
        editor.birthDate->setDate(birth.isValid() ? birth : editor.birthDate->minimumDate());
        // Index 1 of the sex box is stored as false, as checked below.
        editor.sex->setCurrentIndex(1);
        editor.saveAction->trigger();
    });
    // Opens the editor. The thenPress answer above fills it in and saves.
    hub.form->insertEmployeeAction->trigger();

    QVERIFY(answers.allAnswered());
    QCOMPARE(dialogs.texts, QStringList());
    const std::vector<Employee> stored = hub.employees();
    QCOMPARE(stored.size(), std::size_t(1));
    QCOMPARE(stored[0].salary, storedSalary);
    QCOMPARE(stored[0].address, storedAddress);
    QCOMPARE(stored[0].remark, storedRemark);
    // A row without a birth date counts as year 0, to match the data column.
    QCOMPARE(stored[0].birthDate.isSet() ? stored[0].birthDate.year() : 0, storedBirthYear);
    QVERIFY(!stored[0].sex);
    QCOMPARE(stored[0].branch, hub.branch);
    QCOMPARE(stored[0].position, hub.position);
    // The count label updates right after the add.
    QCOMPARE(hub.form->totalEmployee->text(), QStringLiteral("總員工: 1 人"));
}

// Both lists are missing at first, yet only the branch message appears. The position is checked
// only after the branch exists, on the second trigger.
void TestEmployees::noEditorWithoutBranchOrPosition()
{
    Hub hub(false);
    DialogRecorder dialogs;
    ModalAnswers answers; // no editor may be shown
    hub.form->insertEmployeeAction->trigger();
    hub.firm.addBranch("總行");
    hub.form->insertEmployeeAction->trigger();

    QVERIFY(answers.allAnswered());
    QCOMPARE(dialogs.texts,
             (QStringList{QStringLiteral("必須先輸入分行資料."), QStringLiteral("必須先輸入職位資料.")}));
}

// The proposal is the highest stored number plus one, not the count and not the last added. With
// 17 then 3 stored, it proposes 18; with an empty table, it proposes 1.
void TestEmployees::proposedNumber_data()
{
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("empty table") << QList<int>() << "1";
    QTest::newRow("3 and 17") << QList<int>{17, 3} << "18";
}

void TestEmployees::proposedNumber()
{
    QFETCH(QList<int>, stored);
    QFETCH(QString, proposed);
    Hub hub;
    for (int id : stored) {
        hub.firm.addEmployee(id, "員工", hub.branch, hub.position);
    }
    QString shown;
    ModalAnswers answers;
    // Reads the proposed number and then rejects the editor, so nothing is saved.
    answers.then<TEmployeeForm>([&shown](TEmployeeForm& editor) {
        shown = editor.id->text();
        return int(QDialog::Rejected);
    });
    hub.form->insertEmployeeAction->trigger();
    QVERIFY(answers.allAnswered());
    QCOMPARE(shown, proposed);
}

void TestEmployees::changingTheNumber()
{
    Hub hub;
    DialogRecorder dialogs;
    hub.firm.addEmployee(1, "陳大文", hub.branch, hub.position);
    const std::int64_t changed = hub.firm.addEmployee(2, "李小明", hub.branch, hub.position);
    ModalAnswers answers;
    // First round: number 2 is saved under its own number with a new name, which is no clash.
    // Second round: it tries number 1, which another employee owns, so it is refused. The editor
    // reopens with "1" selected and the name kept, and saving as 5 succeeds.
    answers.then<TEmployeeSearchForm>(pickNumber(2))
        .thenPress<TEmployeeForm>(typeEmployee(QStringLiteral("2"), QStringLiteral("李明"))) // its own number
        .then<TEmployeeSearchForm>(pickNumber(2))
        .thenPress<TEmployeeForm>(typeEmployee(QStringLiteral("1"), QStringLiteral("李小明")))
        .thenPress<TEmployeeForm>([](TEmployeeForm& again) {
            QCOMPARE(again.id->selectedText(), QStringLiteral("1"));
            QCOMPARE(again.name->text(), QStringLiteral("李小明"));
            again.id->setText(QStringLiteral("5"));
            again.saveAction->trigger();
        });
    hub.form->updateEmployeeAction->trigger();
    // Checked between the two triggers to show the first round was stored before the second began.
    QCOMPARE(hub.stored(changed).name, std::string("李明"));
    hub.form->updateEmployeeAction->trigger();

    QVERIFY(answers.allAnswered());
    QCOMPARE(dialogs.texts, QStringList{QStringLiteral("員工編號已存在.")});
    QCOMPARE(hub.stored(changed).id, 5);
    QCOMPARE(hub.stored(changed).name, std::string("李小明"));
}

// Untouched, the box keeps the stored hash untested; another's password is refused; empty clears
// it.
void TestEmployees::passwordBox()
{
    Hub hub;
    DialogRecorder dialogs;
    const std::int64_t other = hub.firm.addEmployee(1, "陳大文", hub.branch, hub.position);
    hub.firm.setPassword(other, "1111");
    const std::int64_t edited = hub.firm.addEmployee(2, "李小明", hub.branch, hub.position);
    hub.firm.setPassword(edited, "2222");
    // This is the hash of "2222". Later rounds compare against it.
    const std::string hash = hub.stored(edited).password;
    // Whose password is the stored hash text itself: a test of the untouched box would refuse it.
    hub.firm.setPassword(hub.firm.addEmployee(3, "張三", hub.branch, hub.position), hash);
    const auto typePassword = [](const QString& password) {
        return [password](TEmployeeForm& editor) {
            editor.password->setText(password);
            editor.saveAction->trigger();
        };
    };
    ModalAnswers answers;
    // Round one changes only the salary, so the untouched password box must leave the hash alone.
    // Round two types employee 1's password "1111", which is refused, and the reopened editor
    // saves "3333". Round three saves an empty box, which clears the password.
    answers.then<TEmployeeSearchForm>(pickNumber(2))
        .thenPress<TEmployeeForm>([](TEmployeeForm& editor) {
            // The password box is masked.
            QCOMPARE(editor.password->echoMode(), QLineEdit::Password);
            editor.salary->setText(QStringLiteral("9000"));
            editor.saveAction->trigger();
        })
        .then<TEmployeeSearchForm>(pickNumber(2))
        .thenPress<TEmployeeForm>(typePassword(QStringLiteral("1111")))
        .thenPress<TEmployeeForm>(typePassword(QStringLiteral("3333")))
        .then<TEmployeeSearchForm>(pickNumber(2))
        .thenPress<TEmployeeForm>(typePassword(QString()));
    hub.form->updateEmployeeAction->trigger();
    QCOMPARE(hub.stored(edited).password, hash);
    QCOMPARE(hub.stored(edited).salary, 9000);
    hub.form->updateEmployeeAction->trigger();
    const std::string changed = hub.stored(edited).password;
    // The new hash verifies against the typed text, so a fresh hash was stored.
    QVERIFY(PasswordHash::verify(changed, "3333"));
    hub.form->updateEmployeeAction->trigger();

    QVERIFY(answers.allAnswered());
    QCOMPARE(dialogs.texts, QStringList{QStringLiteral("員工登入密碼已存在.")});
    QCOMPARE(hub.stored(edited).password, std::string());
}

void TestEmployees::deletingAnEmployee_data()
{
    // The number of rows left after the attempt shows the result: 1 means the deletion went ahead
    // after the question, and 2 means it was refused.
    QTest::addColumn<int>("work"); // 0 none, 1 open, 2 completed
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("left");
    QTest::newRow("no work") << 0 << QStringList{"刪除員工編號7?"} << 1;
    QTest::newRow("open work") << 1 << QStringList{"員工編號7有上班記錄, 不能刪除."} << 2;
    QTest::newRow("completed work") << 2 << QStringList{"員工編號7有上班記錄, 不能刪除."} << 2;
}

void TestEmployees::deletingAnEmployee()
{
    QFETCH(int, work);
    QFETCH(QStringList, texts);
    QFETCH(int, left);
    Hub hub;
    DialogRecorder dialogs;
    hub.firm.addEmployee(3, "陳大文", hub.branch, hub.position);
    const std::int64_t picked = hub.firm.addEmployee(7, "李小明", hub.branch, hub.position);
    const DateTime enter = DateTime::fromLocal(2024, 3, 4, 9, 0);
    if (work != 0) {
        // For open work, leaving equals entering; for completed work, leaving is 8 × 3600 = 28800
        // seconds later. Both cases block the deletion.
        hub.firm.addWork(picked, enter, work == 1 ? enter : enter.addSeconds(8 * 3600));
    }
    // The form is rebuilt after both employees exist, so its count label starts at 2. The final
    // label then shows how many were left.
    hub.form = std::make_unique<TSettingForm>(hub.db, nullptr); // counting the two
    ModalAnswers answers;
    // Only the search dialog needs an answer. The deletion question goes to the recorder, and with
    // its default answer the deletion goes ahead in the "no work" row.
    answers.then<TEmployeeSearchForm>(pickNumber(7));
    hub.form->deleteEmployeeAction->trigger();

    QVERIFY(answers.allAnswered());
    QCOMPARE(dialogs.texts, texts);
    QCOMPARE(hub.employees().size(), std::size_t(left));
    QCOMPARE(hub.form->totalEmployee->text(), QStringLiteral("總員工: %1 人").arg(left));
}

void TestEmployees::enrollmentDialogTakesThreeSamples()
{
    Hub hub;
    // All three impressions are queued before the dialog opens, and the enroll click takes them in
    // order.
    hub.place(31, {1, 2, 3});
    {
        TFinger dialog(nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("取指模系統"));
        QCOMPARE(dialog.size(), QSize(390, 562));
        QVERIFY(dialog.LabelProgressText->isHidden());
        QCOMPARE(dialog.LabelDLLVersion->text(), QStringLiteral("FTRAPI.dll version 0.1"));
        // While the dialog exists, the global MessageLabel points at it.
        QCOMPARE(MessageLabel, &dialog);
        dialog.show();
        dialog.ButEnrollClick();
        QVERIFY(dialog.templateRecord().dwSize > 0);
        QCOMPARE(dialog.LabelProgressText->text(), QStringLiteral("3 of 3"));
        QVERIFY(dialog.LabelProgressText->isVisible());
        // One progress step for each of the three samples.
        QCOMPARE(dialog.EnrollPB->value(), 3);
        QCOMPARE(dialog.LabelTextMessage->text(), QStringLiteral("把你手指離開指模機"));
        QVERIFY(dialog.ButExit->isEnabled());
    }
    // The block scope destroys the dialog before this check.
    QCOMPARE(MessageLabel, nullptr); // withdrawn with the dialog
}

void TestEmployees::fakeFingerRaisesTheQuestion()
{
    Hub hub;
    // Built with false, the recorder answers No to the continue question, so the fake sample is
    // refused.
    DialogRecorder dialogs(false);
    // Switches the virtual device to report a fake finger for the sample placed next.
    tool({QStringLiteral("fake")});
    hub.place(32, {1});
    TFinger dialog(nullptr);
    dialog.ButEnrollClick();
    QCOMPARE(dialogs.texts, QStringList{QStringLiteral("Fake finger detected. Continue process?")});
    QCOMPARE(dialog.templateRecord().dwSize, 0u);
    QCOMPARE(dialog.LabelTextMessage->text(), QStringLiteral("Fake finger was detected"));
    // The refusal is kept on the dialog so that callers can tell it apart from a read failure.
    QVERIFY(dialog.fakeFingerRefused());
}

// The editor says the sample was refused as a fake, not that the scanner cannot be read.
void TestEmployees::fakeFingerRefusedInTheEditorIsSaidSo()
{
    Hub hub;
    DialogRecorder dialogs(false);
    tool({QStringLiteral("fake")});
    hub.place(32, {1});
    TEmployeeForm editor(nullptr);
    editor.figerButton->click();
    QCOMPARE(dialogs.texts, (QStringList{QStringLiteral("Fake finger detected. Continue process?"),
                                         QStringLiteral("指模被拒絕: 疑似假手指.")}));
    QVERIFY(editor.fingerTemplate.empty());
}

// Added with a finger taken on the scanner (kept through a refused number), the employee clocks
// in with a fourth impression.
void TestEmployees::enrolledEmployeeClocksInAtOnce()
{
    Hub hub;
    DialogRecorder dialogs;
    hub.firm.addEmployee(1, "陳大文", hub.branch, hub.position);
    hub.place(33, {1, 2, 3});
    ModalAnswers answers;
    // The first save reuses number 1 and is refused. The reopened editor still holds the template
    // taken by the first click, and it saves as number 2 with that template.
    answers
        .thenPress<TEmployeeForm>([](TEmployeeForm& editor) {
            editor.id->setText(QStringLiteral("1"));
            editor.name->setText(QStringLiteral("阿明"));
            editor.figerButton->click();
            QVERIFY(!editor.fingerTemplate.empty());
            editor.saveAction->trigger();
        })
        .thenPress<TEmployeeForm>([](TEmployeeForm& again) {
            QVERIFY(!again.fingerTemplate.empty());
            again.id->setText(QStringLiteral("2"));
            again.saveAction->trigger();
        });
    hub.form->insertEmployeeAction->trigger();
    QVERIFY(answers.allAnswered());
    QCOMPARE(dialogs.texts, QStringList{QStringLiteral("員工編號已存在.")});
    // The second stored row is the one just added, and it carries the finger.
    QVERIFY(!hub.employees().at(1).finger.empty());
    // The setting form is released before the station opens on the same database.
    hub.form.reset();

    RecordingSounds sounds;
    TMainForm station(hub.db, sounds);
    station.punchPauseMilliseconds = 100;
    station.show();
    station.startAction->trigger();
    // Impression 4 is placed only after the prompt shows, so the station is already waiting when
    // the finger arrives.
    QTRY_COMPARE_WITH_TIMEOUT(station.prompt->text(), QStringLiteral("把你手指放在指模機上."), 15000);
    // Impression 4 was not used in enrollment, but it still matches the template built from
    // impressions 1 to 3 of finger 33.
    hub.place(33, {4});
    QTRY_COMPARE_WITH_TIMEOUT(station.message->text(), QStringLiteral("員工阿明上班了."), 15000);
    // Stops the station's punch loop before it is destroyed.
    station.endActionExecute();
}

// The first template is let go before the second enrollment, which fails: the stored one stays.
// The punch loop that follows, on an unplugged scanner, writes no scanner text anywhere.
void TestEmployees::failedReenrollmentKeepsTheStoredTemplate()
{
    Hub hub;
    DialogRecorder dialogs;
    // Stores a template from finger 34. The scanner then gets finger 35, so the first click in the
    // editor enrolls a different finger.
    const std::int64_t oid = hub.addEnrolled(4, "阿強", 34);
    const std::vector<std::uint8_t> before = hub.stored(oid).finger;
    hub.place(35, {1, 2, 3});
    ModalAnswers answers;
    answers.then<TEmployeeSearchForm>(pickNumber(4)).thenPress<TEmployeeForm>([](TEmployeeForm& editor) {
        QVERIFY(editor.fingerTemplate.empty()); // a stored template is not loaded
        editor.figerButton->click();
        QVERIFY(!editor.fingerTemplate.empty());
        // The scanner is unplugged between the two clicks, so the second enrollment fails and
        // empties the held template.
        tool({QStringLiteral("unplug")});
        editor.figerButton->click();
        QVERIFY(editor.fingerTemplate.empty());
        // Saving with an empty held template keeps the stored template, as the compare below
        // shows.
        editor.saveAction->trigger();
    });
    hub.form->updateEmployeeAction->trigger();
    QVERIFY(answers.allAnswered());
    // The failed read gives only this one message.
    QCOMPARE(dialogs.texts, QStringList{QStringLiteral("無法讀取指模機.")});
    QCOMPARE(hub.stored(oid).finger, before);
    // No enrollment dialog is left open once the editor is closed.
    QCOMPARE(MessageLabel, nullptr);
    hub.form.reset();

    RecordingSounds sounds;
    TMainForm station(hub.db, sounds);
    station.show();
    station.startAction->trigger();
    // On an unplugged scanner, the station shows that it cannot connect, and Start becomes usable
    // again.
    QTRY_COMPARE_WITH_TIMEOUT(station.prompt->text(), QStringLiteral("未能連接指模機"), 15000);
    QTRY_VERIFY(station.startAction->isEnabled());
    QVERIFY(!station.message->text().contains(QStringLiteral("Device not connected")));
    // Still only one message box, so the station's connect failure adds none.
    QCOMPARE(dialogs.texts.size(), 1);
}

void TestEmployees::duplicateFingerIsQuestioned()
{
    Hub hub;
    DialogRecorder dialogs(false);
    // Finger 36 is enrolled for employee 1 from impressions 1 to 3. Impressions 4 to 6 of the same
    // finger are then placed for the new employee.
    hub.addEnrolled(1, "陳大文", 36);
    hub.place(36, {4, 5, 6});
    ModalAnswers answers;
    // Only the name is typed, so the new employee saves under the proposed number.
    answers.thenPress<TEmployeeForm>([](TEmployeeForm& editor) {
        editor.name->setText(QStringLiteral("李小明"));
        editor.figerButton->click();
        QVERIFY(editor.fingerTemplate.empty()); // answered No
        editor.saveAction->trigger();
    });
    hub.form->insertEmployeeAction->trigger();

    QVERIFY(answers.allAnswered());
    QCOMPARE(dialogs.texts, QStringList{QStringLiteral("此指模已屬於員工陳大文, 仍要保留此指模?")});
    // The second row was saved without a finger, because of the No answer.
    QVERIFY(hub.employees().at(1).finger.empty());
}

// Enrolled again in the change editor, an employee's finger matches only the employee's own.
void TestEmployees::ownFingerTakenAgainIsNoDuplicate()
{
    Hub hub;
    DialogRecorder dialogs(false);
    // Finger 37 is stored from impressions 1 to 3. The change editor then enrolls it again from
    // impressions 4 to 6.
    const std::int64_t oid = hub.addEnrolled(1, "陳大文", 37);
    const std::vector<std::uint8_t> before = hub.stored(oid).finger;
    hub.place(37, {4, 5, 6});
    ModalAnswers answers;
    answers.then<TEmployeeSearchForm>(pickNumber(1)).thenPress<TEmployeeForm>([](TEmployeeForm& editor) {
        editor.figerButton->click();
        editor.saveAction->trigger();
    });
    hub.form->updateEmployeeAction->trigger();

    QVERIFY(answers.allAnswered());
    // No question is asked, since the only match is the employee being changed. Any text shown is
    // printed in the failure.
    QVERIFY2(dialogs.texts.isEmpty(), qPrintable(dialogs.texts.join(QLatin1Char('\n'))));
    const std::vector<std::uint8_t> after = hub.stored(oid).finger;
    QVERIFY(!after.empty());
    // The new template, built from other impressions, replaced the stored one.
    QVERIFY(after != before);
}

// The editor needs no database for this test, so no Hub is built.
void TestEmployees::printsItselfThroughThePreview()
{
    ModalAnswers answers;
    int pages = 0;
    // Records the page count from the preview and accepts it.
    answers.then<TPrintPreviewForm>([&pages](TPrintPreviewForm& preview) {
        pages = preview.pageCount();
        return int(QDialog::Accepted);
    });
    TEmployeeForm editor(nullptr);
    editor.printButton->click();
    QVERIFY(answers.allAnswered());
    QCOMPARE(pages, 1);
}

// QTEST_MAIN builds the application and runs the private slots in the order they are declared. The
// moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestEmployees)
#include "tst_employees.moc"
