/*
 * Exercises DatabaseArchive, which uses a TBackupFile to archive the open database and to restore
 * an archive over the database file. A backup must hold commits still waiting in the write-ahead
 * log and restore to exactly the content seen at backup time. A restore replaces the file, removes
 * the -wal and -shm files beside it and leaves it unreadable to group and others. A refused
 * restore, whether the archive holds wrong content, is cut short or has a flipped byte, or the
 * target is a symbolic link, must leave the database, its log and the folder listing as they were.
 */
#include "CrashedDatabase.h"
#include "TempFolder.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestFirm.h"
#include "maintenance/DatabaseArchive.h"
#include "maintenance/TBackupFile.h"
#include "store/BranchTable.h"
#include "store/Statement.h"
#include "store/quorvDatabase.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QtEndian>

namespace {

// A database of the system with enough attendance to fill several chunks.
void makeDatabase(int works)
{
    quorvDatabase db;
    QVERIFY2(db.open(QStringLiteral("Tavrin")), qPrintable(db.errorText()));
    TestFirm firm(db);
    const std::int64_t employee =
        firm.addEmployee(7, "陳大文", firm.addBranch("總行"), firm.addPosition("文員"));
    // Works start an hour apart and last half an hour; the last argument cycles through 0 to 4.
    for (int i = 0; i < works; ++i)
        firm.addWork(employee, DateTime::fromStamp(1'700'000'000 + i * 3600),
                     DateTime::fromStamp(1'700'000'000 + i * 3600 + 1800), i % 5);
}

// Where each record of a one-volume archive starts.
QList<qint64> recordStarts(const QByteArray& v)
{
    QList<qint64> starts;
    qint64 at = 0;
    // Every word read is recorded at its offset, as is each four-byte segment mark, so truncating
    // at any entry cuts the archive exactly between two records.
    auto next = [&] {
        starts << at;
        const qint32 value = qFromLittleEndian<qint32>(v.constData() + at);
        at += 4;
        return value;
    };
    // The first word is the title's length, so this skips the title: for the 12-byte title, at
    // moves 0 → 4 → 16.
    at += next();
    // The total-size word, then the file-count word.
    next();
    next();
    // A zero name length ends the file list; for each file the name is skipped, the date word
    // read, and the segment mark recorded and skipped.
    for (qint32 name = next(); name != 0; name = next()) {
        at += name;
        next();
        starts << at;
        at += 4;
        // A negative chunk length marks a chunk stored raw, whose size is its absolute value.
        for (qint32 chunk = next(); chunk != 0; chunk = next())
            at += std::abs(chunk);
    }
    return starts;
}

QStringList folderFiles()
{
    // Hidden files and folders are listed too, so a temporary file or folder left by a restore
    // would show up.
    return QDir().entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

class TestDatabaseArchive : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void backupHoldsUncheckpointedCommits();
    void restoreReplacesTheDatabaseAndDropsItsLog();
    void recoverableDatabaseIsBackedUpWhole();
    void linkedDatabaseIsNotRestored();
    void badArchiveLeavesTheDatabase_data();
    void badArchiveLeavesTheDatabase();
    void everyTruncationLeavesTheDatabase();
    void flippedBytesLeaveTheDatabaseSound();
};

void TestDatabaseArchive::backupHoldsUncheckpointedCommits()
{
    TempFolder folder;
    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    // The branch is committed but, as the next check shows, still only in the log, so a copy of
    // the main file alone would miss it.
    TestFirm(db).addBranch("只在日誌");
    QVERIFY(QFileInfo("Tavrin.qor-wal").size() > 0);
    TBackupFile archive;
    DatabaseArchive backup(archive);
    QVERIFY2(backup.backup(db, "x.qbf"), qPrintable(backup.errorText()));
    QVERIFY(archive.Verify("x.qbf"));
    // The entry keeps the database's own path as its name; the restore below must still accept it
    // as Tavrin.qor.
    QCOMPARE(archive.entries().first().name, db.filePath());
    // This branch must not reach the restored copy, so exactly one branch is expected there.
    TestFirm(db).addBranch("after the backup");
    db.close();

    QDir().mkdir("other");
    // Restoring into an empty folder shows the archive alone rebuilds the database, with no log
    // beside it.
    QVERIFY(QDir::setCurrent("other"));
    QVERIFY2(backup.restore("../x.qbf", "Tavrin.qor"), qPrintable(backup.errorText()));
    quorvDatabase restored;
    QVERIFY2(restored.open(QStringLiteral("Tavrin")), qPrintable(restored.errorText()));
    QCOMPARE(BranchTable::count(restored), 1);
}

void TestDatabaseArchive::restoreReplacesTheDatabaseAndDropsItsLog()
{
    TempFolder folder;
    makeDatabase(10);
    {
        quorvDatabase db;
        QVERIFY(db.open(QStringLiteral("Tavrin")));
        TBackupFile archive;
        // Ten works and one branch are archived; the branch added next would make two if the
        // restore left the file in place.
        QVERIFY(DatabaseArchive(archive).backup(db, "x.qbf"));
        TestFirm(db).addBranch("later");
    }
    // A log left by a station that died holds pages of the old file only.
    TestFiles::write("Tavrin.qor-wal", QByteArray(4096, 'w'));
    TestFiles::write("Tavrin.qor-shm", QByteArray(4096, 's'));
    TBackupFile archive;
    DatabaseArchive restore(archive);
    QVERIFY2(restore.restore("x.qbf", "Tavrin.qor"), qPrintable(restore.errorText()));
    // Only the database and the archive remain, so both stale log files are gone and no temporary
    // file is left.
    QCOMPARE(folderFiles(), (QStringList{"Tavrin.qor", "x.qbf"}));
    QCOMPARE(QFileInfo("Tavrin.qor").permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    QCOMPARE(BranchTable::count(db), 1);
    Statement works(db, "SELECT count(*) FROM Work");
    QVERIFY(works.next());
    QCOMPARE(works.integer(0), 10);
}

void TestDatabaseArchive::recoverableDatabaseIsBackedUpWhole()
{
    TempFolder folder;
    // Whatever state CrashedDatabase leaves, the backup taken through the opened connection must
    // restore all 3000 works.
    CrashedDatabase::beforeCheckpoint(3000).cutAfterFirstPage().place();
    {
        quorvDatabase db;
        QVERIFY2(db.open(QStringLiteral("Tavrin")), qPrintable(db.errorText()));
        TBackupFile archive;
        DatabaseArchive backup(archive);
        QVERIFY2(backup.backup(db, QStringLiteral("x.qbf")), qPrintable(backup.errorText()));
    }
    QDir().mkdir(QStringLiteral("other"));
    QVERIFY(QDir::setCurrent(QStringLiteral("other")));
    TBackupFile archive;
    DatabaseArchive restore(archive);
    QVERIFY2(restore.restore(QStringLiteral("../x.qbf"), QStringLiteral("Tavrin.qor")),
             qPrintable(restore.errorText()));
    quorvDatabase restored;
    QVERIFY2(restored.open(QStringLiteral("Tavrin")), qPrintable(restored.errorText()));
    Statement works(restored, "SELECT count(*) FROM Work");
    QVERIFY(works.next());
    QCOMPARE(works.integer(0), 3000);
}

// The station refuses a linked database, so a restore must not turn the link into a file.
void TestDatabaseArchive::linkedDatabaseIsNotRestored()
{
    TempFolder folder;
    makeDatabase(3);
    {
        quorvDatabase db;
        QVERIFY(db.open(QStringLiteral("Tavrin")));
        TBackupFile archive;
        QVERIFY(DatabaseArchive(archive).backup(db, QStringLiteral("x.qbf")));
    }
    QVERIFY(QFile::rename(QStringLiteral("Tavrin.qor"), QStringLiteral("real.qor")));
    // Tavrin.qor becomes a symbolic link to real.qor; the refused restore must keep the link and
    // leave real.qor byte for byte.
    QVERIFY(QFile::link(QStringLiteral("real.qor"), QStringLiteral("Tavrin.qor")));
    const QByteArray before = TestFiles::read(QStringLiteral("real.qor"));
    TBackupFile archive;
    DatabaseArchive restore(archive);
    QVERIFY(!restore.restore(QStringLiteral("x.qbf"), QStringLiteral("Tavrin.qor")));
    QVERIFY(restore.errorText().contains(QStringLiteral("Tavrin.qor")));
    QVERIFY(QFileInfo(QStringLiteral("Tavrin.qor")).isSymLink());
    QCOMPARE(TestFiles::read(QStringLiteral("real.qor")), before);
}

void TestDatabaseArchive::badArchiveLeavesTheDatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("not a database") << "text";
    QTest::newRow("foreign SQLite file") << "foreign";
    QTest::newRow("other file name") << "other name";
    QTest::newRow("no entry") << "empty";
    QTest::newRow("damaged pages") << "damaged pages";
}

void TestDatabaseArchive::badArchiveLeavesTheDatabase()
{
    QFETCH(QString, kind);
    TempFolder folder;
    QDir().mkdir("src");
    // Each kind yields a well-formed archive with wrong content: plain text, a database with
    // another application_id, an entry under another name, no entry at all, or a database of ours
    // with a damaged page.
    if (kind == "text") {
        TestFiles::write("src/Tavrin.qor", "hello");
    } else if (kind == "foreign") {
        quorvDatabase other;
        // Opening in src places the database there, as open resolves the name against the working
        // directory.
        QVERIFY(QDir::setCurrent("src"));
        QVERIFY(other.open(QStringLiteral("Tavrin")));
        // Setting SQLite's application_id to 1 keeps the file a valid database that the restore
        // must still refuse as not this system's.
        Statement(other, "PRAGMA application_id=1").run();
        other.close();
        QVERIFY(QDir::setCurrent(".."));
    } else if (kind == "damaged pages") {
        QVERIFY(QDir::setCurrent("src"));
        makeDatabase(400);
        QByteArray bytes = TestFiles::read("Tavrin.qor");
        // Scribble over the third page, a table's root; the header stays ours.
        QVERIFY(bytes.size() > 3 * 4096);
        // Bytes 8192 to 12287, the third 4096-byte page, become 0xA5; the first page with its
        // header stays intact, so only a check of the pages can refuse it.
        bytes.replace(2 * 4096, 4096, QByteArray(4096, char(0xA5)));
        TestFiles::write("Tavrin.qor", bytes);
        QVERIFY(QDir::setCurrent(".."));
    } else {
        // Serves "other name" and "empty" alike; for "empty" the listed src/missing.qor does not
        // exist, so Backup succeeds with no entry stored.
        TestFiles::write("src/other.qor", "x");
    }
    TBackupFile archive;
    const QStringList listed = kind == "other name" ? QStringList{"src/other.qor"}
                               : kind == "empty"    ? QStringList{"src/missing.qor"}
                                                    : QStringList{"src/Tavrin.qor"};
    QVERIFY(archive.Backup(listed, "x.qbf"));

    // The live database, which the refused restore must leave byte for byte along with the folder
    // listing.
    makeDatabase(3);
    const QByteArray before = TestFiles::read("Tavrin.qor");
    const QStringList filesBefore = folderFiles();
    DatabaseArchive restore(archive);
    QVERIFY(!restore.restore("x.qbf", "Tavrin.qor"));
    QVERIFY(!restore.errorText().isEmpty());
    QCOMPARE(TestFiles::read("Tavrin.qor"), before);
    QCOMPARE(folderFiles(), filesBefore);
}

void TestDatabaseArchive::everyTruncationLeavesTheDatabase()
{
    TempFolder folder;
    makeDatabase(300);
    {
        quorvDatabase db;
        QVERIFY(db.open(QStringLiteral("Tavrin")));
        TBackupFile archive;
        QVERIFY(DatabaseArchive(archive).backup(db, "x.qbf"));
    }
    const QByteArray whole = TestFiles::read("x.qbf");
    // Cutting at 0 leaves an empty file, and cutting at the last start drops only the closing zero
    // word; both must be refused.
    const QList<qint64> starts = recordStarts(whole);
    // One file with a single chunk already gives nine starts: three header words, name, date,
    // mark, chunk, and the two closing zeros.
    QVERIFY(starts.size() > 8);
    // A successful restore would remove the log, so its survival after every refusal shows nothing
    // was replaced.
    TestFiles::write("Tavrin.qor-wal", "stale log");
    const QByteArray before = TestFiles::read("Tavrin.qor");
    const QStringList filesBefore = folderFiles();
    for (qint64 cut : starts) {
        TestFiles::write("x.qbf", whole.left(cut));
        TBackupFile archive;
        DatabaseArchive restore(archive);
        QVERIFY2(!restore.restore("x.qbf", "Tavrin.qor"), qPrintable(QString::number(cut)));
        QCOMPARE(TestFiles::read("Tavrin.qor"), before);
        QCOMPARE(TestFiles::read("Tavrin.qor-wal"), QByteArray("stale log"));
        QCOMPARE(folderFiles(), filesBefore);
    }
}

void TestDatabaseArchive::flippedBytesLeaveTheDatabaseSound()
{
    TempFolder folder;
    makeDatabase(50);
    {
        quorvDatabase db;
        QVERIFY(db.open(QStringLiteral("Tavrin")));
        TBackupFile archive;
        QVERIFY(DatabaseArchive(archive).backup(db, "x.qbf"));
        TestFirm(db).addBranch("after the backup");
    }
    const QByteArray whole = TestFiles::read("x.qbf");
    const QByteArray current = TestFiles::read("Tavrin.qor");
    {
        TBackupFile archive;
        // One good restore captures the exact bytes any accepted archive must yield; the current
        // file is then put back.
        QVERIFY(DatabaseArchive(archive).restore("x.qbf", "Tavrin.qor"));
    }
    const QByteArray archived = TestFiles::read("Tavrin.qor");
    TestFiles::write("Tavrin.qor", current);
    QVERIFY(current != archived);
    // A flip in a date, a folder of the stored name or an unused deflate code changes nothing
    // that is restored; any other must be refused.
    int refused = 0;
    int flips = 0;
    // Every third byte has one bit flipped with 0x10, and each variant is restored on its own.
    for (qint64 at = 0; at < whole.size(); at += 3, ++flips) {
        QByteArray flipped = whole;
        flipped[at] = char(flipped[at] ^ 0x10);
        TestFiles::write("x.qbf", flipped);
        TBackupFile archive;
        DatabaseArchive restore(archive);
        // An accepted flip must give exactly the archived bytes; the current file is put back for
        // the next flip.
        if (restore.restore("x.qbf", "Tavrin.qor")) {
            QVERIFY2(TestFiles::read("Tavrin.qor") == archived, qPrintable(QString::number(at)));
            TestFiles::write("Tavrin.qor", current);
        } else {
            ++refused;
            QCOMPARE(TestFiles::read("Tavrin.qor"), current);
        }
    }
    // With integer division, 1000 flips need at least 901 refusals.
    QVERIFY2(refused > flips * 9 / 10, qPrintable(QStringLiteral("%1 of %2").arg(refused).arg(flips)));
}

QTEST_GUILESS_MAIN(TestDatabaseArchive)
#include "tst_DatabaseArchive.moc"
