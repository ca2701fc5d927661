// Presence board on a large history: the cost of one refresh, and the time from process start to
// the first board shown by the clock station.
//
//   bench_board            builds the database in a temporary folder and prints the figures
//   bench_board --station  (internal) starts a station in the current folder and exits once its board is
//   shown
#include "app/TMainForm.h"
#include "clock/DesktopSounds.h"
#include "clock/PresenceBoard.h"
#include "gui/TYesNoForm.h"
#include "store/BranchTable.h"
#include "store/EmployeeTable.h"
#include "store/PositionTable.h"
#include "store/WorkTable.h"
#include "store/quorvDatabase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr int branchCount = 50;
constexpr int employeeCount = 2000;
constexpr int openCount = 1000;
constexpr int completedCount = 1'000'000;

std::vector<std::int64_t> fillFirm(quorvDatabase& db)
{
    db.lock();
    std::vector<std::int64_t> branches;
    for (int b = 0; b < branchCount; ++b) {
        branches.push_back(BranchTable::insert(db, Branch{0, "分行" + std::to_string(b), "", "", "", ""}));
    }
    POsition clerk;
    clerk.name = "職員";
    const std::int64_t position = PositionTable::insert(db, clerk);
    std::vector<std::int64_t> employees;
    for (int e = 0; e < employeeCount; ++e) {
        Employee employee;
        employee.id = e + 1;
        employee.name = "員工" + std::to_string(e + 1);
        employee.branch = branches[std::size_t(e % branchCount)];
        employee.position = position;
        employee.finger.assign(600, std::uint8_t(e));
        employees.push_back(EmployeeTable::insert(db, employee));
    }
    const DateTime today = DateTime::fromLocal(2026, 12, 16, 8);
    for (int w = 0; w < openCount; ++w) {
        const DateTime enter = today.addSeconds(w * 7);
        WorkTable::insert(db, Work{0, enter, enter, w % 11 - 5, 0, employees[std::size_t(w)]});
    }
    db.commit();
    return employees;
}

void fillHistory(quorvDatabase& db, const std::vector<std::int64_t>& employees)
{
    db.lock();
    const DateTime start = DateTime::fromLocal(2020, 1, 1, 9);
    for (int w = 0; w < completedCount; ++w) {
        const DateTime enter = start.addSeconds(std::int64_t(w / employeeCount) * 86400 + w % 600);
        WorkTable::insert(db, Work{0, enter, enter.addSeconds(9 * 3600), w % 7 - 3, w % 5 - 2,
                                   employees[std::size_t(w % employeeCount)]});
    }
    db.commit();
}

void measureRefresh(quorvDatabase& db, const char* label)
{
    constexpr int rounds = 200;
    BoardSnapshot board;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i) {
        board = PresenceBoard::compute(db);
        db.commit();
    }
    std::printf("board refresh, %s: %.2f ms (%d rows, %d late, max %d, min %d)\n", label,
                double(timer.nsecsElapsed()) / rounds / 1e6, board.totalWork, board.totalLate,
                board.maxEmployee, board.minEmployee);
}

// The station's open with its checks that the file is ours and sound, the station's own part of
// the start.
void measureOpen()
{
    constexpr int rounds = 3;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i) {
        quorvDatabase db;
        if (!db.open(QStringLiteral("Tavrin"))) {
            std::fprintf(stderr, "cannot open: %s\n", qPrintable(db.errorText()));
            return;
        }
    }
    std::printf("database open with its soundness checks: %.1f ms\n", double(timer.elapsed()) / rounds);

    // What a check of every page would add: too much for the goal at this size.
    sqlite3* db = nullptr;
    sqlite3_open_v2("Tavrin.qor", &db, SQLITE_OPEN_READONLY, nullptr);
    timer.restart();
    sqlite3_exec(db, "PRAGMA quick_check", nullptr, nullptr, nullptr);
    std::printf("check of every page (quick_check): %lld ms\n", static_cast<long long>(timer.elapsed()));
    sqlite3_close(db);
}

int runStation(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TYesNoForm::setHook([](const QString& text, bool) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        return true;
    });
    quorvDatabase db;
    DesktopSounds sounds;
    TMainForm station(db, sounds);
    station.show(); // the first showing opens the database and fills the board
    std::printf("%s\n", station.totalWork->text().toUtf8().constData());
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && QByteArray(argv[1]) == "--station") {
        return runStation(argc, argv);
    }
    const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    QElapsedTimer timer;
    timer.start();
    {
        quorvDatabase db;
        if (!db.open(QStringLiteral("Tavrin"))) {
            std::fprintf(stderr, "cannot open: %s\n", qPrintable(db.errorText()));
            return 1;
        }
        const std::vector<std::int64_t> employees = fillFirm(db);
        measureRefresh(db, "empty history");
        fillHistory(db, employees);
        std::printf("database built in %.1f s (%lld MB)\n", timer.elapsed() / 1000.0,
                    QFileInfo(db.filePath()).size() / 1'000'000);

        measureRefresh(db, "1,000,000 completed records");
    }
    measureOpen();

    for (int run = 0; run < 3; ++run) {
        QProcess station;
        timer.restart();
        station.start(
            self, {QStringLiteral("--station"), QStringLiteral("-platform"), QStringLiteral("offscreen")});
        // The station prints its board once shown; a due daily backup goes on beside it.
        station.waitForReadyRead(60000);
        const qint64 shown = timer.elapsed();
        station.waitForFinished(60000);
        std::printf("process start to first board, a daily backup due: %lld ms (board shows %s people at "
                    "work; the process with its backup ended after %lld ms)\n",
                    static_cast<long long>(shown), station.readAllStandardOutput().trimmed().constData(),
                    static_cast<long long>(timer.elapsed()));
    }
    return 0;
}
