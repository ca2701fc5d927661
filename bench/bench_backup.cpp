// Backup and restore of a database-shaped file of about 200 MB, side by side with gzip -1 and
// gunzip on the same file in the same run.
#include "BenchDatabase.h"
#include "maintenance/TBackupFile.h"
#include "store/quorvDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

constexpr qint64 targetSize = 200LL * 1000 * 1000;

double mbPerSecond(qint64 bytes, double secs)
{
    return double(bytes) / 1e6 / secs;
}

struct Timing
{
    double wall = -1;
    double cpu = -1; // of this process's threads and of the commands it ran
};

double cpuSeconds()
{
    rusage self{};
    rusage children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    const auto total = [](const rusage& r) {
        return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
               double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    };
    return total(self) + total(children);
}

Timing measure(const std::function<bool()>& work)
{
    QElapsedTimer timer;
    const double cpuBefore = cpuSeconds();
    timer.start();
    if (!work())
        return {};
    return {double(timer.nsecsElapsed()) / 1e9, cpuSeconds() - cpuBefore};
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

Timing fastest(int rounds, const QString& input, const std::function<bool()>& work)
{
    Timing best;
    for (int round = 0; round < rounds; ++round) {
        settle(input);
        const Timing taken = measure(work);
        if (taken.wall < 0)
            return {};
        if (best.wall < 0 || taken.wall < best.wall)
            best = taken;
    }
    return best;
}

// Wall-clock throughput, and throughput per second of processor time, which the load of other
// programs on a shared machine does not change.
void report(const char* ours, const Timing& our, const char* theirs, const Timing& their, qint64 size)
{
    std::printf("%-8s %7.1f MB/s (%.2f s, %.2f s cpu)   %-8s %7.1f MB/s (%.2f s, %.2f s cpu)   "
                "ratio %.2fx wall, %.2fx per cpu second\n",
                ours, mbPerSecond(size, our.wall), our.wall, our.cpu, theirs, mbPerSecond(size, their.wall),
                their.wall, their.cpu, their.wall / our.wall, their.cpu / our.cpu);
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
        BenchDatabase::build(db, targetSize);
    }
    const qint64 size = QFileInfo(database).size();
    std::printf("database: %.1f MB, %d threads\n", double(size) / 1e6, TBackupFile().threadCount());

    // Best of three runs each: the machine is shared, and the best run shows the code, not the load.
    constexpr int rounds = 3;
    TBackupFile archive;
    const QString archiveName = dir.filePath(QStringLiteral("x.qbf"));
    QDir().mkdir(QStringLiteral("out"));
    const Timing backup = fastest(rounds, database, [&] { return archive.Backup({database}, archiveName); });
    const Timing gzip = fastest(
        rounds, database, [&] { return shell(QStringLiteral("gzip -1 -c '%1' > x.gz").arg(database)); });
    const Timing restore = fastest(rounds, archiveName, [&] {
        return archive.Restore(archiveName, dir.filePath(QStringLiteral("out")));
    });
    const Timing gunzip = fastest(rounds, dir.filePath(QStringLiteral("x.gz")),
                                  [&] { return shell(QStringLiteral("gunzip -c x.gz > out/gunzipped")); });
    if (backup.wall < 0 || restore.wall < 0 || gzip.wall < 0 || gunzip.wall < 0) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(archive.errorText()));
        return 1;
    }
    const qint64 archived = QFileInfo(dir.filePath("x.qbf")).size();
    const qint64 gzipped = QFileInfo(dir.filePath("x.gz")).size();
    report("backup", backup, "gzip -1", gzip, size);
    report("restore", restore, "gunzip", gunzip, size);
    std::printf("size    archive %.1f MB (%.1f%%)   gzip %.1f MB (%.1f%%)\n", double(archived) / 1e6,
                100.0 * double(archived) / double(size), double(gzipped) / 1e6,
                100.0 * double(gzipped) / double(size));
    const bool same = QFile(dir.filePath("out/" + QFileInfo(database).fileName())).size() == size;
    std::printf("restored file %s\n", same ? "complete" : "WRONG SIZE");
    return same ? 0 : 1;
}
