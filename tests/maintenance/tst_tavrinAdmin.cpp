#include <QTest>

#include "AdminRun.h"
#include "FingerTemplate.h"
#include "MinutiaeExtractor.h"
#include "TempFolder.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "TestFirm.h"
#include "TestServer.h"
#include "clock/LoginGate.h"
#include "store/BranchTable.h"
#include "store/EmployeeTable.h"
#include "store/Statement.h"
#include "store/UnitOfWork.h"
#include "store/quorvDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace {

using Run = AdminRun;

Run admin(const QStringList& arguments, const QString& folder, const QByteArray& input = {})
{
    return AdminRun::run(arguments, folder, input);
}

// A clock station stand-in: holds the database open and commits one Work record after another,
// printing each oid once its commit has returned.
class Writer
{
public:
    explicit Writer(const QString& folder, const QStringList& arguments = {})
    {
        m_process.setWorkingDirectory(folder);
        m_process.start(qEnvironmentVariable("TAVRIN_WRITER_CHILD"), arguments);
        m_process.waitForStarted();
    }
    ~Writer()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    // The last oid confirmed once at least `count` have been.
    qint64 waitForCommits(int count)
    {
        while (m_printed.count('\n') < count && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(5000);
            m_printed += m_process.readAllStandardOutput();
        }
        const QList<QByteArray> lines = m_printed.left(m_printed.lastIndexOf('\n')).split('\n');
        return lines.last().toLongLong();
    }

private:
    QProcess m_process;
    QByteArray m_printed;
};

} // namespace

class TestTavrinAdmin : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void backupWhileAStationWrites();
    void punchAfterTheStationsOwnArchiveSurvivesAKill();
    void restoreRefusedWhileAStationRuns();
    void verifyListsAndReportsDamage();
    void demoFirmIsEnrolledFromItsFingers();
    void optionsAnywhereAndHelp();
    void passwordSetThenCleared();
    void rotatingBackupWithoutARuntimeFolder();
    void wrongArguments_data();
    void wrongArguments();
};

void TestTavrinAdmin::demoFirmIsEnrolledFromItsFingers()
{
    TempFolder folder;
    const Run run = admin({QStringLiteral("demo")}, folder.path());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(admin({QStringLiteral("demo")}, folder.path()).status, 1); // never mixed into a firm

    quorvDatabase db;
    QVERIFY(db.open(QStringLiteral("Tavrin")));
    QCOMPARE(BranchTable::count(db), 2);
    const std::vector<Employee> employees = EmployeeTable::all(db);
    db.commit();
    QCOMPARE(employees.size(), std::size_t(6));
    for (const Employee& placed : employees) {
        engine::GreyImage image;
        std::string error;
        const QString path = folder.file(QStringLiteral("demo-fingers/employee-%1-1.pgm").arg(placed.id));
        QVERIFY2(engine::GreyImage::loadPgm(path.toStdString(), &image, &error), error.c_str());
        engine::MinutiaeMatcher::Prepared sample =
            engine::MinutiaeMatcher::prepare(engine::MinutiaeExtractor::extract(image));
        engine::MinutiaeMatcher::index(sample);
        for (const Employee& enrolled : employees) {
            engine::FingerTemplate stored;
            QVERIFY(
                engine::FingerTemplate::fromBytes(enrolled.finger.data(), enrolled.finger.size(), &stored));
            QCOMPARE(stored.score(sample) >= stored.threshold(207), enrolled.id == placed.id);
        }
    }
}

