// Kills a station, a backup and a restore at each of their changes to the database file (strace's
// fault injection), and checks after each that the station opens the database with every
// committed record.
#include "CrashedDatabase.h"
#include "TempFolder.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "store/Statement.h"
#include "store/quorvDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Calls that change a watched file, and renames: strace matches a rename's path by its first
// argument only, so every rename of the program is a kill point.
const QStringList changingCalls = {QStringLiteral("pwrite64"), QStringLiteral("write"),
                                   QStringLiteral("ftruncate"), QStringLiteral("unlink"),
                                   QStringLiteral("unlinkat")};
const QStringList renameCalls = {QStringLiteral("rename"), QStringLiteral("renameat"),
                                 QStringLiteral("renameat2")};
// Enough to cover a checkpoint of the files below and keep the run short.
constexpr int killPointsPerCall = 30;

// A program run under strace: its executable, its arguments and the watched file names.
struct Program
{
    QString path;
    QStringList arguments;
    // The files in its folder whose changes are kill points.
    QStringList watched;
};

// The station and backup runs watch only the database file. A restore also changes the write-ahead
// log and shared-memory files.
const QStringList databaseOnly = {QStringLiteral("Tavrin.qor")};
const QStringList databaseAndLog = {QStringLiteral("Tavrin.qor"), QStringLiteral("Tavrin.qor-wal"),
                                    QStringLiteral("Tavrin.qor-shm")};

struct Run
{
    // True only on CrashExit. strace ends the way its traced program ended, so an injected SIGKILL
    // shows up as a crash.
    bool killed = false;
    QByteArray out;
};

QString straceProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("strace"));
}

QStringList pathOptions(const QString& folder, const QStringList& names)
{
    QStringList options;
    for (const QString& name : names) {
        options << QStringLiteral("-P") << QDir(folder).filePath(name);
    }
    return options;
}

// Runs the program under strace, tracing the calls, filtered by the watched paths unless they
// are renames.
Run traced(const QString& folder, const QStringList& calls, const QStringList& straceOptions,
           const Program& program)
{
    // Decided by the first call alone. Callers pass either only renames or none, and the sync
    // check puts rename first so that folder syncs are not filtered out by -P.
    const bool renames = renameCalls.contains(calls.first());
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(straceProgram(),
                  QStringList{QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-e"),
                              QStringLiteral("trace=") + calls.join(QLatin1Char(','))} +
                      straceOptions + (renames ? QStringList() : pathOptions(folder, program.watched)) +
                      QStringList{QStringLiteral("--"), program.path} + program.arguments);
    Run run;
    // After two minutes the run is killed and returned with killed false, which fails that kill
    // point.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.killed = process.exitStatus() == QProcess::CrashExit;
    // strace writes to its -o file, so this holds only the program's own output.
    run.out = process.readAllStandardOutput();
    return run;
}

// How often the program changes the watched files, by call, and how often it renames.
QMap<QString, int> changesOf(const Program& program, const std::function<void()>& setUp)
{
    QMap<QString, int> counts;
    // Captures the call name at the start of a line, after an optional pid added by -f. For
    // example, "1234 pwrite64(3, ..." gives pwrite64.
    static const QRegularExpression call(QStringLiteral(R"(^(?:\d+\s+)?(\w+)\()"));
    // Two counting runs, one per group, each in a new folder that setUp fills after it is made.
    // The result maps call names to counts, such as pwrite64 to 12 and rename to 1.
    for (const QStringList& calls : {changingCalls, renameCalls}) {
        TempFolder folder;
        setUp();
        QTemporaryDir logFolder;
        const QString log = logFolder.filePath(QStringLiteral("calls"));
        traced(folder.path(), calls, {QStringLiteral("-o"), log}, program);
        for (const QByteArray& line : TestFiles::read(log).split('\n')) {
            const QRegularExpressionMatch match = call.match(QString::fromUtf8(line));
            if (match.hasMatch()) {
                ++counts[match.captured(1)];
            }
        }
    }
    return counts;
}

// Injects SIGKILL only on the number-th call of that name; the trace itself goes to /dev/null.
Run killedAt(const QString& folder, const QString& call, int number, const Program& program)
{
    return traced(folder, {call},
                  {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
                   QStringLiteral("inject=%1:signal=SIGKILL:when=%2").arg(call).arg(number)},
                  program);
}

