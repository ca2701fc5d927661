// The backup window's manual backup of a database of about 200 MB beside `tavrin-admin backup` of
// the same file, with how often the window's progress bar moved and repainted meanwhile.
#include "BenchDatabase.h"
#include "gui/TYesNoForm.h"
#include "maintenance/TBackupForm.h"
#include "store/quorvDatabase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

constexpr qint64 targetSize = 200LL * 1000 * 1000;
constexpr int rounds = 3;

// Counts the paint events of every object it is installed on.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // The base filter is still called, so each counted event goes on and the bar still paints.
        return QObject::eventFilter(watched, event);
    }
};

// Runs the work `rounds` times and returns the shortest wall time in seconds. It returns -1 at the
// first failed run. The sync before each round keeps disk writes still pending from earlier work
// out of the timed span.
double bestOf(const std::function<bool()>& run)
{
    double best = -1;
    for (int round = 0; round < rounds; ++round) {
        QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sync")});
        QElapsedTimer timer;
        timer.start();
        if (!run())
            return -1;
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (best < 0 || seconds < best)
            best = seconds;
    }
    return best;
}

} // namespace

int main(int argc, char* argv[])
{
    // With the offscreen platform the window can be built and shown without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    quorvDatabase db;
    if (!db.open(QStringLiteral("Tavrin"))) {
        std::fprintf(stderr, "cannot create the database: %s\n", qPrintable(db.errorText()));
        return 1;
    }
    std::printf("building a database of about %lld MB...\n", targetSize / 1000000);
    std::fflush(stdout);
    BenchDatabase::build(db, targetSize);
    // The database stays closed while the separate admin process backs up the file, and is opened
    // again afterwards for the window.
    db.close();
    std::printf("database: %.1f MB\n", double(QFileInfo(QStringLiteral("Tavrin.qor")).size()) / 1e6);

    const double admin = bestOf([] {
        return QProcess::execute(QStringLiteral(TAVRIN_ADMIN),
                                 {QStringLiteral("backup"), QStringLiteral("admin.qbf")}) == 0;
    });

    if (!db.open(QStringLiteral("Tavrin")))
        return 1;
    // Every yes/no question is answered yes, so clicking the button runs the backup without
    // waiting for a person.
    TYesNoForm::setHook([](const QString&, bool) { return true; });
    TBackupForm form(db, nullptr);
    const QString archiveName = dir.filePath(QStringLiteral("window.qbf"));
    // The file dialog is replaced so that each round writes to the same archive name.
    form.runFileDialog = [&](QFileDialog&) { return archiveName; };
    PaintCounter counter;
    form.ProgressBar1->installEventFilter(&counter);
    int moves = 0;
    QObject::connect(form.ProgressBar1, &QProgressBar::valueChanged, [&] { ++moves; });
    form.show();
    const double window = bestOf([&] {
        form.backup->click();
        // A round counts as done when the archive file exists.
        return QFileInfo::exists(archiveName);
    });
    if (admin < 0 || window < 0) {
        std::fprintf(stderr, "a backup failed\n");
        return 1;
    }
    std::printf("tavrin-admin backup %.2f s   window backup %.2f s   window/admin %.3f\n", admin, window,
                window / admin);
    // Both counters add up over all rounds, so they are divided by rounds, with integer division,
    // to give the figure for one backup.
    std::printf("window, per backup: progress moved %d times, progress bar repainted %d times\n",
                moves / rounds, counter.paints / rounds);
    return 0;
}
