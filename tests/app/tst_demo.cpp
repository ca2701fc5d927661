/*
 * Runs the demo setup script as a separate bash process and checks what it leaves in a firm
 * folder. shell() starts a command in a chosen working folder, waits for it and collects its
 * standard output and exit status. punchMessagesUntil() opens the resulting database from that
 * folder and runs a PunchLoop on its own thread, collecting its messages until an expected one
 * appears. Each test points FTRSIM_DEVICE at a fresh temporary directory.
 */
#include "RecordingSounds.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "clock/PunchLoop.h"
#include "finger/CancelOperation.h"
#include "store/Statement.h"
#include "store/quorvDatabase.h"

#include <QDir>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

struct Run
{
    int status = -1;
    QString out;
};

Run shell(const QString& command, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(command, arguments);
    Run run;
    // Waits up to 300000 ms (five minutes). A timeout or crash leaves status at -1. Standard error
    // is forwarded to the test's own, so only standard output is read.
    if (process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit) {
        run.status = process.exitCode();
    }
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    return run;
}

// The script path comes from TAVRIN_DEMO_SCRIPT, and --no-station and the folder are its
// arguments. `from` is only the working folder, which lets a test run the script from outside the
// firm folder.
Run demo(const QString& folder, const QString& from)
{
    return shell(QStringLiteral("bash"),
                 {qEnvironmentVariable("TAVRIN_DEMO_SCRIPT"), QStringLiteral("--no-station"), folder}, from);
}

// The punch loop of a station started in `folder`, until it says `expected` or gives up.
QStringList punchMessagesUntil(const QString& folder, const QString& expected)
{
    const QString previous = QDir::currentPath();
    // open() finds the database in the current folder, so the folder is made current first and
    // restored at the end on every path.
    QDir::setCurrent(folder);
    quorvDatabase db;
    QStringList messages;
    if (db.open(QStringLiteral("Tavrin"))) {
        RecordingSounds sounds;
        PunchLoop loop(db, sounds, 100);
        QThread thread;
        loop.moveToThread(&thread);
        QMutex guard;
        // A direct connection runs the lambda on the loop's thread. The mutex guards the list it
        // shares with the waiting predicate on the test thread.
        QObject::connect(
            &loop, &PunchLoop::messageChanged, &loop,
            [&](const QString& text) {
                const QMutexLocker locker(&guard);
                if (!text.isEmpty()) {
                    messages << text;
                }
            },
            Qt::DirectConnection);
        QObject::connect(&thread, &QThread::started, &loop, &PunchLoop::run);
        // Also direct, so quit() is called from the loop's thread when run() ends; QThread::quit
        // may be called from any thread.
        QObject::connect(&loop, &PunchLoop::finished, &thread, &QThread::quit, Qt::DirectConnection);
        bCancelOperation = true;
        thread.start();
        (void)QTest::qWaitFor(
            [&] {
                // qWaitFor polls this for up to 30000 ms and its result is dropped, because the
                // caller checks the returned list itself.
                const QMutexLocker locker(&guard);
                return messages.contains(expected);
            },
            30000);
        // Stops the loop whether or not the message came, then waits for the thread before the
        // database closes.
        loop.requestStop();
        thread.wait();
        db.close();
    }
    QDir::setCurrent(previous);
    return messages;
}

} // namespace

class TestDemo : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void demoFromAnywhereClocksInAPlacedFinger();
    void firmDataIsNeverStartedOver();
};

void TestDemo::demoFromAnywhereClocksInAPlacedFinger()
{
    QTemporaryDir device;
    qputenv("FTRSIM_DEVICE", device.path().toLocal8Bit());
    QTemporaryDir elsewhere;
    // A non-ASCII folder name inside another temporary directory, with the script run from the
    // system temp folder.
    const QString folder = QDir(elsewhere.path()).filePath(QStringLiteral("新公司"));

    const Run first = demo(folder, QDir::tempPath());
    QCOMPARE(first.status, 0);
    // Picks an indented line from the script's output of the form "…/ftrsim" place "…" and keeps
    // the quoted command, which is then run through bash -c from the root folder.
    const QRegularExpressionMatch place =
        QRegularExpression(QStringLiteral("^ +(\"[^\"]+/ftrsim\" place \"[^\"]+\")$"),
                           QRegularExpression::MultilineOption)
            .match(first.out);
    QVERIFY2(place.hasMatch(), qPrintable(first.out));
    QCOMPARE(
        shell(QStringLiteral("bash"), {QStringLiteral("-c"), place.captured(1)}, QDir::rootPath()).status, 0);
    QVERIFY(punchMessagesUntil(folder, QStringLiteral("員工陳大文上班了."))
                .contains(QStringLiteral("員工陳大文上班了.")));

    // The same command starts over: a fresh firm without the punch.
    QCOMPARE(demo(folder, QDir::tempPath()).status, 0);
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder);
    {
        // Scoped so the statement and database go away while the firm folder is still current.
        quorvDatabase db;
        QVERIFY(db.open(QStringLiteral("Tavrin")));
        // Zero rows in Work: the second run replaced the firm along with its punch.
        Statement work(db, "SELECT count(*) FROM Work");
        QVERIFY(work.next());
        QCOMPARE(work.integer(0), std::int64_t(0));
    }
    QDir::setCurrent(previous);
}

void TestDemo::firmDataIsNeverStartedOver()
{
    QTemporaryDir device;
    qputenv("FTRSIM_DEVICE", device.path().toLocal8Bit());
    QTemporaryDir firm;
    const QString database = firm.filePath(QStringLiteral("Tavrin.qor"));
    // A file that is not a database stands in the place of a firm's data. The script must exit
    // with 1 and leave the file unchanged byte for byte.
    TestFiles::write(database, "a firm's own data");
    QCOMPARE(demo(firm.path(), firm.path()).status, 1);
    QCOMPARE(TestFiles::read(database), QByteArray("a firm's own data"));
}

QTEST_GUILESS_MAIN(TestDemo)
#include "tst_demo.moc"