// Runs the program once for each change it makes, killed at that change, each time in a fresh
// folder made by setUp; check then looks at what the kill left. Returns the number of kills.
int killAtEveryChange(const Program& program, const std::function<void()>& setUp,
                      const std::function<void(const Run&)>& check)
{
    const QMap<QString, int> counts = changesOf(program, setUp);
    int kills = 0;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
        // Capped per call, so a program with 45 pwrite64 calls is killed at calls 1 through 30.
        for (int number = 1; number <= std::min(count.value(), killPointsPerCall); ++number) {
            TempFolder folder;
            setUp();
            const Run run = killedAt(folder.path(), count.key(), number, program);
            const QByteArray point = count.key().toUtf8() + ' ' + QByteArray::number(number);
            // No kill means the run made fewer such calls than the counting run; the point is
            // named in the failure.
            if (!run.killed) {
                QTest::qFail(point.constData(), __FILE__, __LINE__);
                return kills;
            }
            ++kills;
            check(run);
            // Stops at the first failed check and names the point that caused it.
            if (QTest::currentTestFailed()) {
                qWarning("killed at %s", point.constData());
                return kills;
            }
        }
    }
    return kills;
}

std::int64_t workCount(quorvDatabase& db)
{
    Statement count(db, "SELECT count(*) FROM Work");
    // -1 when the query yields no row.
    return count.next() ? count.integer(0) : -1;
}

void isWhole(quorvDatabase& db)
{
    Statement check(db, "PRAGMA integrity_check");
    // A whole database answers with a single row reading "ok".
    QVERIFY(check.next());
    QCOMPARE(QString::fromStdString(check.text(0)), QStringLiteral("ok"));
}

constexpr int loggedWorks = 1000;

} // namespace

class TestCrashPoints : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void init();
    void punchesAndCheckpointSurviveEveryKill();
    void backupKilledAtAnyChangeLeavesEveryRecord();
    void restoreKilledAtAnyChangeLeavesOneWholeDatabase();
    void archiveIsSyncedThenRenamedThenItsFolderSynced();
};

void TestCrashPoints::init()
{
    if (straceProgram().isEmpty()) {
        QSKIP("strace is not installed; scripts/install-deps.sh installs it");
    }
}

void TestCrashPoints::punchesAndCheckpointSurviveEveryKill()
{
    // The writer child gets 300 as its argument. Each line it prints is the oid of a confirmed
    // record, which must survive the kill.
    const Program writer{qEnvironmentVariable("TAVRIN_WRITER_CHILD"), {QStringLiteral("300")}, databaseOnly};
    const int kills = killAtEveryChange(
        writer, [] {},
        [](const Run& run) {
            QList<QByteArray> confirmed = run.out.split('\n');
            confirmed.removeLast(); // a line without its end was not confirmed
            quorvDatabase db;
            QVERIFY2(db.open(QStringLiteral("Tavrin")), qPrintable(db.errorText()));
            isWhole(db);
            Statement exists(db, "SELECT count(*) FROM Work WHERE oid = ?");
            for (const QByteArray& oid : confirmed) {
                exists.reset();
                exists.bind(oid.toLongLong());
                QVERIFY(exists.next());
                QVERIFY2(exists.integer(0) == 1, oid.constData());
            }
        });
    // More than five kills shows that the counting found real change points.
    QVERIFY(kills > 5);
}

void TestCrashPoints::backupKilledAtAnyChangeLeavesEveryRecord()
{
    // The setup must leave a non-empty log file, so the backup starts with records still in the
    // log.
    const CrashedDatabase files = CrashedDatabase::beforeCheckpoint(loggedWorks);
    QVERIFY(!files.log.isEmpty());
    QTemporaryDir archiveFolder;
    const Program backup{qEnvironmentVariable("TAVRIN_ADMIN"),
                         {QStringLiteral("backup"), archiveFolder.filePath(QStringLiteral("x.qbf"))},
                         databaseOnly};
    const int kills = killAtEveryChange(
        backup, [&] { files.place(); },
        [](const Run&) {
            quorvDatabase db;
            QVERIFY2(db.open(QStringLiteral("Tavrin")), qPrintable(db.errorText()));
            isWhole(db);
            // Every record must survive whichever change the backup was killed at.
            QCOMPARE(workCount(db), std::int64_t(loggedWorks));
        });
    QVERIFY(kills > 5);
}

