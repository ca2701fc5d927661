/*
 * Tests AtomicFile, whose target keeps its old content until commit. A commit keeps the target's
 * permission bits and leaves no other file in the folder. A writer that ends before commit leaves
 * the old file whole, and a writer dropped without commit leaves nothing. A failing create reports
 * the system's reason, and a later commit fails too.
 */
#include "TempFolder.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "store/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Encodes the path in the file system's own encoding for the std::string interface.
std::string local(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QStringList folderEntries(const QString& path)
{
    return QDir(path).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

class TestAtomicFile : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void commitReplacesWholeFileKeepingItsMode();
    void writerDyingBeforeRenameLeavesOldFile();
    void abandonedFileLeavesNothing();
    void failureGivesSystemReason();
};

void TestAtomicFile::commitReplacesWholeFileKeepingItsMode()
{
    TempFolder folder;
    const QString target = folder.file(QStringLiteral("out.csv"));
    TestFiles::write(target, "old");
    // Owner read and write only, mode 0600, so the check after commit shows this mode carried over
    // rather than a default.
    QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    AtomicFile file(local(target));
    std::string error;
    QVERIFY(file.create(error));
    QVERIFY(file.write("new contents", 12, error));
    // Until commit, the target still reads as before.
    QCOMPARE(TestFiles::read(target), QByteArray("old"));
    QVERIFY2(file.commit(error), error.c_str());

    QCOMPARE(TestFiles::read(target), QByteArray("new contents"));
    struct stat committed
    {
    };
    QCOMPARE(::stat(local(target).c_str(), &committed), 0);
    QCOMPARE(committed.st_mode & 0777, mode_t(0600));
    // Only the target is left, hidden entries included.
    QCOMPARE(folderEntries(folder.path()), QStringList{QStringLiteral("out.csv")});
}

// A writer killed half-way (a crash, a power cut) must leave the old file whole.
void TestAtomicFile::writerDyingBeforeRenameLeavesOldFile()
{
    TempFolder folder;
    const QString target = folder.file(QStringLiteral("volume.qbf"));
    TestFiles::write(target, "the old archive");

    // fork gives a real process, so the way it ends runs no AtomicFile destructor and does no
    // clean-up.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        AtomicFile file(local(target));
        std::string error;
        if (file.create(error) && file.write("half of a new", 13, error)) {
            _exit(0); // dies before commit, without any clean-up
        }
        _exit(1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    // Exit code 0 shows the child got as far as writing before it ended.
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(TestFiles::read(target), QByteArray("the old archive"));
}

void TestAtomicFile::abandonedFileLeavesNothing()
{
    TempFolder folder;
    const QString target = folder.file(QStringLiteral("report.pdf"));
    {
        AtomicFile file(local(target));
        std::string error;
        QVERIFY(file.create(error));
        QVERIFY(file.write("partial", 7, error));
    }
    // Neither the target nor any other file remains.
    QVERIFY(folderEntries(folder.path()).isEmpty());
}

void TestAtomicFile::failureGivesSystemReason()
{
    TempFolder folder;
    // The subfolder missing does not exist, so create cannot make the file.
    AtomicFile file(local(folder.file(QStringLiteral("missing/x.csv"))));
    std::string error;
    QVERIFY(!file.create(error));
    QVERIFY2(QString::fromStdString(error).endsWith(QStringLiteral("No such file or directory")),
             error.c_str());
    // A commit after a failed create fails as well.
    QVERIFY(!file.commit(error));
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
