/*
 * Checks the station's daily backup through whole runs of the station in a temporary folder, with
 * the clock mocked. Each Station builds its own database and form, so a new Station is a fresh
 * start of the program on the same folder. Backups appear there as numbered .qbf files, and the
 * form's message label shows when a backup starts, is done or fails. Tests poll with QTRY because
 * the file and the done message arrive after show() returns, and they call dailyBackupCheck()
 * directly in place of its timer.
 */
#include "DialogRecorder.h"
#include "MockClock.h"
#include "RecordingSounds.h"
#include "TempFolder.h"
#include "TestEnvironment.h"
#include "app/TMainForm.h"
#include "store/BackupRecordTable.h"
#include "store/UnitOfWork.h"
#include "store/quorvDatabase.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QTest>

namespace {

QStringList backupsIn(const QString& folder)
{
    // Sorted by name, so Tavrin0.qbf comes before Tavrin1.qbf in the comparisons.
    return QDir(folder).entryList({QStringLiteral("*.qbf")}, QDir::Files, QDir::Name);
}

// One run of the station: shown, then closed with Yes.
class Station
{
public:
    Station() : form(db, sounds)
    {
        form.show();
        QVERIFY(db.isOpen());
    }
    ~Station() { form.close(); }

    // Members are built in declaration order and destroyed in reverse, so the recorder exists
    // before the form shows a dialog, and the database and sounds outlive the form that holds
    // them.
    DialogRecorder dialogs{true};
    quorvDatabase db;
    RecordingSounds sounds;
    TMainForm form;
};

void setBackupPath(const std::string& path)
{
    // Writes the path with a database of its own that goes away on return, before any Station
    // opens the folder.
    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    UnitOfWork work(db);
    BackupRecord record;
    record.path = path;
    BackupRecordTable::insert(db, record);
    work.commit();
}

} // namespace

class TestDailyBackup : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls this before the application object exists.
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void oneBackupPerDayAtStart();
    void passingMidnightWritesTheNextDays();
    void failureIsShownAndTriedOnceADay();
};

void TestDailyBackup::oneBackupPerDayAtStart()
{
    TempFolder folder;
    MockClock clock(DateTime::fromLocal(2026, 12, 16, 8, 30));
    {
        Station first;
        // Written beside the window, which says when it starts and when it is done.
        QCOMPARE(first.form.message->text(), QStringLiteral("自動備份開始 08:30"));
        // Polled, because the done message comes after show() returns; the start message was
        // already there.
        QTRY_COMPARE(first.form.message->text(), QStringLiteral("自動備份完成 2026/12/16 08:30"));
        QCOMPARE(backupsIn(folder.path()), QStringList{"Tavrin0.qbf"});
    }
    clock.advance(3600);
    {
        // A second start on the same day adds no file and shows no message.
        Station second;
        QCOMPARE(backupsIn(folder.path()), QStringList{"Tavrin0.qbf"});
        QVERIFY(second.form.message->text().isEmpty());
    }
    clock.set(DateTime::fromLocal(2026, 12, 17, 7));
    Station nextDay;
    QTRY_COMPARE(backupsIn(folder.path()), (QStringList{"Tavrin0.qbf", "Tavrin1.qbf"}));
}

void TestDailyBackup::passingMidnightWritesTheNextDays()
{
    TempFolder folder;
    MockClock clock(DateTime::fromLocal(2026, 12, 16, 23, 58));
    Station station;
    QTRY_COMPARE(station.form.message->text(), QStringLiteral("自動備份完成 2026/12/16 23:58"));
    QCOMPARE(backupsIn(folder.path()), QStringList{"Tavrin0.qbf"});
    // Still the same day, so nothing new is written.
    station.form.dailyBackupCheck();
    QCOMPARE(backupsIn(folder.path()), QStringList{"Tavrin0.qbf"});
    // 180 seconds past 23:58 is 00:01 on the 17th, the next day.
    clock.advance(180);
    {
        // A dialog holds the window thread: the backup waits for it to close.
        QDialog dialog(&station.form);
        dialog.setModal(true);
        dialog.show();
        station.form.dailyBackupCheck();
        QCOMPARE(backupsIn(folder.path()), QStringList{"Tavrin0.qbf"});
    }
    // The dialog was destroyed with its block, so this check writes the new day's backup.
    station.form.dailyBackupCheck();
    QTRY_COMPARE(station.form.message->text(), QStringLiteral("自動備份完成 2026/12/17 00:01"));
    QCOMPARE(backupsIn(folder.path()), (QStringList{"Tavrin0.qbf", "Tavrin1.qbf"}));
}

void TestDailyBackup::failureIsShownAndTriedOnceADay()
{
    TempFolder folder;
    // A relative path; the failure message shows it under the test folder.
    setBackupPath("missing");
    MockClock clock(DateTime::fromLocal(2026, 12, 16, 8, 30));
    {
        Station station;
        QTRY_COMPARE(
            station.form.message->text(),
            QStringLiteral("自動備份失敗: 備份位置 %1 不存在").arg(folder.file(QStringLiteral("missing"))));
        // Tried once a day, not every minute.
        station.form.message->clear();
        // Same day, so the failed backup is not tried again and the cleared message stays empty.
        station.form.dailyBackupCheck();
        QVERIFY(station.form.message->text().isEmpty());
    }
    // Once the folder is there, the next start writes the day's backup.
    QDir(folder.path()).mkdir(QStringLiteral("missing"));
    Station restarted;
    QTRY_VERIFY(restarted.form.message->text().startsWith(QStringLiteral("自動備份完成")));
    // The expected name is Tavrin1.qbf, not Tavrin0.qbf, even though the earlier day wrote no
    // file.
    QCOMPARE(backupsIn(folder.file(QStringLiteral("missing"))), QStringList{"Tavrin1.qbf"});
}

QTEST_MAIN(TestDailyBackup)
#include "tst_dailybackup.moc"