void TestCrashPoints::restoreKilledAtAnyChangeLeavesOneWholeDatabase()
{
    constexpr int archivedWorks = 40;
    const CrashedDatabase files = CrashedDatabase::beforeCheckpoint(loggedWorks);
    QTemporaryDir archiveFolder;
    const QString archive = archiveFolder.filePath(QStringLiteral("x.qbf"));
    {
        TempFolder folder;
        CrashedDatabase::beforeCheckpoint(archivedWorks).place();
        QProcess admin;
        admin.start(qEnvironmentVariable("TAVRIN_ADMIN"), {QStringLiteral("backup"), archive});
        QVERIFY(admin.waitForFinished(120000));
        QCOMPARE(admin.exitCode(), 0);
    }
    const Program restore{
        qEnvironmentVariable("TAVRIN_ADMIN"), {QStringLiteral("restore"), archive}, databaseAndLog};
    const int kills = killAtEveryChange(
        restore, [&] { files.place(); },
        [](const Run&) {
            quorvDatabase db;
            QVERIFY2(db.open(QStringLiteral("Tavrin")), qPrintable(db.errorText()));
            isWhole(db);
            const std::int64_t works = workCount(db);
            // Either the old database or the whole archive; no mix of the two.
            QVERIFY2(works == loggedWorks || works == archivedWorks,
                     QByteArray::number(qlonglong(works)).constData());
        });
    QVERIFY(kills > 5);
}

// A crash after the rename must find the whole archive under its name, and one after the backup
// ended must find the name at all.
void TestCrashPoints::archiveIsSyncedThenRenamedThenItsFolderSynced()
{
    TempFolder folder;
    CrashedDatabase::beforeCheckpoint(10).place();
    QTemporaryDir archiveFolder;
    // strace -y prints resolved paths, so the folder is compared in canonical form.
    const QString folderPath = QFileInfo(archiveFolder.path()).canonicalFilePath();
    const QString archive = QDir(folderPath).filePath(QStringLiteral("x.qbf"));
    QTemporaryDir logFolder;
    const QString log = logFolder.filePath(QStringLiteral("calls"));
    const Program backup{
        qEnvironmentVariable("TAVRIN_ADMIN"), {QStringLiteral("backup"), archive}, databaseOnly};
    // rename comes first, so no -P filter applies and the syncs of the archive folder are traced
    // too.
    traced(folder.path(), renameCalls + QStringList{QStringLiteral("fsync"), QStringLiteral("fdatasync")},
           {QStringLiteral("-y"), QStringLiteral("-o"), log}, backup);
    QVERIFY(QFileInfo::exists(archive));

    // Captures the path that -y prints after the descriptor. For example, fsync(5</t/.x.qbf.ab>)
    // gives /t/.x.qbf.ab.
    static const QRegularExpression sync(QStringLiteral(R"(\b(?:fsync|fdatasync)\(\d+<([^>]*)>)"));
    // The greedy .* picks the last quoted path followed by a comma or parenthesis, which is the
    // target. For example, rename("/t/.x.qbf.ab", "/t/x.qbf") gives /t/x.qbf.
    static const QRegularExpression rename(QStringLiteral(R"re(\brename\w*\(.*"([^"]*)"\s*[,)])re"));
    QStringList steps;
    for (const QByteArray& line : TestFiles::read(log).split('\n')) {
        const QString text = QString::fromUtf8(line);
        const QRegularExpressionMatch synced = sync.match(text);
        const QRegularExpressionMatch renamed = rename.match(text);
        if (synced.hasMatch() && synced.captured(1) == folderPath) {
            steps << QStringLiteral("sync folder");
        } else if (synced.hasMatch() &&
                   synced.captured(1).startsWith(folderPath + QStringLiteral("/.x.qbf."))) {
            steps << QStringLiteral("sync file");
        } else if (renamed.hasMatch() && renamed.captured(1) == archive) {
            steps << QStringLiteral("rename");
        }
    }
    // The exact order is required; any extra matching sync or rename changes the joined text.
    QCOMPARE(steps.join(QStringLiteral(", ")), QStringLiteral("sync file, rename, sync folder"));
}

QTEST_GUILESS_MAIN(TestCrashPoints)
#include "tst_crashPoints.moc"
