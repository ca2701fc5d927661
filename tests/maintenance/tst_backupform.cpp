/*
 * Checks TBackupForm against a real database opened in a fresh temporary folder for each test: the
 * default settings, saving on Escape or close, slot rotation for backups on exit, trimming of the
 * backup path, volumes split across disks when free space runs out, keeping the previous archive
 * when a backup fails, restoring only from a sound archive, and opening help. Questions are
 * answered through the TYesNoForm hook in Answers. The file dialog, free space, process end and
 * page opening are replaced through the form's function members, so no test waits on a person.
 * init opens the database and cleanup closes it before its folder goes.
 */
#include "DialogRecorder.h"
#include "TempFolder.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestFirm.h"
#include "gui/TYesNoForm.h"
#include "maintenance/DatabaseArchive.h"
#include "maintenance/TBackupFile.h"
#include "maintenance/TBackupForm.h"
#include "store/BackupRecordTable.h"
#include "store/BranchTable.h"
#include "store/UnitOfWork.h"
#include "store/WorkTable.h"
#include "store/quorvDatabase.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTest>
#include <QUrl>

namespace {

// Reads inside a read unit of work. An empty table gives a default-constructed BackupRecord
// instead of an error.
BackupRecord storedSettings(quorvDatabase& db)
{
    UnitOfWork reading(db, UnitOfWork::Read);
    const std::optional<BackupRecord> record = BackupRecordTable::first(db);
    reading.commit();
    return record.value_or(BackupRecord());
}

// Commits before returning, so a form constructed afterwards reads these values.
void storeSettings(quorvDatabase& db, const BackupRecord& record)
{
    UnitOfWork work(db);
    BackupRecordTable::update(db, record);
    work.commit();
}

// Enough attendance, with a little noise, that the archive needs several small volumes.
void fillDatabase(quorvDatabase& db)
{
    TestFirm firm(db);
    const std::int64_t employee =
        firm.addEmployee(7, "陳大文", firm.addBranch("總行"), firm.addPosition("文員"));
    UnitOfWork work(db);
    QRandomGenerator random(7);
    // The seed is fixed at 7, so every run gets the same rows. Row i enters in hour i after the
    // base stamp plus up to 3599 s, and leaves up to 35999 s later. For example, i = 2 enters
    // between 1,700,007,200 and 1,700,010,799.
    for (int i = 0; i < 6000; ++i) {
        Work record;
        record.employee = employee;
        record.enter = DateTime::fromStamp(1'700'000'000 + i * 3600 + random.bounded(3600));
        record.leave = record.enter.addSeconds(random.bounded(36000));
        WorkTable::insert(db, record);
    }
    work.commit();
}

int branchCount(quorvDatabase& db)
{
    UnitOfWork reading(db, UnitOfWork::Read);
    const int count = int(BranchTable::all(db).size());
    reading.commit();
    return count;
}

// Answers each question by its text; records every text.
struct Answers
{
    // The hook approves every question except those whose exact text is listed in refused. The
    // destructor clears the hook so it does not outlive the captured this.
    Answers()
    {
        TYesNoForm::setHook([this](const QString& text, bool) {
            texts << text;
            return !refused.contains(text);
        });
    }
    ~Answers() { TYesNoForm::setHook({}); }
    QStringList texts;
    QStringList refused;
};

} // namespace

class TestBackupForm : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void init();
    void cleanup();
    void freshDatabaseGetsTheDefaults();
    void escapeSavesTheSettingsShown();
    void rotationWritesSlotsInTurn_data();
    void rotationWritesSlotsInTurn();
    void blankPathMeansTheDatabaseFolder_data();
    void blankPathMeansTheDatabaseFolder();
    void fullDiskAsksForTheNextOne();
    void failedBackupKeepsThePreviousArchive_data();
    void failedBackupKeepsThePreviousArchive();
    void restoreReplacesOnlyWithASoundArchive_data();
    void restoreReplacesOnlyWithASoundArchive();
    void helpOpensThePagesThatExist_data();
    void helpOpensThePagesThatExist();

private:
    std::unique_ptr<TempFolder> m_folder;
    std::unique_ptr<quorvDatabase> m_db;
};

void TestBackupForm::init()
{
    m_folder = std::make_unique<TempFolder>();
    m_db = std::make_unique<quorvDatabase>();
    // The database file is later read as Tavrin.qor from m_folder, so opening by name puts it in
    // the folder made on the line before.
    QVERIFY2(m_db->open(QStringLiteral("Tavrin")), qPrintable(m_db->errorText()));
}

void TestBackupForm::cleanup()
{
    // The database is reset first so it is closed before its folder is removed.
    m_db.reset();
    m_folder.reset();
}

