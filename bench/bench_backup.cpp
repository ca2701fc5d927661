// Backup and restore of a database-shaped file of about 200 MB, side by side with gzip -1 and
// gunzip on the same file in the same run.
#include "maintenance/TBackupFile.h"
#include "store/EmployeeTable.h"
#include "store/WorkTable.h"
#include "store/quorvDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr qint64 targetSize = 200LL * 1000 * 1000;

// Employees with enrolled templates (little to compress) and years of attendance (much).
void buildDatabase(quorvDatabase& db)
{
    QRandomGenerator random(2024);
    std::vector<std::int64_t> employees;
    db.lock();
    for (int i = 0; i < 400; ++i) {
        Employee employee;
        employee.id = 1000 + i;
        employee.name = "員工" + std::to_string(i);
        employee.hkid = "A" + std::to_string(1234560 + i);
        employee.phone = std::to_string(91000000 + i);
        employee.address = "香港九龍彌敦道" + std::to_string(i) + "號";
        employee.finger.resize(3000);
        for (auto& byte : employee.finger)
            byte = std::uint8_t(random.bounded(256));
        employees.push_back(EmployeeTable::insert(db, employee));
    }
    db.commit();
    const QString file = db.filePath();
    std::int64_t stamp = 1'500'000'000;
    while (QFileInfo(file).size() < targetSize) {
        db.lock();
        for (int i = 0; i < 50000; ++i) {
            Work work;
            work.employee = employees[std::size_t(random.bounded(int(employees.size())))];
            stamp += random.bounded(60);
            work.enter = DateTime::fromStamp(stamp);
            work.leave = DateTime::fromStamp(stamp + 8 * 3600 + random.bounded(3600));
            work.lateEnter = random.bounded(-15, 30);
            work.lateLeave = random.bounded(-60, 10);
            WorkTable::insert(db, work);
        }
        db.commit();
    }
}

double seconds(const std::function<bool()>& work)
{
    QElapsedTimer timer;
    timer.start();
    if (!work())
        return -1;
    return double(timer.nsecsElapsed()) / 1e9;
}

bool shell(const QString& command)
{
    return QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}) == 0;
}

// Each run starts with its input in the page cache and no earlier writes still going to disk.
void settle(const QString& input)
{
    shell(QStringLiteral("sync; cat '%1' > /dev/null").arg(input));
}

double fastest(int rounds, const QString& input, const std::function<bool()>& work)
{
    double best = -1;
    for (int round = 0; round < rounds; ++round) {
        settle(input);
        const double taken = seconds(work);
        if (taken < 0)
            return -1;
        best = best < 0 ? taken : std::min(best, taken);
    }
    return best;
}

double mbPerSecond(qint64 bytes, double secs)
{
    return double(bytes) / 1e6 / secs;
}

} // namespace

// With a file name, measures that file instead of building one.
int main(int argc, char* argv[])
{
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QString database = dir.filePath(QStringLiteral("Tavrin.qor"));
    if (argc > 1) {
        database = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    } else {
        quorvDatabase db;
        if (!db.open(QStringLiteral("Tavrin"))) {
            std::fprintf(stderr, "cannot create the database: %s\n", qPrintable(db.errorText()));
            return 1;
        }
        std::printf("building a database of about %lld MB...\n", targetSize / 1000000);
        std::fflush(stdout);
        buildDatabase(db);
    }
    const qint64 size = QFileInfo(database).size();
    std::printf("database: %.1f MB, %d threads\n", double(size) / 1e6, TBackupFile().threadCount());

    // Best of three runs each: the machine is shared, and the best run shows the code, not the load.
    constexpr int rounds = 3;
    TBackupFile archive;
    const QString archiveName = dir.filePath(QStringLiteral("x.qbf"));
    QDir().mkdir(QStringLiteral("out"));
    const double backup = fastest(rounds, database, [&] { return archive.Backup({database}, archiveName); });
    const double gzip = fastest(
        rounds, database, [&] { return shell(QStringLiteral("gzip -1 -c '%1' > x.gz").arg(database)); });
    const double restore = fastest(rounds, archiveName, [&] {
        return archive.Restore(archiveName, dir.filePath(QStringLiteral("out")));
    });
    const double gunzip = fastest(rounds, dir.filePath(QStringLiteral("x.gz")),
                                  [&] { return shell(QStringLiteral("gunzip -c x.gz > out/gunzipped")); });
    if (backup < 0 || restore < 0 || gzip < 0 || gunzip < 0) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(archive.errorText()));
        return 1;
    }
    const qint64 archived = QFileInfo(dir.filePath("x.qbf")).size();
    const qint64 gzipped = QFileInfo(dir.filePath("x.gz")).size();
    std::printf("backup  %8.1f MB/s  (%.2f s)   gzip -1 %8.1f MB/s  (%.2f s)   ratio %.2fx\n",
                mbPerSecond(size, backup), backup, mbPerSecond(size, gzip), gzip, gzip / backup);
    std::printf("restore %8.1f MB/s  (%.2f s)   gunzip  %8.1f MB/s  (%.2f s)   ratio %.2fx\n",
                mbPerSecond(size, restore), restore, mbPerSecond(size, gunzip), gunzip, gunzip / restore);
    std::printf("size    archive %.1f MB (%.1f%%)   gzip %.1f MB (%.1f%%)\n", double(archived) / 1e6,
                100.0 * double(archived) / double(size), double(gzipped) / 1e6,
                100.0 * double(gzipped) / double(size));
    const bool same = QFile(dir.filePath("out/" + QFileInfo(database).fileName())).size() == size;
    std::printf("restored file %s\n", same ? "complete" : "WRONG SIZE");
    return same ? 0 : 1;
}
