/*
 * Drives the main station window against a database in a temporary folder. It checks saved column
 * widths, the empty board, key and action handling, the layout of messages, and the refusals at
 * start. Most tests build a quorvDatabase, sounds and a TMainForm in that order, since the form
 * takes the other two. A DialogRecorder records dialog texts, and the answer it is given decides
 * questions such as the close prompt. runStation() starts the station_child program as a second
 * process on the same folder, and that process's dialog texts come back on its standard output.
 * The last tests exercise TYesNoForm on its own.
 */
#include "DialogRecorder.h"
#include "RecordingSounds.h"
#include "TempFolder.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestFirm.h"
#include "app/TMainForm.h"
#include "gui/TYesNoForm.h"
#include "store/ColumnWidthTable.h"
#include "store/quorvDatabase.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QtTest>

namespace {

struct StationRun
{
    QString shown;     // what its dialogs said
    QString reason;    // standard error
    int exitCode = -1; // -1 when it did not end by itself
};

// Another station process started on `folder`, whose dialogs print their text.
StationRun runStation(const QString& folder)
{
    QProcess station;
    station.setWorkingDirectory(folder);
    // The offscreen platform lets the child show its window without a display. It prints each
    // dialog text and answers Yes, so its output and exit code tell how it ended.
    station.start(qEnvironmentVariable("TAVRIN_STATION_CHILD"),
                  {QStringLiteral("-platform"), QStringLiteral("offscreen")});
    StationRun run;
    // Waits up to 20000 ms; exitCode stays -1 if the child timed out or crashed.
    if (station.waitForFinished(20000) && station.exitStatus() == QProcess::NormalExit) {
        run.exitCode = station.exitCode();
    }
    run.shown = QString::fromUtf8(station.readAllStandardOutput()).trimmed();
    run.reason = QString::fromLocal8Bit(station.readAllStandardError());
    return run;
}

QStringList counterTexts(TMainForm& form)
{
    return {form.totalWork->text(),   form.totalLate->text(),     form.maxEmployee->text(),
            form.minEmployee->text(), form.totalEmployee->text(), form.totalBranch->text()};
}

} // namespace

class TestMainForm : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls this before QApplication exists.
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void firstStartWritesWidthsAndShowsEmptyBoard();
    void widenedColumnKeepsItsWidth();
    void noToCloseKeepsWindowAndKeys();
    void startAndEndSwapActions();
    void secondProcessIsRefused();
    void punchMessagesShowWholeAtSmallestSize_data();
    void punchMessagesShowWholeAtSmallestSize();
    void damagedDatabaseIsRefusedAndUnchanged();
    void refusedStartNamesTheReasonOnStandardError();
    void messageDialogEndsOnEveryKey_data();
    void messageDialogEndsOnEveryKey();
    void questionAnswers_data();
    void questionAnswers();
};

void TestMainForm::firstStartWritesWidthsAndShowsEmptyBoard()
{
    TempFolder folder;
    DialogRecorder dialogs;
    quorvDatabase db;
    RecordingSounds sounds;
    TMainForm form(db, sounds);
    form.show();
    QVERIFY(db.isOpen());
    QVERIFY(dialogs.texts.isEmpty());
    QCOMPARE(form.windowTitle(), QStringLiteral("指模打卡系統"));

    QList<int> widths;
    // The rows must come back ordered by column, which comparing each col with its index enforces.
    for (const ColumnWidth& saved : ColumnWidthTable::all(db)) {
        QCOMPARE(saved.col, std::int8_t(widths.size()));
        widths << saved.width;
    }
    db.commit();
    // Seven defaults, one for each heading checked below.
    QCOMPARE(widths, (QList<int>{80, 70, 50, 150, 50, 50, 50}));

    QCOMPARE(form.grid->rowCount(), 0);
    QStringList headings;
    for (int column = 0; column < form.grid->columnCount(); ++column) {
        headings << form.grid->horizontalHeaderItem(column)->text();
    }
    QCOMPARE(headings, (QStringList{"時間", "日期", "員工", "員工名稱", "職位", "分行", "遲到"}));
    QCOMPARE(form.grid->verticalHeader()->defaultSectionSize(), 28);
    // All six counters read 0 on an empty database.
    QCOMPARE(counterTexts(form), QStringList(6, QStringLiteral("0")));
    QCOMPARE(form.prompt->text(), QStringLiteral("按 [開始打卡] 鈕開始打卡"));
}

