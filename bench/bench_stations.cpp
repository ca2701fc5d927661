// The firm's database on the embedded file and on a local PostgreSQL server, side by side, on
// 200 employees with 10 years of attendance (about 1,000,000 completed records): one punch's
// store work (clock rules, commit, board), a board refresh, the yearly report, and 4 stations
// punching as fast as they can. The server is started for the run in a temporary folder with
// its durable settings (scripts/pg-test-server.sh).
//   bench_stations [--seconds N]   N: how long the stations punch (60)
#include "BenchFirm.h"
#include "clock/ClockRules.h"
#include "clock/PresenceBoard.h"
#include "clock/Sounds.h"
#include "reports/AttendanceReport.h"
#include "store/EmployeeTable.h"
#include "store/UnitOfWork.h"
#include "store/WorkTable.h"
#include "store/quorvDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int rounds = 25;
constexpr int stations = 4;
const QString serverFolder =
    QStringLiteral("/tmp/tavrin-bench-pg-%1").arg(QCoreApplication::applicationPid());
constexpr int serverPort = 54339;

class Silent : public Sounds
{
public:
    void beep() override {}
    void exclamation() override {}
};

bool serverScript(const QStringList& arguments)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral(TAVRIN_SOURCE_DIR "/scripts/pg-test-server.sh"), arguments);
    return script.waitForFinished(120000) && script.exitCode() == 0;
}

std::string serverDatabase()
{
    const std::string maintenance = "host=" + serverFolder.toStdString() +
                                    " port=" + std::to_string(serverPort) +
                                    " user=tavrin password=tavrin-test";
    PGconn* connection = PQconnectdb((maintenance + " dbname=postgres").c_str());
    PQclear(PQexec(connection, "CREATE DATABASE firm"));
    PQfinish(connection);
    return maintenance + " dbname=firm";
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

template <typename Work> double medianMilliseconds(Work work)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work(round);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

PunchResult punch(quorvDatabase& db, Sounds& sounds, std::int32_t id)
{
    const auto employee = EmployeeTable::findByNumber(db, id);
    ClockRules rules(db, sounds);
    PunchResult result = rules.clockIn(*employee);
    if (result.outcome == PunchResult::AtWork) {
        result = rules.clockOut(*employee);
    }
    return result;
}

long countRecords(quorvDatabase& db)
{
    long records = 0;
    UnitOfWork reading(db, UnitOfWork::Read);
    for (const auto& counted : WorkTable::countEnteredUpTo(db, DateTime::fromStamp(4'000'000'000))) {
        records += long(counted.count);
    }
    reading.commit();
    return records;
}

struct Figures
{
    double punch = 0;
    double board = 0;
    double yearly = 0;
    double punchesPerSecond = 0;
    long lost = 0;
};

// Each station punches employees of its own and, every fourth time, one shared by all.
void runStations(quorvDatabase& db, int seconds, Figures& figures)
{
    std::atomic<bool> stop{false};
    std::atomic<long> punches{0};
    std::atomic<long> clockIns{0};
    const long recordsBefore = countRecords(db);
    std::vector<std::thread> threads;
    for (int station = 0; station < stations; ++station) {
        threads.emplace_back([&, station] {
            db.attach();
            Silent sounds;
            for (int n = 0; !stop; ++n) {
                const std::int32_t id = n % 4 == 3 ? 1 : std::int32_t(2 + station + stations * (n % 40));
                UnitOfWork work(db);
                const PunchResult result = punch(db, sounds, id);
                work.commit();
                ++punches;
                clockIns += result.outcome == PunchResult::ClockedIn ? 1 : 0;
            }
            db.detach();
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    const long recordsAfter = countRecords(db);
    figures.punchesPerSecond = double(punches) / seconds;
    figures.lost = clockIns - (recordsAfter - recordsBefore);
}

Figures measure(quorvDatabase& db, int seconds)
{
    Figures figures;
    std::printf("  filling…\n");
    std::fflush(stdout);
    const long records = BenchFirm::fill(db, 10);
    std::printf("  %ld completed records\n", records);
    Silent sounds;
    figures.punch = medianMilliseconds([&](int round) {
        UnitOfWork work(db);
        punch(db, sounds, 1 + round % BenchFirm::employeeCount);
        work.commit();
        UnitOfWork reading(db, UnitOfWork::Read);
        PresenceBoard::compute(db);
        reading.commit();
    });
    figures.board = medianMilliseconds([&](int) {
        UnitOfWork reading(db, UnitOfWork::Read);
        PresenceBoard::compute(db);
        reading.commit();
    });
    figures.yearly = medianMilliseconds([&](int) {
        AttendanceReport::summary(db, ReportKind::Year, QDate(BenchFirm::lastYear, 6, 15), QString());
    });
    std::printf("  %d stations punching for %d s…\n", stations, seconds);
    std::fflush(stdout);
    runStations(db, seconds, figures);
    return figures;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    int seconds = 60;
    if (argc == 3 && std::strcmp(argv[1], "--seconds") == 0) {
        seconds = std::max(1, std::atoi(argv[2]));
    }
    QTemporaryDir folder;
    quorvDatabase file;
    std::printf("Embedded file:\n");
    if (!file.openEmbedded(folder.filePath(QStringLiteral("Tavrin.qor")))) {
        std::printf("cannot open: %s\n", qPrintable(file.errorText()));
        return 1;
    }
    const Figures embedded = measure(file, seconds);
    file.close();

    std::printf("PostgreSQL server (local socket, durable settings):\n");
    if (!serverScript({QStringLiteral("start"), serverFolder, QString::number(serverPort)})) {
        std::printf("cannot start the server\n");
        return 1;
    }
    quorvDatabase server;
    Figures onServer;
    const bool opened = server.openOnServer(serverDatabase());
    if (opened) {
        onServer = measure(server, seconds);
        server.close();
    } else {
        std::printf("cannot open: %s\n", qPrintable(server.errorText()));
    }
    serverScript({QStringLiteral("stop"), serverFolder});
    if (!opened) {
        return 1;
    }

    std::printf("\nMedian of %d, milliseconds                 embedded     server\n", rounds);
    std::printf("  punch: rules, commit, board            %9.2f  %9.2f\n", embedded.punch, onServer.punch);
    std::printf("  board refresh                          %9.2f  %9.2f\n", embedded.board, onServer.board);
    std::printf("  yearly report, all branches            %9.2f  %9.2f\n", embedded.yearly, onServer.yearly);
    std::printf("%d stations for %d s: punches per second   %9.1f  %9.1f\n", stations, seconds,
                embedded.punchesPerSecond, onServer.punchesPerSecond);
    std::printf("  clock-ins without their record         %9ld  %9ld\n", embedded.lost, onServer.lost);
    return 0;
}
