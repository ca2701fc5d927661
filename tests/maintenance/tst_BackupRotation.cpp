/*
 * Checks BackupRotation, which writes a dated archive of the database into a folder on each run
 * and then deletes the oldest archives beyond a kept count, along with their further volumes. A
 * MockClock fixes the time, so the archive names can be predicted. Files whose names only resemble
 * the pattern must survive every pruning, and a failed backup must delete nothing.
 */
#include <QTest>

#include "MockClock.h"
#include "TempFolder.h"
#include "TestEnvironment.h"
#include "TestFirm.h"
#include "maintenance/BackupRotation.h"
#include "maintenance/TBackupFile.h"
#include "store/quorvDatabase.h"

#include <QDir>
#include <QFile>

namespace {

void makeFile(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not an archive of the rotation");
}

} // namespace

class TestBackupRotation : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void keepsTheNewestAndEveryOtherFile();
    void failedBackupRemovesNothing();
};

// Five nightly runs keeping three: the two oldest archives go with their further volumes; files
// that only look alike, the station's own rotation among them, stay.
void TestBackupRotation::keepsTheNewestAndEveryOtherFile()
{
    TempFolder folder;
    quorvDatabase db;
    QVERIFY2(db.open(QStringLiteral("Tavrin")), qPrintable(db.errorText()));
    TestFirm firm(db);
    const std::int64_t employee =
        firm.addEmployee(7, "陳大文", firm.addBranch("總行"), firm.addPosition("文員"));
    // 400 half-hour works make the database large enough that, at the smallest volume size,
    // archives spill into a second volume.
    for (int i = 0; i < 400; ++i)
        firm.addWork(employee, DateTime::fromStamp(1'700'000'000 + i * 3600),
                     DateTime::fromStamp(1'700'000'000 + i * 3600 + 1800));

    const QDir backups(folder.file(QStringLiteral("backups")));
    QVERIFY(QDir().mkpath(backups.path()));
    // Each name misses the archive pattern in one way: no dash and date, a trailing .old, lower
    // case, a short date, a volume without its first file, or another name altogether.
    const QStringList others{
        "Tavrin0.qbf",     "Tavrin-20201231-235959.qbf.old", "tavrin-20201231-235959.qbf",
        "Tavrin-2020.qbf", "Tavrin-20201231-235959.002",     "notes.txt"};
    for (const QString& other : others)
        makeFile(backups.filePath(other));

    // Each run first advances a day, so the five archives are stamped 23:00:00 on the 18th through
    // the 22nd, and keeping three leaves the 20th to the 22nd.
    MockClock clock(DateTime::fromLocal(2026, 12, 17, 23, 0, 0));
    BackupRotation rotation(backups.path());
    for (int run = 0; run < 5; ++run) {
        clock.advance(24 * 3600);
        TBackupFile archive;
        archive.setMaxSize(TBackupFile::smallestMaxSize());
        // OnNeedDisk returning true lets every further volume be written without a prompt.
        archive.OnNeedDisk = [](int) { return true; };
        QVERIFY2(rotation.backup(db, archive, 3), qPrintable(rotation.errorText()));
    }

    QStringList kept;
    for (const char* day : {"20261220", "20261221", "20261222"})
        kept << backups.filePath(QStringLiteral("Tavrin-%1-230000.qbf").arg(day));
    QCOMPARE(rotation.archives(), kept);
    QVERIFY(QFileInfo::exists(backups.filePath(QStringLiteral("Tavrin-20261222-230000.002"))));
    // The 19th drops out in the fifth run, so removed() names its second volume; the 18th went a
    // run earlier, so only its absence on disk is checked.
    QVERIFY(rotation.removed().contains(backups.filePath(QStringLiteral("Tavrin-20261219-230000.002"))));
    QVERIFY(!QFileInfo::exists(backups.filePath(QStringLiteral("Tavrin-20261218-230000.002"))));
    const QStringList left = backups.entryList(QDir::Files);
    for (const QString& other : others)
        QVERIFY2(left.contains(other), qPrintable(other));
    for (const QString& file : left)
        QVERIFY2(others.contains(file) || file.startsWith(QStringLiteral("Tavrin-2026122")),
                 qPrintable(file));
}

void TestBackupRotation::failedBackupRemovesNothing()
{
    TempFolder folder;
    quorvDatabase db;
    QVERIFY2(db.open(QStringLiteral("Tavrin")), qPrintable(db.errorText()));
    MockClock clock(DateTime::fromLocal(2026, 12, 17, 23, 0, 0));
    // The backups folder is not made here; the first run must succeed without it.
    BackupRotation rotation(folder.file(QStringLiteral("backups")));
    for (int run = 0; run < 2; ++run) {
        clock.advance(60);
        TBackupFile archive;
        QVERIFY2(rotation.backup(db, archive, 2), qPrintable(rotation.errorText()));
    }
    db.close();
    clock.advance(60);
    TBackupFile archive;
    // With the database closed the run must fail before pruning; keeping one would otherwise
    // remove existing archives.
    QVERIFY(!rotation.backup(db, archive, 1));
    QVERIFY(!rotation.errorText().isEmpty());
    QCOMPARE(rotation.archives().size(), 2);
    QVERIFY(rotation.removed().isEmpty());
}

QTEST_GUILESS_MAIN(TestBackupRotation)
#include "tst_BackupRotation.moc"