void TestBackupForm::freshDatabaseGetsTheDefaults()
{
    // Constructing the form is enough to store the default record; a nonzero oid shows that a row
    // was written.
    TBackupForm form(*m_db, nullptr);
    const BackupRecord record = storedSettings(*m_db);
    QVERIFY(record.oid != 0);
    QVERIFY(!record.everytime);
    QVERIFY(record.everyday);
    QCOMPARE(record.totalBackup, 7);
    QCOMPARE(record.lastBackup, 0);
    QVERIFY(record.path.empty());
    QVERIFY(!record.lastBackupDate.isSet());
    QCOMPARE(form.windowTitle(), QStringLiteral("備份"));
    QVERIFY(!form.everytime->isChecked());
    QVERIFY(form.everyday->isChecked());
    QCOMPARE(form.remainEdit->text(), QStringLiteral("7"));
}

void TestBackupForm::escapeSavesTheSettingsShown()
{
    TBackupForm form(*m_db, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.everytime->setChecked(true);
    form.everyday->setChecked(false);
    form.totalBackup->setValue(3);
    form.path->setText(QStringLiteral("  /srv/backup  "));
    // Escape hides the form and still stores what it shows, with the path trimmed of its blanks.
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
    const BackupRecord record = storedSettings(*m_db);
    QVERIFY(record.everytime);
    QVERIFY(!record.everyday);
    QCOMPARE(record.totalBackup, 3);
    QCOMPARE(QString::fromStdString(record.path), QStringLiteral("/srv/backup"));
}

void TestBackupForm::rotationWritesSlotsInTurn_data()
{
    QTest::addColumn<int>("startSlot");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QList<int>>("untouched");
    // Row one writes slots 0, 1 and 2, then wraps to 0. In row two the first write still goes to
    // slot 5, although only 3 are kept, and the next one goes back to 0. Slots 3, 4 and 6, left
    // from the larger count, must stay untouched.
    QTest::newRow("3 kept") << 0 << 3 << QList<int>{0, 1, 2, 0} << QList<int>{};
    QTest::newRow("lowered from 7 to 3 at slot 5") << 5 << 3 << QList<int>{5, 0, 1, 2} << QList<int>{3, 4, 6};
}

void TestBackupForm::rotationWritesSlotsInTurn()
{
    QFETCH(int, startSlot);
    QFETCH(int, kept);
    QFETCH(QList<int>, order);
    QFETCH(QList<int>, untouched);
    DialogRecorder dialogs;
    // A throwaway form stores the default record so that the next line can read and change it.
    TBackupForm(*m_db, nullptr);
    BackupRecord record = storedSettings(*m_db);
    record.everytime = true;
    record.totalBackup = std::int8_t(kept);
    record.lastBackup = std::int8_t(startSlot);
    storeSettings(*m_db, record);
    const auto slotFile = [&](int slot) { return m_folder->file(QStringLiteral("Tavrin%1.qbf").arg(slot)); };
    for (const int slot : untouched)
        TestFiles::write(slotFile(slot), "older backup");

    QStringList written;
    for (const int slot : order) {
        const QByteArray before = TestFiles::read(slotFile(slot));
        // Changing the database before each backup makes the new archive differ from what the slot
        // held, even when slot 0 is written twice.
        TestFirm(*m_db).addBranch("分行"); // each backup holds one more branch
        // A fresh form each time makes it read lastBackup from the database, not from its own
        // state.
        TBackupForm(*m_db, nullptr).backupOnExit();
        QVERIFY2(TestFiles::read(slotFile(slot)) != before, qPrintable(slotFile(slot)));
        TBackupFile archive;
        QVERIFY2(archive.Verify(slotFile(slot)), qPrintable(archive.errorText()));
    }
    // Backups on exit must ask nothing.
    QVERIFY(dialogs.texts.isEmpty());
    for (const int slot : untouched)
        QCOMPARE(TestFiles::read(slotFile(slot)), QByteArray("older backup"));
    // The count is the distinct slots written plus the untouched ones. Row one gives 3 + 0 = 3;
    // row two gives 4 + 3 = 7.
    QCOMPARE(QDir(m_folder->path()).entryList({QStringLiteral("*.qbf")}).size(),
             QSet<int>(order.begin(), order.end()).size() + untouched.size());
    QVERIFY(storedSettings(*m_db).lastBackupDate.isSet());
}

void TestBackupForm::blankPathMeansTheDatabaseFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    // "   " trims to empty, which means the database folder itself (folder ""). " kept " means the
    // kept subfolder. Slot 0 is expected because the default lastBackup is 0.
    QTest::newRow("blanks") << "   "
                            << "";
    QTest::newRow("a folder") << " kept "
                              << "kept";
}