void TestMainForm::widenedColumnKeepsItsWidth()
{
    TempFolder folder;
    DialogRecorder dialogs(true);
    {
        quorvDatabase db;
        RecordingSounds sounds;
        TMainForm form(db, sounds);
        form.show();
        // Column 3 is widened to 222 before a close that is answered Yes. The reopened form must
        // show 222, and column 0 must keep its default of 80.
        form.grid->setColumnWidth(3, 222);
        QVERIFY(form.close());
        QCOMPARE(dialogs.texts, QStringList{QStringLiteral("關閉系統?")});
    }
    // The first database and form were destroyed at the end of the block, so this is a fresh open
    // of the same folder.
    quorvDatabase db;
    RecordingSounds sounds;
    TMainForm form(db, sounds);
    form.show();
    QCOMPARE(form.grid->columnWidth(3), 222);
    QCOMPARE(form.grid->columnWidth(0), 80);
}

void TestMainForm::noToCloseKeepsWindowAndKeys()
{
    TempFolder folder;
    DialogRecorder dialogs(false);
    quorvDatabase db;
    RecordingSounds sounds;
    TMainForm form(db, sounds);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.grid->setColumnWidth(1, 99);
    // Answered No, so close() returns false, the window stays open and the width of 99 is not
    // stored.
    QVERIFY(!form.close());
    QVERIFY(form.isVisible());
    QCOMPARE(dialogs.texts, QStringList{QStringLiteral("關閉系統?")});
    // Column 1 still has its default of 70.
    QCOMPARE(ColumnWidthTable::all(db)[1].width, std::int16_t(70)); // nothing saved on No
    db.commit();

    // F2 starts, turning start off and end on, and F3 ends; the keys still work after the refused
    // close.
    QTest::keyClick(&form, Qt::Key_F2);
    QVERIFY(!form.startAction->isEnabled());
    QVERIFY(form.endAction->isEnabled());
    QTest::keyClick(&form, Qt::Key_F3);
    QVERIFY(form.startAction->isEnabled());

    dialogs.texts.clear();
    // F12 asks the same close question, which is answered No again.
    QTest::keyClick(&form, Qt::Key_F12);
    QCOMPARE(dialogs.texts, QStringList{QStringLiteral("關閉系統?")});
    QVERIFY(form.isVisible());
}

void TestMainForm::startAndEndSwapActions()
{
    TempFolder folder;
    DialogRecorder dialogs;
    quorvDatabase db;
    RecordingSounds sounds;
    TMainForm form(db, sounds);
    form.show();
    QVERIFY(form.startAction->isEnabled() && form.settingAction->isEnabled() && !form.endAction->isEnabled());
    form.startAction->trigger();
    // Starting disables start and setting and enables end; exit stays enabled throughout.
    QVERIFY(!form.startAction->isEnabled() && !form.settingAction->isEnabled() &&
            form.endAction->isEnabled());
    QVERIFY(form.exitAction->isEnabled());
    form.endAction->trigger();
    QVERIFY(form.startAction->isEnabled() && form.settingAction->isEnabled() && !form.endAction->isEnabled());
}

void TestMainForm::secondProcessIsRefused()
{
    TempFolder folder;
    DialogRecorder dialogs;
    quorvDatabase db;
    RecordingSounds sounds;
    TMainForm form(db, sounds);
    form.show();

    // While this process holds the folder, a second station shows the refusal text and exits with
    // 1.
    const StationRun second = runStation(folder.path());
    QCOMPARE(second.shown, QStringLiteral("無法同時問啟."));
    QCOMPARE(second.exitCode, 1);

    // This process's database still works after the refused start: adding a branch and refreshing
    // the board shows one branch, with no dialog here.
    TestFirm(db).addBranch("總行");
    form.refreshBoard();
    db.commit();
    QCOMPARE(form.totalBranch->text(), QStringLiteral("1"));
    QVERIFY(dialogs.texts.isEmpty());
}

void TestMainForm::punchMessagesShowWholeAtSmallestSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("oneLine");
    QTest::newRow("clock-in") << QStringLiteral("員工歐陽大文上班了.") << true;
    QTest::newRow("clock-out") << QStringLiteral("員工陳大文下班了.") << true;
    QTest::newRow("refused early leave") << QStringLiteral("未到下班時間: 18:00") << false;
    QTest::newRow("not found") << QStringLiteral("找不到員工指模") << true;
}

