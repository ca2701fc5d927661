/*
 * Tests correcting one attendance record from a report window's daily detail. A subclass of the
 * report window stands in for the user: it fills the editor with prepared texts and either saves
 * or leaves it. The test then compares the stored record, the redrawn detail row, any message, the
 * selected field and the change trail. The data-driven edit covers moved times, minute 59, night
 * records, untouched seconds, a cancel and each refusal. The other tests check what the trail
 * records, a record removed while the editor is open, WorkCorrection::applyTimeText on single time
 * texts, and the input mask of a time field.
 */
#include "DialogRecorder.h"
#include "MockClock.h"
#include "ReportFirm.h"
#include "TempFolder.h"
#include "TestEnvironment.h"
#include "reports/TTCReportForm.h"
#include "reports/TWorkForm.h"
#include "reports/WorkCorrection.h"
#include "store/UnitOfWork.h"
#include "store/WorkChangeTable.h"
#include "store/WorkTable.h"
#include "store/quorvDatabase.h"

#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

namespace {

// The report window whose editor is answered by the test: the typed texts, then save or cancel.
class EditingWindow : public TTCReportForm
{
public:
    using TTCReportForm::TTCReportForm;

    // Texts written into the editor once it opens, in the order enter time, leave time, late-enter
    // minutes, late-leave minutes, as the edit data lists them.
    WorkCorrection::Texts typed;
    // When false the save action is never triggered, so the form is not accepted and runWorkForm
    // reports false, standing for a cancel.
    bool save = true;
    // What the editor held as it opened, before typed replaced it, so a test can see that the
    // stored values were filled in.
    WorkCorrection::Texts shown;
    QString heading;
    // After the save: what the editor still holds, and which of its fields is selected.
    WorkCorrection::Texts kept;
    // Object name of the last of the four fields that has a selection after the save; it stays
    // empty when none has one, as every successful row of the edit data expects.
    QString selected;

protected:
    // Runs the editor at once instead of waiting for a user. It reads what the form shows, types,
    // optionally saves, then records what the form kept. The result follows the form's own
    // verdict, so a refused save counts as not saved, the same as a cancel.
    bool runWorkForm(TWorkForm& form) override
    {
        shown = form.texts();
        heading = form.heading->text();
        form.show();
        // Replaces all four texts at once, as though the user typed over every field.
        form.setTexts(typed);
        if (save)
            form.saveAction->trigger();
        // Read after the save, so a refusal can be checked to have kept every typed text.
        kept = form.texts();
        // The fields are looked at in turn; if more than one had a selection, the last one found
        // wins.
        for (const QLineEdit* edit : {form.enterTime, form.leaveTime, form.lateEnter, form.lateLeave}) {
            if (edit->hasSelectedText())
                selected = edit->objectName();
        }
        // Only a save that went through leaves the form accepted.
        return form.result() == QDialog::Accepted;
    }
};

// Reads the stamp as seconds since the epoch and writes it in local time to the second, so the
// checks compare readable text. For example, the stamp built from "2026-03-09 19:00:00" gives that
// same text back.
QString stampText(const DateTime& stamp)
{
    return QDateTime::fromSecsSinceEpoch(stamp.stamp()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// "enter|leave|lateEnter|lateLeave" of a stored record.
QString fieldsOf(const Work& work)
{
    // Each arg call fills the lowest placeholder still open: the two stamp texts take %1 and %2,
    // then lateEnter takes %3 and lateLeave %4, written as plain integers such as -60.
    return QStringLiteral("%1|%2|%3|%4")
        .arg(stampText(work.enter), stampText(work.leave))
        .arg(work.lateEnter)
        .arg(work.lateLeave);
}

// Cell texts of one row from column 1 on, so column 0, the ID the edit data leaves out, is
// skipped.
QStringList rowTexts(const QTableWidget& table, int row)
{
    QStringList cells;
    for (int column = 1; column < table.columnCount(); ++column)
        cells << table.item(row, column)->text();
    return cells;
}

} // namespace

class TestWorkEditor : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls this before it creates the application, so the environment is ready for
    // every test.
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void edit_data();
    void edit();
    void trailRecordsWhoAndWhat();
    void recordGoneMeanwhile();
    void applyTimeText_data();
    void applyTimeText();
    void maskedTimeKeepsTheBlank();
};

// Each row gives the record as written, the four texts typed, whether save is pressed, and what
// must follow. A refused or cancelled row expects the stored fields and the detail row exactly as
// before.
void TestWorkEditor::edit_data()
{
    QTest::addColumn<QString>("record");    // as ReportFirm writes it
    QTest::addColumn<QStringList>("typed"); // enterTime, leaveTime, lateEnter, lateLeave
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("row");      // the detail row after the edit, without its ID
    QTest::addColumn<QString>("selected"); // the field a refusal selects, the dialog kept open

    // The later fields are enter, leave, late-enter and late-leave minutes: 09:05 to 18:00, 5
    // minutes late on entry. All rows but two start from it.
    const QString morning = QStringLiteral("1|2026-03-09 09:05:00|2026-03-09 18:00:00|5|0");
    // Only the entry changes. The typed 5 minutes are stored as typed and are not worked out again
    // from 08:55. The summary's total column stays the same.
    QTest::newRow("entry moved, minutes kept") << morning << QStringList{"08:55", "18:00", "5", "0"} << true
                                               << "2026-03-09 08:55:00|2026-03-09 18:00:00|5|0"
                                               << ""
                                               << "08:55|遲到5分鐘|18:00|遲退0分鐘|5分鐘"
                                               << "";
    // Minute 59 stores second 59 for both times, 08:59:59 and 17:59:59, where other minutes store
    // second 0. Negative minutes such as -1 are kept as typed and shown in the row in their own
    // wording.
    QTest::newRow("minute 59 stores second 59") << morning << QStringList{"08:59", "17:59", "-1", "1"} << true
                                                << "2026-03-09 08:59:59|2026-03-09 17:59:59|-1|1"
                                                << ""
                                                << "08:59|早到1分鐘|17:59|早退1分鐘|沒有"
                                                << "";
    // A blank in the first hour place, as the mask leaves it for a one-digit hour, reads as 09:30.
    QTest::newRow("a blank before the hour") << morning << QStringList{" 9:30", "18:00", "30", "0"} << true
                                             << "2026-03-09 09:30:00|2026-03-09 18:00:00|30|0"
                                             << ""
                                             << "09:30|遲到30分鐘|18:00|遲退0分鐘|30分鐘"
                                             << "";
    // The typed 03:00 leave lands on 10 March, the day the stored leave already falls on, so the
    // record still ends after it starts.
    QTest::newRow("a night record keeps its next-day leave")
        << "1|2026-03-09 22:00:00|2026-03-10 02:00:00|0|0" << QStringList{"22:00", "03:00", "0", "-60"}
        << true << "2026-03-09 22:00:00|2026-03-10 03:00:00|0|-60"
        << ""
        << "22:00|早到0分鐘|03:00|遲退60分鐘|沒有"
        << "";
    // The leave text 21:01 matches the stored 21:01:36, so that stamp keeps its 36 seconds. The
    // changed entry gets second 0.
    QTest::newRow("an untouched time keeps its seconds")
        << "1|2026-03-09 09:05:00|2026-03-09 21:01:36|5|0" << QStringList{"08:55", "21:01", "5", "0"} << true
        << "2026-03-09 08:55:00|2026-03-09 21:01:36|5|0"
        << ""
        << "08:55|遲到5分鐘|21:01|遲退0分鐘|5分鐘"
        << "";
    // Texts are typed but save is never pressed: nothing is stored, no message is shown, and no
    // trail entry is written.
    QTest::newRow("cancel changes nothing") << morning << QStringList{"07:00", "19:00", "0", "0"} << false
                                            << "2026-03-09 09:05:00|2026-03-09 18:00:00|5|0"
                                            << ""
                                            << "09:05|遲到5分鐘|18:00|遲退0分鐘|5分鐘"
                                            << "";
    // Equal enter and leave stamps are refused. The leave field is left selected and the record is
    // not touched.
    QTest::newRow("equal stamps refused") << morning << QStringList{"12:00", "12:00", "5", "0"} << true
                                          << "2026-03-09 09:05:00|2026-03-09 18:00:00|5|0"
                                          << "上班時間與下班時間不可以相同."
                                          << "09:05|遲到5分鐘|18:00|遲退0分鐘|5分鐘"
                                          << "leaveTime";
    // A minute text must read as a 16-bit signed integer. The message carries that range, and the
    // late-enter field is selected.
    QTest::newRow("minutes that are no number") << morning << QStringList{"08:00", "18:00", "abc", "0"}
                                                << true << "2026-03-09 09:05:00|2026-03-09 18:00:00|5|0"
                                                << "遲到分鐘: 分鐘必須是 -32768 至 32767 之間的整數."
                                                << "09:05|遲到5分鐘|18:00|遲退0分鐘|5分鐘"
                                                << "lateEnter";
    // 32768 is one past the largest 16-bit value, so the late-leave field is refused and selected.
    QTest::newRow("minutes beyond 16 bits") << morning << QStringList{"08:00", "18:00", "0", "32768"} << true
                                            << "2026-03-09 09:05:00|2026-03-09 18:00:00|5|0"
                                            << "早退分鐘: 分鐘必須是 -32768 至 32767 之間的整數."
                                            << "09:05|遲到5分鐘|18:00|遲退0分鐘|5分鐘"
                                            << "lateLeave";
    // The mask's blanks alone make no time, so the entry field is refused.
    QTest::newRow("no time") << morning << QStringList{"  :  ", "18:00", "0", "0"} << true
                             << "2026-03-09 09:05:00|2026-03-09 18:00:00|5|0"
                             << "上班時間: 時間錯誤."
                             << "09:05|遲到5分鐘|18:00|遲退0分鐘|5分鐘"
                             << "enterTime";
    // Hour 25 and minute 99 are outside the clock, so the leave field is refused.
    QTest::newRow("no clock time") << morning << QStringList{"08:00", "25:99", "0", "0"} << true
                                   << "2026-03-09 09:05:00|2026-03-09 18:00:00|5|0"
                                   << "下班時間: 時間錯誤."
                                   << "09:05|遲到5分鐘|18:00|遲退0分鐘|5分鐘"
                                   << "leaveTime";
}

// The daily detail of employee 1 on 9 March, its first row edited through the window.
void TestWorkEditor::edit()
{
    QFETCH(QString, record);
    QFETCH(QStringList, typed);
    QFETCH(bool, save);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    QFETCH(QString, row);
    QFETCH(QString, selected);
    // Declared before the database, so the database is closed before the folder goes away.
    TempFolder folder;
    // Fixes the current time at 19:00 on the edited day.
    MockClock clock(ReportFirm::at(QStringLiteral("2026-03-09 19:00:00")));
    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    ReportFirm firm(db, 1);
    // addRecords returns the new oids in order. The oid of the single record is kept so it can be
    // read back from the table.
    const std::int64_t oid = firm.addRecords({record}).first();
    // Collects the texts of the dialogs shown from here on. They are compared with the one
    // expected message, or with none.
    DialogRecorder dialogs;
    EditingWindow window(db, nullptr);
    window.show();
    // The first summary row's column 7, read before the edit. The edit must leave it as it was.
    const QString summaryTotal = window.grid->item(0, 7)->text();
    window.showDetail(1);
    window.typed = {typed[0], typed[1], typed[2], typed[3]};
    window.save = save;

    // True only when save was pressed and no refusal came.
    QCOMPARE(window.editDetailRow(1), save && message.isEmpty());
    // Read from the table, not the window, so a refused or cancelled edit is seen to write
    // nothing.
    QCOMPARE(fieldsOf(*WorkTable::find(db, oid)), stored);
    QCOMPARE(rowTexts(*window.gridDetail, 0).join(QLatin1Char('|')), row);
    QCOMPARE(window.grid->item(0, 7)->text(), summaryTotal);
    QCOMPARE(dialogs.texts, message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(window.selected, selected);
    if (!message.isEmpty())
        QVERIFY(window.kept == window.typed); // nothing typed is lost
    UnitOfWork unit(db, UnitOfWork::Read);
    // The trail is read inside a read unit of work. A successful edit adds exactly one entry;
    // every other row adds none.
    QCOMPARE(WorkChangeTable::since(db, DateTime()).size(), std::size_t(save && message.isEmpty() ? 1 : 0));
    unit.commit();
}

// One edit of employee 2's record, made in a window opened for the firm's first employee. The
// checks cover what the editor first shows, the corrected colour, and the single trail entry with
// its who, when, before and after.
void TestWorkEditor::trailRecordsWhoAndWhat()
{
    TempFolder folder;
    MockClock clock(ReportFirm::at(QStringLiteral("2026-03-09 19:00:00")));
    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    ReportFirm firm(db, 2);
    const std::int64_t oid =
        firm.addRecords({QStringLiteral("2|2026-03-09 09:05:00|2026-03-09 18:00:00|5|0")}).first();
    // The third argument is the employee working the window. The trail later names this employee
    // as the editor.
    EditingWindow window(db, nullptr, firm.employees[0]);
    window.show();
    window.showDetail(1);
    // Before the edit the row is not in the corrected colour, so the later match shows the edit
    // caused it.
    QVERIFY(window.gridDetail->item(0, 1)->background().color() != TTCReportForm::correctedColour());
    window.typed = {QStringLiteral("09:00"), QStringLiteral("18:30"), QStringLiteral("0"),
                    QStringLiteral("-30")};
    QVERIFY(window.editDetailRow(1));
    // The editor opened with the stored entry 09:05 and 5 minutes, not with the texts typed
    // afterwards.
    QCOMPARE(window.shown.enterTime, QStringLiteral("09:05"));
    QCOMPARE(window.shown.lateEnter, QStringLiteral("5"));
    QCOMPARE(window.heading, QStringLiteral("員工2 員工2, 2026/03/09"));
    QCOMPARE(window.gridDetail->item(0, 1)->background().color(), TTCReportForm::correctedColour());

    UnitOfWork unit(db, UnitOfWork::Read);
    const std::vector<WorkChangeTable::Entry> trail = WorkChangeTable::since(db, DateTime());
    unit.commit();
    QCOMPARE(trail.size(), std::size_t(1));
    const WorkChangeTable::Entry& entry = trail.front();
    QCOMPARE(entry.change.work, oid);
    QCOMPARE(entry.employeeId, 2);
    QCOMPARE(entry.editorName, std::string("員工1"));
    // The change time is the mock clock's 19:00, not one of the record's own times.
    QCOMPARE(stampText(entry.change.changed), QStringLiteral("2026-03-09 19:00:00"));
    // Before and after are whole records, so the unchanged parts are kept as well.
    QCOMPARE(fieldsOf(entry.change.before), QStringLiteral("2026-03-09 09:05:00|2026-03-09 18:00:00|5|0"));
    QCOMPARE(fieldsOf(entry.change.after), QStringLiteral("2026-03-09 09:00:00|2026-03-09 18:30:00|0|-30"));

    // Shown again, the corrected record keeps its colour.
    window.dayAction->trigger();
    // The detail is built again from stored data, so the colour cannot come from the row painted
    // at save time.
    window.showDetail(1);
    QCOMPARE(window.gridDetail->item(0, 1)->background().color(), TTCReportForm::correctedColour());
}

// Removed by the history window while the editor was open: refused, nothing written.
void TestWorkEditor::recordGoneMeanwhile()
{
    TempFolder folder;
    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    const WorkCorrection::Texts texts{QStringLiteral("09:00"), QStringLiteral("18:00"), QStringLiteral("0"),
                                      QStringLiteral("0")};
    // WorkCorrection::save is called directly, without a window, for an oid that no record has in
    // this new database.
    const WorkCorrection::Outcome outcome = WorkCorrection::save(db, 4711, texts, texts);
    QVERIFY(!outcome.saved);
    QCOMPARE(outcome.error, QStringLiteral("上班記錄已不存在."));
    UnitOfWork unit(db, UnitOfWork::Read);
    // The refusal leaves no trail entry.
    QVERIFY(WorkChangeTable::since(db, DateTime()).empty());
    unit.commit();
}

// An accepted text sets hour and minute on the stamp's own day, with second 0, or second 59 for
// minute 59. A refused one is given an empty result.
void TestWorkEditor::applyTimeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result"); // empty: refused
    QTest::newRow("plain") << "08:55"
                           << "2026-03-09 08:55:00";
    QTest::newRow("minute 59") << "23:59"
                               << "2026-03-09 23:59:59";
    QTest::newRow("blank first digit") << " 9:30"
                                       << "2026-03-09 09:30:00";
    // Hours run only to 23, so 24 is refused.
    QTest::newRow("hour 24") << "24:30"
                             << "";
    QTest::newRow("minute 75") << "10:75"
                               << "";
    QTest::newRow("no colon") << "09-30"
                              << "";
    // The colon must be the third character. "9:30" has it second and is refused, while " 9:30" is
    // accepted.
    QTest::newRow("colon elsewhere") << "9:30"
                                     << "";
    QTest::newRow("letters") << "ab:cd"
                             << "";
    QTest::newRow("empty places") << "  :  "
                                  << "";
}

// Starting at 17:20:33 makes both effects visible: hour and minute replaced, and seconds reset. A
// refused text leaves the stamp exactly as it was.
void TestWorkEditor::applyTimeText()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    DateTime stamp = ReportFirm::at(QStringLiteral("2026-03-09 17:20:33"));
    const bool applied = WorkCorrection::applyTimeText(stamp, text);
    QCOMPARE(applied, !result.isEmpty());
    QCOMPARE(stampText(stamp), result.isEmpty() ? QStringLiteral("2026-03-09 17:20:33") : result);
}

// Typing three digits leaves the optional first place blank.
void TestWorkEditor::maskedTimeKeepsTheBlank()
{
    TWorkForm form;
    form.setTexts(
        {QStringLiteral("08:00"), QStringLiteral("18:00"), QStringLiteral("0"), QStringLiteral("0")});
    QCOMPARE(form.texts().enterTime, QStringLiteral("08:00"));
    // Cleared, then the cursor is placed past the first, optional hour place. The three digits
    // fill the second hour place and the two minute places, giving " 9:30".
    form.enterTime->clear();
    form.enterTime->setCursorPosition(1);
    QTest::keyClicks(form.enterTime, QStringLiteral("930"));
    QCOMPARE(form.texts().enterTime, QStringLiteral(" 9:30"));
    DateTime stamp = ReportFirm::at(QStringLiteral("2026-03-09 17:20:00"));
    // The form's masked text is accepted by the same parser that saving uses.
    QVERIFY(WorkCorrection::applyTimeText(stamp, form.texts().enterTime));
    QCOMPARE(stampText(stamp), QStringLiteral("2026-03-09 09:30:00"));
}

// Makes the application, with initMain run first, and runs the private slots in order.
QTEST_MAIN(TestWorkEditor)
#include "tst_workeditor.moc"