void TestBackupForm::blankPathMeansTheDatabaseFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QDir(m_folder->path()).mkdir(QStringLiteral("kept"));
    TBackupForm form(*m_db, nullptr);
    form.everytime->setChecked(true);
    form.path->setText(path);
    form.show();
    form.close(); // saves what is shown
    // A new form reads the settings that close stored.
    TBackupForm(*m_db, nullptr).backupOnExit();
    QVERIFY(QFileInfo::exists(QDir(m_folder->file(folder)).filePath(QStringLiteral("Tavrin0.qbf"))));
}

void TestBackupForm::fullDiskAsksForTheNextOne()
{
    fillDatabase(*m_db);
    Answers answers;
    TBackupForm form(*m_db, nullptr);
    QDir(m_folder->path()).mkdir(QStringLiteral("disk"));
    const QString archiveName = m_folder->file(QStringLiteral("disk/firm.qbf"));
    // The save dialog is answered with archiveName; any other dialog is cancelled with an empty
    // name.
    form.runFileDialog = [&](QFileDialog& dialog) {
        return dialog.acceptMode() == QFileDialog::AcceptSave ? archiveName : QString();
    };
    // A small disk, then a large one once asked for.
    int asked = 0;
    // asked++ counts the calls. The first reports room for four of the smallest volumes, which
    // forces a second disk; every later call reports 1 GiB.
    form.freeSpace = [&](const QString&) {
        return asked++ == 0 ? qint64(TBackupFile::smallestMaxSize()) * 4 : 1 << 30;
    };
    QList<int> shownProgress;
    // Values are recorded only while the bar is visible, to show that progress is seen partway
    // through.
    connect(form.ProgressBar1, &QProgressBar::valueChanged, this, [&](int value) {
        if (form.ProgressBar1->isVisible())
            shownProgress << value;
    });
    form.show();
    form.backup->click();
    // Exactly one request for the next disk and then the completion message. The second volume
    // gets the .002 extension.
    QCOMPARE(answers.texts, (QStringList{QStringLiteral("請輸入磁碟片#2"), QStringLiteral("備份完成.")}));
    QVERIFY(QFileInfo::exists(m_folder->file(QStringLiteral("disk/firm.002"))));
    // The first volume is no larger than the free space reported for it.
    QVERIFY(QFileInfo(archiveName).size() <= TBackupFile::smallestMaxSize() * 4);
    QVERIFY(std::any_of(shownProgress.begin(), shownProgress.end(),
                        [](int value) { return value > 0 && value < 100; }));
    QVERIFY(!form.ProgressBar1->isVisible());
    TBackupFile archive;
    QVERIFY2(archive.Verify(archiveName), qPrintable(archive.errorText()));
}

void TestBackupForm::failedBackupKeepsThePreviousArchive_data()
{
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QStringList>("texts");
    // Paths beginning with '/' are relative to the test folder and get its path prepended at run
    // time. Refusing the next disk still asks about replacing the file first; refusing the
    // replacement ends the backup at once.
    QTest::newRow("next disk refused")
        << "請輸入磁碟片#2" << QStringList{"/firm.qbf已存在, 取代它嗎?", "請輸入磁碟片#2", "備份失敗."};
    QTest::newRow("replacing refused")
        << "/firm.qbf已存在, 取代它嗎?" << QStringList{"/firm.qbf已存在, 取代它嗎?"};
}

void TestBackupForm::failedBackupKeepsThePreviousArchive()
{
    QFETCH(QString, refused);
    QFETCH(QStringList, texts);
    fillDatabase(*m_db);
    const QString archiveName = m_folder->file(QStringLiteral("firm.qbf"));
    TBackupFile previous;
    // The previous archive is made directly through DatabaseArchive, not through the form.
    QVERIFY(DatabaseArchive(previous).backup(*m_db, archiveName));
    const QByteArray before = TestFiles::read(archiveName);
    // The new branch makes any completed backup differ from before.
    TestFirm(*m_db).addBranch("分行");

    Answers answers;
    answers.refused << (refused.startsWith(QLatin1Char('/')) ? m_folder->path() + refused : refused);
    TBackupForm form(*m_db, nullptr);
    form.runFileDialog = [&](QFileDialog&) { return archiveName; };
    // Free space is always small, so every attempt needs a second volume.
    form.freeSpace = [](const QString&) { return qint64(TBackupFile::smallestMaxSize()) * 4; };
    form.backup->click();
    for (QString& text : texts) {
        if (text.startsWith(QLatin1Char('/')))
            text.prepend(m_folder->path());
    }
    QCOMPARE(answers.texts, texts);
    // The failed run leaves the old archive byte for byte, and no extra volume or other firm.*
    // file behind.
    QCOMPARE(TestFiles::read(archiveName), before);
    QCOMPARE(QDir(m_folder->path()).entryList({QStringLiteral("firm.*")}), QStringList{"firm.qbf"});
}