void TestMainForm::punchMessagesShowWholeAtSmallestSize()
{
    QFETCH(QString, text);
    QFETCH(bool, oneLine);
    const QFont previousFont = QApplication::font();
    // Uses the station's own font so the measurements match what the station shows. The scope
    // guard restores the application font even when a check returns early.
    QApplication::setFont(TMainForm::stationFont());
    const auto restoreFont = qScopeGuard([&previousFont] { QApplication::setFont(previousFont); });
    TempFolder folder;
    DialogRecorder dialogs;
    quorvDatabase db;
    RecordingSounds sounds;
    TMainForm form(db, sounds);
    form.show();
    // Resizing to 1×1 leaves the window at its smallest size.
    form.resize(1, 1); // the window keeps its smallest size
    form.setMessage(text);
    // The height the label needs at its current width must fit within its actual height, or the
    // wrapped text is cut off. The check is polled until the layout settles.
    QTRY_VERIFY2(form.message->heightForWidth(form.message->width()) <= form.message->height(),
                 "the message is clipped");
    if (oneLine) {
        // One-line messages must fit the contents width without wrapping; the early-leave message
        // is allowed to wrap.
        QVERIFY(QFontMetrics(form.message->font()).horizontalAdvance(text) <=
                form.message->contentsRect().width());
    }
    for (const QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
        // Visible buttons that share the message's parent, compared in form coordinates, must not
        // overlap the message.
        if (button->isVisible() && button->parentWidget() == form.message->parentWidget()) {
            const QRect buttonArea(button->mapTo(&form, QPoint()), button->size());
            const QRect messageArea(form.message->mapTo(&form, QPoint()), form.message->size());
            QVERIFY2(!buttonArea.intersects(messageArea), qPrintable(button->text()));
        }
    }
}

void TestMainForm::damagedDatabaseIsRefusedAndUnchanged()
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("Tavrin.qor"));
    // A file that starts with the SQLite header text, followed by 5000 filler bytes.
    QByteArray damaged("SQLite format 3");
    damaged.append(5000, '\x5a');
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    DialogRecorder dialogs;
    quorvDatabase db;
    RecordingSounds sounds;
    TMainForm form(db, sounds);
    form.show();
    // Exactly one open-error dialog appears, then a forced close follows with no exit question.
    QCOMPARE(dialogs.texts, QStringList{QStringLiteral("資料庫開啟錯誤.")});
    QVERIFY(form.forcedClose);
    QTRY_VERIFY(!form.isVisible());
    QCOMPARE(dialogs.texts.size(), 1); // no exit question on a forced close
    // The damaged bytes are left exactly as written.
    QCOMPARE(TestFiles::read(path), damaged);
}

void TestMainForm::refusedStartNamesTheReasonOnStandardError()
{
    TempFolder folder;
    // A short text file sits where the database should be.
    TestFiles::write(folder.file(QStringLiteral("Tavrin.qor")), QByteArray("Tavrin\r\n"));
    const StationRun station = runStation(folder.path());
    QCOMPARE(station.shown, QStringLiteral("資料庫開啟錯誤."));
    QCOMPARE(station.exitCode, 1);
    // Standard error names the file and says it is not a database.
    QVERIFY2(station.reason.contains(QStringLiteral("Tavrin.qor 不是資料庫檔案")),
             qPrintable(station.reason));
}

void TestMainForm::messageDialogEndsOnEveryKey_data()
{
    QTest::addColumn<int>("key");
    // Key 0 means clicking the button instead of pressing a key.
    QTest::newRow("確定 button") << 0;
    QTest::newRow("F4") << int(Qt::Key_F4);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
}

void TestMainForm::messageDialogEndsOnEveryKey()
{
    QFETCH(int, key);
    TYesNoForm dialog;
    dialog.setText(QStringLiteral("備份完成."));
    dialog.makeMessageOnly();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("信息"));
    QCOMPARE(dialog.YesButton->text(), QStringLiteral("確定"));
    // A message-only dialog shows one 確定 button at x 200 and hides No; a click, F4 and Esc all
    // close it.
    QCOMPARE(dialog.YesButton->x(), 200);
    QVERIFY(!dialog.NoButton->isVisible());
    if (key == 0) {
        QTest::mouseClick(dialog.YesButton, Qt::LeftButton);
    } else {
        QTest::keyClick(&dialog, Qt::Key(key));
    }
    QVERIFY(!dialog.isVisible());
}

void TestMainForm::questionAnswers_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("yes");
    // F4 accepts and Esc rejects, as the button labels say.
    QTest::newRow("F4") << int(Qt::Key_F4) << true;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << false;
}

void TestMainForm::questionAnswers()
{
    QFETCH(int, key);
    QFETCH(bool, yes);
    TYesNoForm dialog;
    dialog.setText(QStringLiteral("關閉系統?"));
    QCOMPARE(dialog.YesButton->text(), QStringLiteral("是 F4"));
    QCOMPARE(dialog.NoButton->text(), QStringLiteral("否 Esc"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key(key));
    QCOMPARE(dialog.result() == QDialog::Accepted, yes);
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
