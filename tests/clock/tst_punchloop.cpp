#include <QtTest>

#include "FingerTemplate.h"
#include "MinutiaeExtractor.h"
#include "MockClock.h"
#include "RecordingSounds.h"
#include "ServerProxy.h"
#include "SyntheticFinger.h"
#include "TempFolder.h"
#include "TestEnvironment.h"
#include "TestFirm.h"
#include "TestServer.h"
#include "app/StationApplication.h"
#include "app/TMainForm.h"
#include "clock/PunchLoop.h"
#include "finger/CancelOperation.h"
#include "gui/StoreGuard.h"
#include "gui/TYesNoForm.h"
#include "store/BackupRecordTable.h"
#include "store/EmployeeTable.h"
#include "store/StoreUnavailable.h"
#include "store/UnitOfWork.h"
#include "store/quorvDatabase.h"

#include <QAction>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QTableWidget>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include <atomic>
#include <functional>

namespace {

const QString idlePrompt = QStringLiteral("按 [開始打卡] 鈕開始打卡");
const QString waitingPrompt = QStringLiteral("把你手指放在指模機上.");

// The template the scanner library would enroll from three placements of a synthetic finger.
std::vector<std::uint8_t> enrolledFinger(int finger)
{
    const ftrsim::SyntheticFinger synthetic{std::uint32_t(finger)};
    std::vector<std::vector<engine::Minutia>> samples;
    for (std::uint32_t n = 1; n <= 3; ++n) {
        samples.push_back(engine::MinutiaeExtractor::extract(synthetic.impression(n)));
    }
    return engine::FingerTemplate::toBytes(samples);
}

// Runs the virtual scanner's tool; returns what it printed.
QString tool(const QStringList& arguments)
{
    QProcess process;
    process.start(qEnvironmentVariable("FTRSIM_TOOL"), arguments);
    process.waitForFinished(30000);
    if (process.exitCode() != 0) {
        qWarning("ftrsim: %s", process.readAllStandardError().constData());
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A station on a fresh database with a virtual scanner of its own.
class Station
{
public:
    // serverHost: where the station reaches the tests' server, when not straight.
    explicit Station(const QString& serverHost = {}) : firm(db), form(db, sounds)
    {
        qputenv("FTRSIM_DEVICE", device.path().toLocal8Bit());
        if (!serverHost.isEmpty())
            qputenv("TAVRIN_DATABASE", qgetenv("TAVRIN_DATABASE") + " host=" + serverHost.toLocal8Bit());
        TYesNoForm::setHook([this](const QString& text, bool) {
            dialogs << text;
            return true;
        });
        // A punch's message stays through the pause: long enough to be seen on a loaded machine.
        form.punchPauseMilliseconds = 500;
        {
            // No daily archive: its message, coming from another thread at any moment,
            // would race the punch messages read here. The daily check then reads the
            // settings at every round.
            QVERIFY(db.open(QStringLiteral("Tavrin")));
            UnitOfWork unit(db);
            BackupRecord record;
            record.everyday = false;
            BackupRecordTable::insert(db, record);
            unit.commit();
        }
        form.show();
        branch = firm.addBranch("總行");
        position = firm.addPosition("職員", POsition::Punch, true);
    }
    ~Station()
    {
        form.endActionExecute();
        TYesNoForm::setHook({});
    }

    std::int64_t enroll(std::int32_t id, const std::string& name, int finger)
    {
        const std::int64_t oid = firm.addEmployee(id, name, branch, position);
        db.lock();
        Employee employee = *EmployeeTable::find(db, oid);
        employee.finger = enrolledFinger(finger);
        EmployeeTable::update(db, employee);
        db.commit();
        return oid;
    }

    // Plugs the scanner in and starts the loop; true once it waits for a finger.
    bool startTakingFingers()
    {
        tool({QStringLiteral("plug")});
        form.startAction->trigger();
        return QTest::qWaitFor([this] { return form.prompt->text() == waitingPrompt; });
    }

    void place(int finger, int impression)
    {
        const QString path = images.filePath(QStringLiteral("%1-%2.pgm").arg(finger).arg(impression));
        std::string error;
        QVERIFY(ftrsim::SyntheticFinger(std::uint32_t(finger))
                    .impression(std::uint32_t(impression))
                    .savePgm(path.toStdString(), &error));
        tool({QStringLiteral("place"), path});
    }

    TempFolder folder;
    QTemporaryDir device;
    QTemporaryDir images;
    quorvDatabase db;
    TestFirm firm;
    RecordingSounds sounds;
    TMainForm form;
    QStringList dialogs;
    std::int64_t branch = 0;
    std::int64_t position = 0;
};

// A punch loop on a thread of its own, beside the station's window, with what it says collected.
class LoopOnItsOwn
{
public:
    // whenWaiting runs on the loop's thread each time it waits for a finger.
    explicit LoopOnItsOwn(Station& station, std::function<void()> whenWaiting = {})
        : loop(station.db, station.sounds, 100)
    {
        loop.moveToThread(&thread);
        QObject::connect(&loop, &PunchLoop::messageChanged, &window,
                         [this](const QString& text) { messages << text; });
        QObject::connect(&loop, &PunchLoop::boardChanged, &window, [this] { ++boards; });
        QObject::connect(
            &loop, &PunchLoop::promptChanged, &loop,
            [this, whenWaiting](const QString& prompt) {
                if (prompt == waitingPrompt) {
                    if (whenWaiting)
                        whenWaiting();
                    waiting = true;
                }
            },
            Qt::DirectConnection);
        QObject::connect(&thread, &QThread::started, &loop, &PunchLoop::run);
        QObject::connect(&loop, &PunchLoop::finished, &thread, &QThread::quit, Qt::DirectConnection);
    }
    ~LoopOnItsOwn() { stop(); }

    // Starts the loop; true once it waits for a finger.
    bool start()
    {
        tool({QStringLiteral("plug")});
        bCancelOperation = true;
        thread.start();
        return QTest::qWaitFor([this] { return waiting.load(); }, 30000);
    }
    bool stop()
    {
        loop.requestStop();
        return thread.wait(30000);
    }
    QString said() const { return messages.join(QStringLiteral(" | ")); }

    PunchLoop loop;
    QThread thread;
    QObject window;
    QStringList messages;
    int boards = 0;
    std::atomic<bool> waiting{false};
};

} // namespace

class TestPunchLoop : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void fingerClocksInThenOut();
    void unknownFingerIsNotFound();
    void fakeFingerIsSaidAndNotPunched();
    void firstEnrolledOfTwoAlikeIsPunched();
    void endWhileWaitingPunchesNobody();
    void withoutScannerTheStationStaysIdle();
    void scannerPulledOutWhileTakingFingersIsWaitedFor();
    void pulledOutScannerDoesNotSpin();
    void serverGoneUnderTheStation();
    void windowOutlivesALongOutage();
    void punchWhoseCommitAnswerWasLostCounts();
    void punchWhoseCommitFailsShowsNothing();
    void enrollmentChangedWhileComparing_data();
    void enrollmentChangedWhileComparing();
};

void TestPunchLoop::fingerClocksInThenOut()
{
    Station station;
    const std::int64_t a = station.enroll(7, "阿明", 21);
    station.enroll(8, "阿強", 22);
    QVERIFY(station.startTakingFingers());
    QVERIFY(!station.form.settingAction->isEnabled());

    station.place(21, 4);
    QTRY_COMPARE_WITH_TIMEOUT(station.form.message->text(), QStringLiteral("員工阿明上班了."), 15000);
    QCOMPARE(station.form.totalWork->text(), QStringLiteral("1"));
    QCOMPARE(station.form.grid->rowCount(), 1);

    station.place(21, 5);
    QTRY_COMPARE_WITH_TIMEOUT(station.form.message->text(), QStringLiteral("員工阿明下班了."), 15000);
    QCOMPARE(station.form.totalWork->text(), QStringLiteral("0"));
    const std::vector<Work> records = station.firm.workOf(a);
    QCOMPARE(records.size(), std::size_t(1));
    QVERIFY(!records[0].isOpen());
    QCOMPARE(station.sounds.played, (QStringList{"beep", "exclamation"}));
}

void TestPunchLoop::unknownFingerIsNotFound()
{
    Station station;
    station.enroll(7, "阿明", 21);
    QVERIFY(station.startTakingFingers());
    station.place(99, 1);
    QTRY_COMPARE_WITH_TIMEOUT(station.form.message->text(), QStringLiteral("找不到員工指模"), 15000);
    QVERIFY(station.sounds.played.isEmpty());
}

void TestPunchLoop::fakeFingerIsSaidAndNotPunched()
{
    Station station;
    const std::int64_t a = station.enroll(7, "阿明", 21);
    QVERIFY(station.startTakingFingers());
    tool({QStringLiteral("fake")});
    station.place(21, 4);
    QTRY_COMPARE_WITH_TIMEOUT(station.form.message->text(),
                              QStringLiteral("指模被拒絕: 疑似假手指, 打卡沒有記錄."), 15000);
    QVERIFY(station.firm.workOf(a).empty());
    // The next, real finger punches as ever.
    station.place(21, 5);
    QTRY_COMPARE_WITH_TIMEOUT(station.form.message->text(), QStringLiteral("員工阿明上班了."), 15000);
}

void TestPunchLoop::firstEnrolledOfTwoAlikeIsPunched()
{
    Station station;
    const std::int64_t first = station.enroll(30, "先到", 23);
    const std::int64_t second = station.enroll(31, "後到", 23);
    QVERIFY(station.startTakingFingers());
    station.place(23, 4);
    QTRY_COMPARE_WITH_TIMEOUT(station.form.message->text(), QStringLiteral("員工先到上班了."), 15000);
    QCOMPARE(station.firm.workOf(first).size(), std::size_t(1));
    QVERIFY(station.firm.workOf(second).empty());
}

void TestPunchLoop::endWhileWaitingPunchesNobody()
{
    Station station;
    const std::int64_t a = station.enroll(7, "阿明", 21);
    QVERIFY(station.startTakingFingers());
    station.form.endAction->trigger();
    QTRY_COMPARE(station.form.prompt->text(), idlePrompt);
    QCOMPARE(station.form.message->text(), QString());
    QVERIFY(station.form.startAction->isEnabled());
    // The idle prompt is the loop's last word, so nothing takes this finger any more.
    station.place(21, 4);
    QVERIFY(tool({QStringLiteral("status")}).contains(QStringLiteral("fingers waiting: 1")));
    QVERIFY(station.firm.workOf(a).empty());
}

void TestPunchLoop::withoutScannerTheStationStaysIdle()
{
    Station station;
    station.form.startAction->trigger();
    QTRY_COMPARE(station.form.prompt->text(), QStringLiteral("未能連接指模機"));
    QTRY_VERIFY(station.form.startAction->isEnabled());
    QVERIFY(station.form.settingAction->isEnabled());
    QVERIFY(!station.form.endAction->isEnabled());
}

void TestPunchLoop::scannerPulledOutWhileTakingFingersIsWaitedFor()
{
    Station station;
    station.enroll(8, "阿強", 24);
    QVERIFY(station.startTakingFingers());
    tool({QStringLiteral("unplug")});
    QTRY_COMPARE_WITH_TIMEOUT(station.form.prompt->text(), QStringLiteral("未能連接指模機"), 15000);
    QVERIFY(station.form.endAction->isEnabled());
    tool({QStringLiteral("plug")});
    QTRY_COMPARE_WITH_TIMEOUT(station.form.prompt->text(), waitingPrompt, 15000);
    station.place(24, 4);
    QTRY_COMPARE_WITH_TIMEOUT(station.form.message->text(), QStringLiteral("員工阿強上班了."), 15000);
}

// Against the clock it is given: every failed attempt is followed by a wait.
void TestPunchLoop::pulledOutScannerDoesNotSpin()
{
    TempFolder folder;
    QTemporaryDir device;
    qputenv("FTRSIM_DEVICE", device.path().toLocal8Bit());
    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    RecordingSounds sounds;
    tool({QStringLiteral("plug")});
    MockClock clock(DateTime::fromLocal(2026, 3, 2, 9));

    PunchLoop loop(db, sounds, 100);
    QThread thread;
    loop.moveToThread(&thread);
    std::atomic<int> missing{0};
    connect(
        &loop, &PunchLoop::promptChanged, &loop,
        [&missing](const QString& prompt) { missing += prompt == QStringLiteral("未能連接指模機") ? 1 : 0; },
        Qt::DirectConnection);
    connect(&thread, &QThread::started, &loop, &PunchLoop::run);
    connect(&loop, &PunchLoop::finished, &thread, &QThread::quit, Qt::DirectConnection);
    std::atomic<bool> waiting{false};
    connect(
        &loop, &PunchLoop::promptChanged, &loop,
        [&waiting](const QString& prompt) { waiting = waiting || prompt == waitingPrompt; },
        Qt::DirectConnection);
    bCancelOperation = true;
    thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(waiting, 30000); // the scanner is set up before it goes
    tool({QStringLiteral("unplug")});         // every capture now fails at once
    QTRY_VERIFY_WITH_TIMEOUT(missing >= 10, 30000);
    loop.requestStop();
    QVERIFY(thread.wait(30000));
    QVERIFY2(clock.waited() >= (missing - 1) * 500,
             qPrintable(QStringLiteral("%1 attempts in %2 ms").arg(int(missing)).arg(clock.waited())));
}

namespace {

// Runs the tests' server script: "halt" or "resume" the server under a running station.
void serverScript(const QString& action)
{
    QProcess script;
    script.start(qEnvironmentVariable("TAVRIN_TEST_SERVER_SCRIPT"),
                 {action, qEnvironmentVariable("TAVRIN_TEST_SERVER_FOLDER")});
    QVERIFY(script.waitForFinished(60000));
    QCOMPARE(script.exitCode(), 0);
}

} // namespace

// The station says when its server is away; a punch taken meanwhile is neither recorded nor
// sounded, and once the server is back the next punch counts once.
void TestPunchLoop::serverGoneUnderTheStation()
{
    if (!TestServer::isConfigured()) {
        QSKIP("needs the tests' database server (the _server run of this test)");
    }
    Station station;
    const std::int64_t a = station.enroll(7, "阿明", 21);
    QVERIFY(station.startTakingFingers());
    station.place(21, 4);
    QTRY_COMPARE_WITH_TIMEOUT(station.form.message->text(), QStringLiteral("員工阿明上班了."), 15000);

    serverScript(QStringLiteral("halt"));
    QTRY_COMPARE_WITH_TIMEOUT(station.form.message->text(),
                              QStringLiteral("與資料庫伺服器的連線中斷, 正在重新連線…"), 15000);
    station.place(21, 5);
    QTRY_COMPARE_WITH_TIMEOUT(station.form.message->text(), QStringLiteral("打卡沒有記錄."), 15000);

    serverScript(QStringLiteral("resume"));
    QTRY_COMPARE_WITH_TIMEOUT(station.form.message->text(),
                              QStringLiteral("已重新連線到資料庫伺服器, 請再打卡."), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(station.form.prompt->text(), waitingPrompt, 15000);
    QVERIFY(station.firm.workOf(a).front().isOpen());

    station.place(21, 6);
    QTRY_COMPARE_WITH_TIMEOUT(station.form.message->text(), QStringLiteral("員工阿明下班了."), 15000);
    const std::vector<Work> records = station.firm.workOf(a);
    QCOMPARE(records.size(), std::size_t(1));
    QVERIFY(!records[0].isOpen());
    QCOMPARE(station.sounds.played, (QStringList{"beep", "exclamation"}));
}

// An outage over many rounds of the window's periodic check: the window says so and goes on, an
// action that needs the database is refused with a message, and the window is back with the server.
void TestPunchLoop::windowOutlivesALongOutage()
{
    if (!TestServer::isConfigured()) {
        QSKIP("needs the tests' database server (the _server run of this test)");
    }
    Station station;
    auto* check = station.form.findChild<QTimer*>(QStringLiteral("dailyBackupTimer"));
    QVERIFY(check && check->isActive());
    check->setInterval(50);
    QSignalSpy rounds(check, &QTimer::timeout);

    serverScript(QStringLiteral("halt"));
    const int roundsBefore = int(rounds.count());
    QTRY_VERIFY_WITH_TIMEOUT(rounds.count() >= roundsBefore + 20, 30000);
    QCOMPARE(station.form.message->text(), QStringLiteral("與資料庫伺服器的連線中斷, 正在重新連線…"));
    QVERIFY(station.dialogs.isEmpty());
    QTest::keyClick(&station.form, Qt::Key_F9);
    QCOMPARE(station.dialogs, QStringList{StoreGuard::refusedText()});

    serverScript(QStringLiteral("resume"));
    QTRY_COMPARE_WITH_TIMEOUT(station.form.message->text(), QString(), 30000);
    QVERIFY(station.form.settingAction->isEnabled());
}

// The server committed the clock-in, but its answer was lost with the connection: once connected
// again the station says the punch counted, and the next placement clocks out.
void TestPunchLoop::punchWhoseCommitAnswerWasLostCounts()
{
    if (!TestServer::isConfigured()) {
        QSKIP("needs the tests' database server (the _server run of this test)");
    }
    ServerProxy proxy;
    Station station(proxy.host()); // no commit of its own meanwhile
    const std::int64_t a = station.enroll(7, "阿明", 21);
    QVERIFY(station.startTakingFingers());
    proxy.cutAfterNextCommit();
    station.place(21, 4);
    QTRY_VERIFY_WITH_TIMEOUT(proxy.hasCut(), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(station.form.message->text(), QStringLiteral("員工阿明上班了."), 30000);
    QCOMPARE(station.sounds.played, QStringList{"beep"});
    QCOMPARE(station.form.totalWork->text(), QStringLiteral("1"));

    station.place(21, 5);
    QTRY_COMPARE_WITH_TIMEOUT(station.form.message->text(), QStringLiteral("員工阿明下班了."), 15000);
    const std::vector<Work> records = station.firm.workOf(a);
    QCOMPARE(records.size(), std::size_t(1));
    QVERIFY(!records[0].isOpen());
}

// What the station shows of a punch has been committed: a commit that fails after the punch (the
// server lost at that very moment) leaves no message, sound or board change of it.
void TestPunchLoop::punchWhoseCommitFailsShowsNothing()
{
    if (TestServer::isConfigured()) {
        QSKIP("the commit is made to fail on the embedded file");
    }
    Station station;
    const std::int64_t a = station.enroll(7, "阿明", 21);
    // A failed commit ends the process, unless it is the lost server that a punch survives.
    quorvDatabase::setFatalHandler([](const QString& text) { throw StoreUnavailable(text); });
    const auto fatalAgain = qScopeGuard([] { quorvDatabase::setFatalHandler({}); });

    // Every commit on the loop's own connection fails.
    LoopOnItsOwn own(station, [&station] {
        sqlite3_commit_hook(
            station.db.fileConnection(), [](void*) { return 1; }, nullptr);
    });
    QVERIFY(own.start());
    station.place(21, 4);
    QTRY_VERIFY_WITH_TIMEOUT(own.messages.contains(QStringLiteral("已重新連線到資料庫伺服器, 請再打卡.")),
                             15000);
    QVERIFY(own.stop());

    QVERIFY2(!own.messages.contains(QStringLiteral("員工阿明上班了.")), qPrintable(own.said()));
    QCOMPARE(own.boards, 0);
    QCOMPARE(station.sounds.played, QStringList());
    QVERIFY(station.firm.workOf(a).empty());
}

void TestPunchLoop::enrollmentChangedWhileComparing_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("matched employee removed") << "remove"
                                              << "找不到員工指模";
    QTest::newRow("matched employee enrolled again with another finger") << "enroll again"
                                                                         << "找不到員工指模";
    QTest::newRow("removed, a later employee has the finger") << "remove, twin"
                                                              << "員工阿強上班了.";
}

// The finger is compared with no lock held; an enrollment changed before the lock is taken sends
// the punch to whoever the templates now name, never to an employee removed or enrolled anew.
void TestPunchLoop::enrollmentChangedWhileComparing()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    Station station;
    const std::int64_t first = station.enroll(7, "阿明", 21);
    if (change.endsWith(QLatin1String("twin")))
        station.enroll(8, "阿強", 21);
    LoopOnItsOwn own(station);
    bool changed = false;
    own.loop.setComparedHook([&] {
        if (changed)
            return;
        changed = true;
        UnitOfWork unit(station.db);
        if (change.startsWith(QLatin1String("remove"))) {
            EmployeeTable::remove(station.db, first);
        } else {
            Employee employee = *EmployeeTable::find(station.db, first);
            employee.finger = enrolledFinger(22);
            EmployeeTable::update(station.db, employee);
        }
        unit.commit();
    });
    QVERIFY(own.start());
    station.place(21, 4);
    QTRY_VERIFY_WITH_TIMEOUT(own.messages.contains(message), 15000);
    QVERIFY(own.stop());
    QVERIFY(changed);
    QVERIFY(station.firm.workOf(first).empty());
    QVERIFY2(!own.messages.contains(QStringLiteral("員工阿明上班了.")), qPrintable(own.said()));
}

int main(int argc, char* argv[])
{
    TestPunchLoop::initMain();
    StationApplication app(argc, argv);
    TestPunchLoop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_punchloop.moc"
