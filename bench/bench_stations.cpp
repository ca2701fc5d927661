// The firm's database on the embedded file and on a local PostgreSQL server, side by side, on
// 200 employees with 10 years of attendance (about 1,000,000 completed records): one punch's
// store work (clock rules, commit, board), a board refresh, the yearly report, and 4 stations
// punching as fast as they can. Then the firm grows to 1,000 employees, each enrolled with a
// synthetic finger, and the 4 stations punch again, each punch identifying a later impression of
// an employee's finger with the fingerprint engine: once comparing inside the write lock, as the
// punch loop first did, once against a copy of the templates outside it, as it does now. Each
// identification compares all 1,000 templates, as for an unknown finger, so that every punch costs
// the same whoever it is. For every run: punches per second, and how long a punch waited for the
// write lock. The server is started for the run in a temporary folder with its durable settings
// (scripts/pg-test-server.sh).
//   bench_stations [--seconds N]   N: how long the stations punch, each run (60)
#include "BenchFingers.h"
#include "BenchFirm.h"
#include "FingerTemplate.h"
#include "ScannerParameters.h"
#include "clock/ClockRules.h"
#include "clock/PresenceBoard.h"
#include "clock/Sounds.h"
#include "reports/AttendanceReport.h"
#include "store/EmployeeTable.h"
#include "store/EnrolledFingerTable.h"
#include "store/PunchReceiptTable.h"
#include "store/UnitOfWork.h"
#include "store/WorkTable.h"
#include "store/quorvDatabase.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr int rounds = 25;
constexpr int stations = 4;
constexpr int enrolledCount = 1000;
// Each station punches employees of its own and, every fourth time, employee 1, shared by all.
constexpr int ownEmployees = 40;
// Between a station's own employees: 1 on the firm of 200, spread over the table once enrolled.
constexpr int closeTogether = 1;
constexpr int spreadOut = enrolledCount / stations / ownEmployees;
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

double milliseconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

template <typename Work> double medianMilliseconds(Work work)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work(round);
        times.push_back(milliseconds(timer));
    }
    return median(times);
}

PunchResult punch(quorvDatabase& db, Sounds& sounds, std::int32_t id)
{
    return ClockRules(db, sounds).punch(*EmployeeTable::findByNumber(db, id));
}