void TestTavrinAdmin::backupWhileAStationWrites()
{
    TAVRIN_SKIP_ON_SERVER();
    TempFolder station;
    Writer writer(station.path());
    const qint64 before = writer.waitForCommits(200);
    QVERIFY(before > 0);
    const Run backup = admin({"backup", "--max-size", "17000", "x.qbf"}, station.path());
    QCOMPARE(backup.status, 0);
    QVERIFY(backup.out.endsWith(QStringLiteral("備份完成.\n")));
    const qint64 after = writer.waitForCommits(int(before) + 100);
    QVERIFY2(after > before + 50, "the station went on writing");

    TempFolder office;
    const QDir source(station.path());
    for (const QString& volume : source.entryList({"x.*"}))
        QVERIFY(QFile::copy(source.filePath(volume), office.file(volume)));
    QVERIFY(source.entryList({"x.*"}).size() > 1);
    // Every volume written is named, and only those.
    QStringList named = backup.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    named.removeLast();
    named.sort();
    QCOMPARE(named, source.entryList({"x.*"}, QDir::Files, QDir::Name));
    const Run restore = admin({"restore", "x.qbf"}, office.path());
    QCOMPARE(restore.status, 0);
    QVERIFY(restore.out.contains(QStringLiteral("修復完成. 請從新執行程式.")));

    quorvDatabase db;
    QVERIFY2(db.open(QStringLiteral("Tavrin")), qPrintable(db.errorText()));
    Statement check(db, "PRAGMA integrity_check");
    QVERIFY(check.next());
    QCOMPARE(QString::fromStdString(check.text(0)), QStringLiteral("ok"));
    Statement held(db, "SELECT count(*) FROM Work WHERE oid <= ?");
    held.bind(before);
    QVERIFY(held.next());
    QCOMPARE(held.integer(0), before);
}

// A station that archived its own database must keep its hold on the file: another program that
// opens and closes the database beside it must not take the write-ahead log away under it.
void TestTavrinAdmin::punchAfterTheStationsOwnArchiveSurvivesAKill()
{
    TAVRIN_SKIP_ON_SERVER();
    TempFolder station;
    qint64 last = 0;
    {
        Writer writer(station.path(), {"--archive", "own.qbf"});
        const qint64 archived = writer.waitForCommits(5);
        QVERIFY(archived > 0);
        QVERIFY(QFileInfo::exists(station.file("own.qbf")));
        const Run backup = admin({"backup", "beside.qbf"}, station.path());
        QVERIFY2(backup.status == 0, qPrintable(backup.err));
        last = writer.waitForCommits(int(archived) + 50);
        QVERIFY(QFileInfo::exists(station.file("Tavrin.qor-wal")));
    } // killed: nothing but the log holds the last commits

    quorvDatabase db;
    QVERIFY2(db.open(QStringLiteral("Tavrin")), qPrintable(db.errorText()));
    Statement held(db, "SELECT count(*) FROM Work WHERE oid = ?");
    held.bind(last);
    QVERIFY(held.next());
    QVERIFY2(held.integer(0) == 1, "a commit confirmed after the other program's backup was lost");
}