void TestBackupForm::restoreReplacesOnlyWithASoundArchive_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("branchesAfter");
    const QString question = QStringLiteral("修復會取代現有的資料庫, 確定嗎?");
    // Sound: the archive holds only fillDatabase's branch, so 1 remains. Damaged: the restore
    // fails and the added branch stays, giving 2. Missing: only the file-missing message, with no
    // confirmation question.
    QTest::newRow("sound") << "" << QStringList{question, "修復完成. 請從新執行程式."} << 1;
    QTest::newRow("damaged") << "damage" << QStringList{question, "修復失敗. 請從新執行程式."} << 2;
    QTest::newRow("missing") << "remove" << QStringList{"檔案不存在."} << 2;
}

void TestBackupForm::restoreReplacesOnlyWithASoundArchive()
{
    QFETCH(QString, damage);
    QFETCH(QStringList, texts);
    QFETCH(int, branchesAfter);
    fillDatabase(*m_db);
    QDir(m_folder->path()).mkdir(QStringLiteral("kept"));
    const QString archiveName = m_folder->file(QStringLiteral("kept/Tavrin0.qbf"));
    TBackupFile written;
    QVERIFY(DatabaseArchive(written).backup(*m_db, archiveName));
    TestFirm(*m_db).addBranch("分行"); // not in the archive
    if (damage == QLatin1String("damage")) {
        QByteArray bytes = TestFiles::read(archiveName);
        // XOR with 0x5a changes 64 bytes from the middle of the archive.
        for (qsizetype at = bytes.size() / 2; at < bytes.size() / 2 + 64; ++at)
            bytes[at] = char(bytes[at] ^ 0x5a);
        TestFiles::write(archiveName, bytes);
    } else if (damage == QLatin1String("remove")) {
        QFile::remove(archiveName);
    }

    Answers answers;
    TBackupForm form(*m_db, nullptr);
    // The blanks are trimmed and kept is taken under the database folder, which is where the
    // dialog must start (checked after the click).
    form.path->setText(QStringLiteral(" kept "));
    QString startFolder;
    form.runFileDialog = [&](QFileDialog& dialog) {
        startFolder = dialog.directory().absolutePath();
        return archiveName;
    };
    int ended = 0;
    // Counted instead of ending the test process.
    form.endProcess = [&] { ++ended; };
    // Settled into the file alone, so that the file can be compared byte for byte.
    m_db->close();
    const QByteArray before = TestFiles::read(m_folder->file(QStringLiteral("Tavrin.qor")));
    QVERIFY(m_db->open(QStringLiteral("Tavrin")));

    form.restore->click();
    QCOMPARE(startFolder, m_folder->file(QStringLiteral("kept")));
    QCOMPARE(answers.texts, texts);
    // endProcess runs once after any restore that got past the existence check, whether it failed
    // or not.
    QCOMPARE(ended, damage == QLatin1String("remove") ? 0 : 1);
    m_db->close();
    // A failed restore must leave the database file exactly as it was.
    if (damage == QLatin1String("damage"))
        QCOMPARE(TestFiles::read(m_folder->file(QStringLiteral("Tavrin.qor"))), before);
    QVERIFY(m_db->open(QStringLiteral("Tavrin")));
    // Reopening shows which database is on disk now.
    QCOMPARE(branchCount(*m_db), branchesAfter);
}

void TestBackupForm::helpOpensThePagesThatExist_data()
{
    QTest::addColumn<bool>("viewer");
    QTest::newRow("a viewer opens it") << true;
    QTest::newRow("no web browser") << false;
}

void TestBackupForm::helpOpensThePagesThatExist()
{
    QFETCH(bool, viewer);
    QDir(m_folder->path()).mkpath(QStringLiteral("help"));
    TestFiles::write(m_folder->file(QStringLiteral("help/BackupForm.htm")), "<html></html>");
    TBackupForm form(*m_db, nullptr);
    QList<QUrl> opened;
    // The return value says whether something showed the page.
    form.openPage = [&](const QUrl& page) {
        opened << page;
        return viewer;
    };
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // F1 opens the page from the help folder next to the database. The message with its path shows
    // only when openPage returns false.
    QTest::keyClick(&form, Qt::Key_F1);
    const QString page = m_folder->file(QStringLiteral("help/BackupForm.htm"));
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(page)});
    // Where the page is, said only when nothing could show it.
    QCOMPARE(form.helpMessage->isVisible(), !viewer);
    QCOMPARE(form.helpMessage->text().contains(page), !viewer);
}

QTEST_MAIN(TestBackupForm)
#include "tst_backupform.moc"