// Open records too: each clock-in writes one.
long countRecords(quorvDatabase& db)
{
    UnitOfWork reading(db, UnitOfWork::Read);
    long records = long(WorkTable::openStaysNewestFirst(db).size());
    for (const auto& counted : WorkTable::countEnteredUpTo(db, DateTime::fromStamp(4'000'000'000))) {
        records += long(counted.count);
    }
    reading.commit();
    return records;
}

enum class Comparing
{
    Not,
    InsideLock,
    OutsideLock
};

struct StationRun
{
    double punchesPerSecond = 0;
    // Milliseconds from asking for the write lock to having it, and from having it to the commit.
    double medianWait = 0;
    double longestWait = 0;
    double medianHeld = 0;
    long toAnother = 0;
    long toNobody = 0;
    long lost = 0;
};

struct Figures
{
    double punch = 0;
    double enrolledPunch = 0; // once 1,000 employees are enrolled
    double board = 0;
    double yearly = 0;
    StationRun storeOnly;
    StationRun inside;
    StationRun outside;
};

std::int32_t punchedNumber(int station, int n, int spacing)
{
    return n % 4 == 3 ? 1 : std::int32_t(2 + station + stations * spacing * (n % ownEmployees));
}

std::vector<int> punchedFingers()
{
    std::vector<int> fingers{1};
    for (int station = 0; station < stations; ++station) {
        for (int n = 0; n < ownEmployees; ++n) {
            fingers.push_back(punchedNumber(station, n, spreadOut));
        }
    }
    return fingers;
}

// As the scanner library compares a stored template with its base sample, in a list of `listed`.
bool matches(const std::vector<std::uint8_t>& bytes, const engine::MinutiaeMatcher::Prepared& base,
             std::size_t listed)
{
    engine::FingerTemplate stored;
    return engine::FingerTemplate::fromBytes(bytes.data(), bytes.size(), &stored) &&
           stored.score(base) >= stored.threshold(ftrsim::ScannerParameters::defaultMeasure, listed);
}

// One station's thread: its punches and what it measured.
class Station
{
public:
    Station(quorvDatabase& db, Comparing comparing, const BenchFingers* fingers)
        : m_db(db), m_comparing(comparing), m_fingers(fingers)
    {
    }

    // The punch's outcome; none when nobody matched.
    std::optional<PunchResult> punch(std::int32_t number)
    {
        switch (m_comparing) {
        case Comparing::Not:
            return punchKnown(number);
        case Comparing::InsideLock:
            return punchComparingInside(m_fingers->sample(number), number);
        case Comparing::OutsideLock:
            return punchComparingOutside(m_fingers->sample(number), number);
        }
        return std::nullopt;
    }

    std::vector<double> waits;
    std::vector<double> held;
    long toAnother = 0;
    long toNobody = 0;

private:
    std::optional<PunchResult> punchKnown(std::int32_t number)
    {
        QElapsedTimer timer;
        timer.start();
        UnitOfWork work(m_db);
        waits.push_back(milliseconds(timer));
        const PunchResult result = ::punch(m_db, m_sounds, number);
        work.commit();
        held.push_back(milliseconds(timer) - waits.back());
        return result;
    }

    // As the punch loop first did: every employee read and compared under the lock.
    std::optional<PunchResult> punchComparingInside(const engine::MinutiaeMatcher::Prepared& base,
                                                    std::int32_t number)
    {
        QElapsedTimer timer;
        timer.start();
        UnitOfWork work(m_db);
        waits.push_back(milliseconds(timer));
        std::optional<Employee> matched;
        std::vector<Employee> employees = EmployeeTable::all(m_db);
        const auto listed = std::size_t(std::count_if(employees.begin(), employees.end(),
                                                      [](const Employee& e) { return !e.finger.empty(); }));
        for (Employee& employee : employees) {
            const bool match = !employee.finger.empty() && matches(employee.finger, base, listed);
            if (match && !matched) {
                matched = std::move(employee);
            }
        }
        std::optional<PunchResult> result;
        if (matched) {
            result = punchUnderLock(*matched, number);
        } else {
            ++toNobody;
        }
        work.commit();
        held.push_back(milliseconds(timer) - waits.back());
        return result;
    }

    // As the punch loop does now: compared with a copy read in one snapshot, then punched under
    // the lock only if no enrollment changed meanwhile.
    std::optional<PunchResult> punchComparingOutside(const engine::MinutiaeMatcher::Prepared& base,
                                                     std::int32_t number)
    {
        for (;;) {
            UnitOfWork reading(m_db, UnitOfWork::Read);
            refreshCopy();
            reading.commit();
            std::optional<std::int64_t> matched;
            for (const EnrolledFingerTable::Finger& enrolled : m_copy) {
                if (matches(enrolled.finger, base, m_copy.size()) && !matched) {
                    matched = enrolled.employee;
                }
            }
            if (!matched) {
                ++toNobody;
                return std::nullopt; // the enrollments never change while the stations punch
            }
            QElapsedTimer timer;
            timer.start();
            UnitOfWork work(m_db);
            waits.push_back(milliseconds(timer));
            if (EnrolledFingerTable::version(m_db) != m_copyVersion) {
                continue;
            }
            const std::optional<Employee> employee = EmployeeTable::find(m_db, *matched);
            if (!employee) {
                continue;
            }
            const PunchResult result = punchUnderLock(*employee, number);
            work.commit();
            held.push_back(milliseconds(timer) - waits.back());
            return result;
        }
    }

    void refreshCopy()
    {
        const std::int64_t version = EnrolledFingerTable::version(m_db);
        if (version != m_copyVersion) {
            m_copy = EnrolledFingerTable::all(m_db);
            m_copyVersion = version;
        }
    }

    // The clock rules and the punch's receipt, as the punch loop writes them.
    PunchResult punchUnderLock(const Employee& employee, std::int32_t number)
    {
        toAnother += employee.id == number ? 0 : 1;
        const PunchResult result = ClockRules(m_db, m_sounds).punch(employee);
        PunchReceiptTable::insert(m_db, PunchReceiptTable::newToken(), DateTime::current());
        return result;
    }

    quorvDatabase& m_db;
    Comparing m_comparing;
    const BenchFingers* m_fingers;
    Silent m_sounds;
    std::int64_t m_copyVersion = -1;
    std::vector<EnrolledFingerTable::Finger> m_copy;
};

// The 4 stations punch for `seconds`, each its own employees and every fourth time a shared one.
StationRun runStations(quorvDatabase& db, int seconds, Comparing comparing, const BenchFingers* fingers)
{
    std::atomic<bool> stop{false};
    std::atomic<long> punches{0};
    std::atomic<long> clockIns{0};
    const long recordsBefore = countRecords(db);
    const int spacing = comparing == Comparing::Not ? closeTogether : spreadOut;
    std::vector<Station> ran;
    ran.reserve(stations);
    for (int station = 0; station < stations; ++station) {
        ran.emplace_back(db, comparing, fingers);
    }
    std::vector<std::thread> threads;
    for (int station = 0; station < stations; ++station) {
        threads.emplace_back([&, station] {
            db.attach();
            for (int n = 0; !stop; ++n) {
                const std::optional<PunchResult> result =
                    ran[std::size_t(station)].punch(punchedNumber(station, n, spacing));
                ++punches;
                clockIns += result && result->outcome == PunchResult::ClockedIn ? 1 : 0;
            }
            db.detach();
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    StationRun run;
    std::vector<double> waits, held;
    for (const Station& station : ran) {
        waits.insert(waits.end(), station.waits.begin(), station.waits.end());
        held.insert(held.end(), station.held.begin(), station.held.end());
        run.toAnother += station.toAnother;
        run.toNobody += station.toNobody;
    }
    run.punchesPerSecond = double(punches) / seconds;
    run.medianWait = median(waits);
    run.longestWait = *std::max_element(waits.begin(), waits.end());
    run.medianHeld = median(held);
    run.lost = clockIns - (countRecords(db) - recordsBefore);
    return run;
}

// Employees 1-200 enrolled again, and employees up to 1,000 added beside them, each with the
// template of the synthetic finger of its number.
void enrollAll(quorvDatabase& db, const BenchFingers& fingers)
{
    UnitOfWork work(db);
    for (int number = 1; number <= enrolledCount; ++number) {
        const std::optional<Employee> existing = EmployeeTable::findByNumber(db, number);
        Employee employee =
            existing ? *existing
                     : *EmployeeTable::findByNumber(db, 1 + (number - 1) % BenchFirm::employeeCount);
        employee.finger = fingers.enrolled(number);
        if (existing) {
            EmployeeTable::update(db, employee);
        } else {
            employee.oid = 0;
            employee.id = number;
            employee.name = "員工" + std::to_string(number);
            EmployeeTable::insert(db, employee);
        }
    }
    work.commit();
}

void announce(const char* what, int seconds)
{
    std::printf("  %d stations %s for %d s…\n", stations, what, seconds);
    std::fflush(stdout);
}

// One punch's store work alone: clock rules, commit, board.
double punchMilliseconds(quorvDatabase& db)
{
    Silent sounds;
    return medianMilliseconds([&](int round) {
        UnitOfWork work(db);
        punch(db, sounds, 1 + round % BenchFirm::employeeCount);
        work.commit();
        UnitOfWork reading(db, UnitOfWork::Read);
        PresenceBoard::compute(db);
        reading.commit();
    });
}

Figures measure(quorvDatabase& db, int seconds, const BenchFingers& fingers)
{
    Figures figures;
    std::printf("  filling…\n");
    std::fflush(stdout);
    const long records = BenchFirm::fill(db, 10);
    std::printf("  %ld completed records\n", records);
    figures.punch = punchMilliseconds(db);
    figures.board = medianMilliseconds([&](int) {
        UnitOfWork reading(db, UnitOfWork::Read);
        PresenceBoard::compute(db);
        reading.commit();
    });
    figures.yearly = medianMilliseconds([&](int) {
        AttendanceReport::summary(db, ReportKind::Year, QDate(BenchFirm::lastYear, 6, 15), QString());
    });
    announce("punching", seconds);
    figures.storeOnly = runStations(db, seconds, Comparing::Not, nullptr);
    enrollAll(db, fingers);
    figures.enrolledPunch = punchMilliseconds(db);
    announce("identifying inside the lock", seconds);
    figures.inside = runStations(db, seconds, Comparing::InsideLock, &fingers);
    announce("identifying outside the lock", seconds);
    figures.outside = runStations(db, seconds, Comparing::OutsideLock, &fingers);
    return figures;
}

void printRun(const char* title, const StationRun& embedded, const StationRun& onServer)
{
    std::printf("%s\n", title);
    std::printf("  punches per second                     %9.1f  %9.1f\n", embedded.punchesPerSecond,
                onServer.punchesPerSecond);
    std::printf("  wait for the lock, median ms           %9.2f  %9.2f\n", embedded.medianWait,
                onServer.medianWait);
    std::printf("  wait for the lock, longest ms          %9.2f  %9.2f\n", embedded.longestWait,
                onServer.longestWait);
    std::printf("  lock held per punch, median ms         %9.2f  %9.2f\n", embedded.medianHeld,
                onServer.medianHeld);
    std::printf("  punches of another employee            %9ld  %9ld\n", embedded.toAnother,
                onServer.toAnother);
    std::printf("  samples that matched nobody            %9ld  %9ld\n", embedded.toNobody,
                onServer.toNobody);
    std::printf("  clock-ins without their record         %9ld  %9ld\n", embedded.lost, onServer.lost);
}

// The fingers are the same as long as the program is.
std::string programKey()
{
    QFile program(QCoreApplication::applicationFilePath());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return program.open(QIODevice::ReadOnly) && hash.addData(&program) ? hash.result().toHex().toStdString()
                                                                       : std::string();
}

QString fingersCache()
{
    return QCoreApplication::applicationFilePath() + QStringLiteral(".fingers");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    int seconds = 60;
    if (argc == 3 && std::strcmp(argv[1], "--seconds") == 0) {
        seconds = std::max(1, std::atoi(argv[2]));
    }
    std::printf("Enrolling %d synthetic fingers…\n", enrolledCount);
    std::fflush(stdout);
    QElapsedTimer enrolling;
    enrolling.start();
    const BenchFingers fingers(enrolledCount, punchedFingers(), fingersCache().toStdString(), programKey());
    std::printf("  %.1f s%s\n", double(enrolling.elapsed()) / 1000,
                fingers.readFromCache() ? ", read from the cache" : "");
    QTemporaryDir folder;
    quorvDatabase file;
    std::printf("Embedded file:\n");
    if (!file.openEmbedded(folder.filePath(QStringLiteral("Tavrin.qor")))) {
        std::printf("cannot open: %s\n", qPrintable(file.errorText()));
        return 1;
    }
    const Figures embedded = measure(file, seconds, fingers);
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
        onServer = measure(server, seconds, fingers);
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
    std::printf("    the same, 1,000 employees enrolled   %9.2f  %9.2f\n", embedded.enrolledPunch,
                onServer.enrolledPunch);
    std::printf("  board refresh                          %9.2f  %9.2f\n", embedded.board, onServer.board);
    std::printf("  yearly report, all branches            %9.2f  %9.2f\n", embedded.yearly, onServer.yearly);
    std::printf("%d stations for %d s each run\n", stations, seconds);
    printRun("store work alone, 200 employees", embedded.storeOnly, onServer.storeOnly);
    printRun("identifying inside the lock, 1,000 enrolled", embedded.inside, onServer.inside);
    printRun("identifying outside the lock, 1,000 enrolled", embedded.outside, onServer.outside);
    return 0;
}