void TestTavrinAdmin::restoreRefusedWhileAStationRuns()
{
    TempFolder station;
    Writer writer(station.path());
    writer.waitForCommits(10);
    const Run backup = admin({"backup", "x.qbf"}, station.path());
    QVERIFY2(backup.status == 0, qPrintable(backup.err));
    const Run restore = admin({"restore", "x.qbf"}, station.path());
    QCOMPARE(restore.status, 1);
    QVERIFY(restore.err.contains(QStringLiteral("無法同時問啟.")));
    QCOMPARE(QDir(station.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestTavrinAdmin::verifyListsAndReportsDamage()
{
    TAVRIN_SKIP_ON_SERVER();
    TempFolder folder;
    {
        Writer writer(folder.path());
        writer.waitForCommits(10);
    }
    QCOMPARE(admin({"backup", "x.qbf"}, folder.path()).status, 0);
    const qint64 size = QFileInfo(folder.file("Tavrin.qor")).size();
    const Run sound = admin({"verify", "x.qbf"}, folder.path());
    QCOMPARE(sound.status, 0);
    QVERIFY(sound.out.contains(folder.file("Tavrin.qor")));
    QVERIFY(sound.out.contains(QString::number(size)));
    QVERIFY(sound.out.contains(QStringLiteral("  Tavrin.qor (")));

    QByteArray damaged = TestFiles::read(folder.file("x.qbf"));
    damaged.chop(9);
    QFile file(folder.file("x.qbf"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(damaged);
    file.close();
    const QByteArray archiveBefore = TestFiles::read(folder.file("x.qbf"));
    const Run broken = admin({"verify", "x.qbf"}, folder.path());
    QCOMPARE(broken.status, 1);
    QVERIFY(broken.err.contains(QStringLiteral("已損壞")));
    QCOMPARE(TestFiles::read(folder.file("x.qbf")), archiveBefore);

    const Run missing = admin({"verify", "nothing.qbf"}, folder.path());
    QCOMPARE(missing.status, 1);
    QVERIFY(missing.err.contains(QStringLiteral("檔案不存在.")));
}

void TestTavrinAdmin::optionsAnywhereAndHelp()
{
    TempFolder folder;
    QCOMPARE(admin({"demo"}, folder.path()).status, 0);
    const Run before = admin({"backup", "--max-size", "17000", "a.qbf"}, folder.path());
    QVERIFY2(before.status == 0, qPrintable(before.err));
    const Run after = admin({"backup", "b.qbf", "--max-size", "17000"}, folder.path());
    QVERIFY2(after.status == 0, qPrintable(after.err));
    QVERIFY(QFileInfo::exists(folder.file("a.002")) && QFileInfo::exists(folder.file("b.002")));

    const Run overview = admin({"--help"}, folder.path());
    QCOMPARE(overview.status, 0);
    for (const char* verb : {"backup 備份檔.qbf [--max-size 位元組]", "restore", "verify", "demo", "help"})
        QVERIFY2(overview.out.contains(QString::fromUtf8(verb)), verb);
    const Run verbHelp = admin({"help", "backup"}, folder.path());
    QCOMPARE(verbHelp.status, 0);
    QVERIFY(
        verbHelp.out.startsWith(QStringLiteral("用法: tavrin-admin backup 備份檔.qbf [--max-size 位元組]")));
    QCOMPARE(admin({"restore", "--help"}, folder.path()).out, admin({"help", "restore"}, folder.path()).out);
}

void TestTavrinAdmin::passwordSetThenCleared()
{
    TempFolder folder;
    std::int64_t manager = 0;
    {
        quorvDatabase db;
        QVERIFY(db.open(QStringLiteral("Tavrin")));
        TestFirm firm(db);
        const std::int64_t position = firm.addPosition("經理", POsition::Punch | POsition::Settings);
        manager = firm.addEmployee(7, "陳大文", firm.addBranch("總行"), position);
        firm.addEmployee(8, "李小明", 1, position);
    }
    const auto loginWith = [](const std::string& password) -> std::int64_t {
        quorvDatabase db;
        if (!db.open(QStringLiteral("Tavrin"))) {
            return -1;
        }
        UnitOfWork reading(db, UnitOfWork::Read);
        if (!LoginGate::isRequired(db)) {
            return 0;
        }
        const std::optional<Employee> employee = LoginGate::login(db, password);
        return employee ? employee->oid : 0;
    };

    Run run = admin({QStringLiteral("password"), QStringLiteral("7")}, folder.path(), "O'Neil; DROP\n");
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out.trimmed(), QStringLiteral("員工陳大文的密碼已設定."));
    QCOMPARE(loginWith("O'Neil; DROP"), manager);

    // Another employee may not take the same password: the login could not tell them apart.
    run = admin({QStringLiteral("password"), QStringLiteral("8")}, folder.path(), "O'Neil; DROP\n");
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(QStringLiteral("員工登入密碼已存在.")), qPrintable(run.err));

    run = admin({QStringLiteral("password"), QStringLiteral("7")}, folder.path(), "\n");
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out.trimmed(), QStringLiteral("員工陳大文的密碼已清除."));
    QCOMPARE(loginWith("O'Neil; DROP"), std::int64_t(0));

    run = admin({QStringLiteral("password"), QStringLiteral("9")}, folder.path(), "x\n");
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(QStringLiteral("沒有員工編號 9.")), qPrintable(run.err));
}

// As a systemd timer runs it: no session, so no XDG_RUNTIME_DIR, and nothing on standard error
// but the tool's own lines.
void TestTavrinAdmin::rotatingBackupWithoutARuntimeFolder()
{
    TempFolder folder;
    QCOMPARE(admin({"demo"}, folder.path()).status, 0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const Run backup =
        AdminRun::run({"backup", "--rotate", "backups", "--keep", "2"}, folder.path(), {}, environment);
    QCOMPARE(backup.err, QString());
    QCOMPARE(backup.status, 0);
    const QStringList archives = QDir(folder.file("backups")).entryList(QDir::Files);
    QCOMPARE(archives.size(), 1);
    QVERIFY2(
        QRegularExpression(QStringLiteral("^Tavrin-\\d{8}-\\d{6}\\.qbf$")).match(archives.first()).hasMatch(),
        qPrintable(archives.first()));
    QVERIFY(backup.out.contains(archives.first()));

    const Run report =
        AdminRun::run({"report", "day", "2026-12-17", "day.pdf"}, folder.path(), {}, environment);
    QCOMPARE(report.err, QString());
    QCOMPARE(report.status, 0);

    const Run help = admin({"help", "backup"}, folder.path());
    for (const char* told : {"--rotate 資料夾", "--keep", "Tavrin-YYYYMMDD-HHMMSS.qbf", "tavrin-backup@"})
        QVERIFY2(help.out.contains(QString::fromUtf8(told)), told);
}

void TestTavrinAdmin::wrongArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no verb") << QStringList() << QStringLiteral("用法: tavrin-admin 動作 [參數]");
    QTest::newRow("unknown verb") << QStringList{"export"} << QStringLiteral("不明的動作 export.");
    QTest::newRow("backup without archive")
        << QStringList{"backup"} << QStringLiteral("用法: tavrin-admin backup 備份檔.qbf");
    QTest::newRow("size not a number")
        << QStringList{"backup", "x.qbf", "--max-size", "lots"} << QStringLiteral("--max-size 要是位元組數");
    QTest::newRow("size beyond 32 bits") << QStringList{"backup", "x.qbf", "--max-size", "4294967296"}
                                         << QStringLiteral("--max-size 要是位元組數");
    QTest::newRow("size below one chunk") << QStringList{"backup", "x.qbf", "--max-size", "16488"}
                                          << QStringLiteral("每個備份檔最少要 16489 位元組.");
    QTest::newRow("size without value")
        << QStringList{"backup", "x.qbf", "--max-size"} << QStringLiteral("選項 --max-size 缺少數值.");
    QTest::newRow("keep nothing") << QStringList{"backup", "--rotate", "backups", "--keep", "0"}
                                  << QStringLiteral("--keep 要是 1 至 1000 的數目.");
    QTest::newRow("keep without rotation")
        << QStringList{"backup", "x.qbf", "--keep", "3"} << QStringLiteral("--keep 只用於 --rotate.");
    QTest::newRow("rotation and an archive") << QStringList{"backup", "x.qbf", "--rotate", "backups"}
                                             << QStringLiteral("用法: tavrin-admin backup");
    QTest::newRow("unknown option") << QStringList{"restore", "x.qbf", "--force"}
                                    << QStringLiteral("不明的選項 --force.");
    QTest::newRow("restore two archives") << QStringList{"restore", "a.qbf", "b.qbf"}
                                          << QStringLiteral("用法: tavrin-admin restore 備份檔.qbf");
}

void TestTavrinAdmin::wrongArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    TempFolder folder;
    const Run run = admin(arguments, folder.path());
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(TestTavrinAdmin)
#include "tst_tavrinAdmin.moc"
