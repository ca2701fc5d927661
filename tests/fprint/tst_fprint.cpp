/*
 * Tests two scanner libraries loaded side by side: one over libfprint's virtual image reader, fed
 * through a socket by VirtualReaderClient, and one over the virtual scanner, fed by placing images
 * in a spool folder. initTestCase sets both environment paths before configuring the libraries,
 * then connects the client, which every reader test then shares. During a capture the library
 * calls feedingCallback on each frame, and the Feeder sends the impression for the sample the
 * library is waiting for. The tests cover enrollment and identification, matching across the two
 * libraries, cancellation, a capture by the admin tool, and scaling frames to the sensor's
 * resolution.
 */
#include "LoadedScanner.h"
#include "MinutiaeExtractor.h"
#include "ScannerFrame.h"
#include "SyntheticFinger.h"
#include "TempFolder.h"
#include "TestEnvironment.h"
#include "VirtualReaderClient.h"
#include "VirtualScanner.h"

#include <QProcess>
#include <QtTest>

#include <glib.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <sched.h>

using engine::GreyImage;
using ftrsim::SyntheticFinger;
using Template = LoadedScanner::Template;

namespace {

// Answers the library's callbacks: while the library waits for sample n, the finger for it is
// given once; `cancelAfter` waiting frames end the wait instead.
struct Feeder
{
    // Called with the sample number the library is waiting for, and should put that sample's
    // finger on the reader.
    std::function<void(std::uint32_t sample)> give;
    // The highest sample already given, so a sample is given once although the callback fires on
    // every frame.
    std::uint32_t givenFor = 0;
    int waitingFrames = 0;
    // A negative value never cancels.
    int cancelAfter = -1;
};

void feedingCallback(void* context, std::uint32_t mask, FTR_RESPONSE* response, std::uint32_t, FTR_BITMAP*)
{
    auto* feeder = static_cast<Feeder*>(context);
    // Callbacks without a provided frame neither count toward cancelling nor give a finger.
    if (!(mask & FTR_STATE_FRAME_PROVIDED)) {
        return;
    }
    ++feeder->waitingFrames;
    // With cancelAfter 3 the third frame cancels, leaving waitingFrames at 3, which
    // cancelWhileWaiting checks.
    if (feeder->cancelAfter >= 0 && feeder->waitingFrames >= feeder->cancelAfter) {
        (*response)[0] = FTR_CANCEL;
        return;
    }
    // Element 1 is read as the sample being waited for; when it reads 2 and givenFor is 1, sample
    // 2 is given once and later frames asking for 2 do nothing.
    if ((*response)[1] > feeder->givenFor && feeder->give) {
        feeder->givenFor = (*response)[1];
        feeder->give(feeder->givenFor);
    }
}

const SyntheticFinger& finger(std::uint32_t number)
{
    // Each finger is built once per number and kept for the whole process, so repeated impressions
    // of it are cheap.
    static std::map<std::uint32_t, std::unique_ptr<SyntheticFinger>> grown;
    std::unique_ptr<SyntheticFinger>& slot = grown[number];
    if (!slot) {
        slot = std::make_unique<SyntheticFinger>(number);
    }
    return *slot;
}

// An image of the finger as a reader at `dotsPerInch` would take it.
GreyImage atResolution(const GreyImage& frame, double dotsPerInch)
{
    // The scale is relative to 500 dpi: at 400 dpi a 320 by 480 frame becomes 256 by 384, and
    // pixel x reads source x / 0.8, the nearest pixel. The std::min clamps keep rounding from
    // reading past the frame's last row or column.
    const double factor = dotsPerInch / 500;
    GreyImage image(int(frame.width * factor), int(frame.height * factor));
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            image.at(x, y) = frame.at(std::min(frame.width - 1, int(x / factor)),
                                      std::min(frame.height - 1, int(y / factor)));
        }
    }
    return image;
}

// Atomic because GLib calls the handler on whichever thread logs.
std::atomic<int> glibComplaints{0};

void countComplaint(const gchar*, GLogLevelFlags level, const gchar* text, gpointer)
{
    // Only warnings and criticals are counted and echoed; messages of other levels are dropped
    // while this handler is installed.
    if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) {
        ++glibComplaints;
        qWarning("GLib: %s", text);
    }
}

// Every thread of the process, and those it starts, on the first processor it may use.
void sharingOneProcessor(const cpu_set_t& set)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    // Each entry under /proc/self/task is a thread id; threads started afterwards inherit the
    // affinity of the thread that creates them.
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        sched_setaffinity(task.toInt(), sizeof(set), &set);
}

} // namespace

class TestFprint : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void initTestCase();
    void describesTheReader();
    void enrollThenIdentifyOnTheReader();
    void templatesMatchAcrossLibraries();
    void cancelWhileWaiting();
    void cancelFromAnotherThreadUpsetsNothing();
    void adminCapturesOneFrame();
    void framesComeAtTheSensorsResolution_data();
    void framesComeAtTheSensorsResolution();

private:
    // Takes a sample through the reader of `fingerNumber`'s `impression`.
    Template readerSample(std::uint32_t fingerNumber, std::uint32_t impression);

    TempFolder m_folder;
    std::unique_ptr<LoadedScanner> m_reader;
    std::unique_ptr<LoadedScanner> m_virtual;
    std::unique_ptr<ftrsim::VirtualScanner> m_spool;
    VirtualReaderClient m_client;
};

void TestFprint::initTestCase()
{
    const QString socket = m_folder.file(QStringLiteral("reader.socket"));
    // Set before the reader is configured, so the virtual reader listens on this socket.
    qputenv("FP_VIRTUAL_IMAGE", socket.toLocal8Bit());
    const QString spool = m_folder.file(QStringLiteral("spool"));
    QVERIFY(QDir().mkpath(spool));
    // The spool folder is limited to its owner.
    QVERIFY(QFile::setPermissions(spool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("FTRSIM_DEVICE", spool.toLocal8Bit());
    m_spool = std::make_unique<ftrsim::VirtualScanner>(spool.toStdString());
    std::string error;
    // The virtual scanner must be plugged before its library is configured.
    QVERIFY2(m_spool->plug(&error), error.c_str());

    m_reader = std::make_unique<LoadedScanner>(qEnvironmentVariable("TAVRIN_FPRINT_LIBRARY"));
    m_virtual = std::make_unique<LoadedScanner>(qEnvironmentVariable("TAVRIN_FTRSIM_LIBRARY"));
    QVERIFY(m_reader->isLoaded());
    QVERIFY(m_virtual->isLoaded());
    // Opening the reader makes it listen on its socket.
    QCOMPARE(m_reader->configure(&feedingCallback), FTRAPI_RESULT(FTR_RETCODE_OK));
    QCOMPARE(m_virtual->configure(&feedingCallback), FTRAPI_RESULT(FTR_RETCODE_OK));
    // The one connection is shared by every reader test for the rest of the run.
    QVERIFY(m_client.connect(socket));
}

void TestFprint::describesTheReader()
{
    const QString description = m_reader->describe();
    // The description must name the driver and its image capture ability.
    QVERIFY2(description.contains(QStringLiteral("virtual_image")), qPrintable(description));
    QVERIFY2(description.contains(QStringLiteral("captures images")), qPrintable(description));
    QVERIFY2(m_virtual->describe().contains(QStringLiteral("virtual scanner")),
             qPrintable(m_virtual->describe()));
}

Template TestFprint::readerSample(std::uint32_t fingerNumber, std::uint32_t impression)
{
    Feeder feeder;
    // The sample number is ignored: the same impression is sent each time the reader asks.
    feeder.give = [&](std::uint32_t) { m_client.send(finger(fingerNumber).impression(impression)); };
    Template sample;
    const FTRAPI_RESULT result = m_reader->sampleOne(&feeder, &sample);
    // Any failure gives an empty template, which the callers test for.
    return result == FTR_RETCODE_OK ? sample : Template();
}

void TestFprint::enrollThenIdentifyOnTheReader()
{
    Feeder feeder;
    // Sample n is impression n, so enrollment uses impressions 1 to 3 and the identification
    // checks use impression 4, which enrollment never saw.
    feeder.give = [&](std::uint32_t sample) { m_client.send(finger(1).impression(sample)); };
    Template enrolled;
    QCOMPARE(m_reader->enrollOne(&feeder, &enrolled), FTRAPI_RESULT(FTR_RETCODE_OK));
    // Three samples were asked for, as set by the three models in configure.
    QCOMPARE(feeder.givenFor, 3u);

    const Template same = readerSample(1, 4);
    const Template other = readerSample(2, 4);
    QVERIFY(!same.empty());
    QVERIFY(!other.empty());
    QVERIFY(m_reader->matches(same, enrolled));
    // A different finger must not match at the measure configure set.
    QVERIFY(!m_reader->matches(other, enrolled));
}

void TestFprint::templatesMatchAcrossLibraries()
{
    // Enrolled on the virtual scanner, taken on the reader.
    Feeder spooled;
    spooled.give = [&](std::uint32_t sample) {
        std::string error;
        // On the virtual scanner a finger is given by placing the impression in the spool folder.
        m_spool->place(finger(3).impression(sample), &error);
    };
    Template fromSpool;
    QCOMPARE(m_virtual->enrollOne(&spooled, &fromSpool), FTRAPI_RESULT(FTR_RETCODE_OK));
    const Template onReader = readerSample(3, 5);
    QVERIFY(m_reader->matches(onReader, fromSpool));
    // Both libraries must accept the same pair, so the template formats agree.
    QVERIFY(m_virtual->matches(onReader, fromSpool));

    // Enrolled on the reader, taken on the virtual scanner.
    Feeder fed;
    fed.give = [&](std::uint32_t sample) { m_client.send(finger(4).impression(sample)); };
    Template fromReader;
    QCOMPARE(m_reader->enrollOne(&fed, &fromReader), FTRAPI_RESULT(FTR_RETCODE_OK));
    Feeder placed;
    placed.give = [&](std::uint32_t) {
        std::string error;
        m_spool->place(finger(4).impression(5), &error);
    };
    Template onSpool;
    QCOMPARE(m_virtual->sampleOne(&placed, &onSpool), FTRAPI_RESULT(FTR_RETCODE_OK));
    QVERIFY(m_virtual->matches(onSpool, fromReader));
}

void TestFprint::cancelWhileWaiting()
{
    Feeder feeder;
    feeder.cancelAfter = 3;
    Template sample;
    QCOMPARE(m_reader->sampleOne(&feeder, &sample), FTRAPI_RESULT(FTR_RETCODE_CANCELED_BY_USER));
    // Exactly three frames were counted, so no frame reached the callback after the cancel.
    QCOMPARE(feeder.waitingFrames, 3);
    // The capture was stopped, not left to eat the next finger.
    QVERIFY(!readerSample(5, 2).empty());
}

// The caller's thread ends the wait; libfprint's cancel must still run on the reader's own thread,
// which it races most when both share one processor.
void TestFprint::cancelFromAnotherThreadUpsetsNothing()
{
    // The first allowed processor is kept, and every thread is pinned to it so the reader's thread
    // and the cancelling thread compete for one processor.
    cpu_set_t allowed;
    QCOMPARE(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    sharingOneProcessor(one);
    // GLib's default handler is swapped for the counter during the rounds and restored afterwards.
    const GLogFunc previous = g_log_set_default_handler(countComplaint, nullptr);
    glibComplaints = 0;
    for (int round = 0; round < 20; ++round) {
        Feeder feeder;
        // Rounds cancel after 1, 2, 3, 1, 2 … frames, so cancels land at different points of the
        // capture.
        feeder.cancelAfter = 1 + round % 3;
        Template sample;
        QCOMPARE(m_reader->sampleOne(&feeder, &sample), FTRAPI_RESULT(FTR_RETCODE_CANCELED_BY_USER));
    }
    // The handler and affinity are restored before the count is compared.
    g_log_set_default_handler(previous, nullptr);
    sharingOneProcessor(allowed);
    QCOMPARE(glibComplaints.load(), 0);
    // The reader still captures a finger after twenty cancels.
    QVERIFY(!readerSample(5, 3).empty());
}

void TestFprint::adminCapturesOneFrame()
{
    // A second reader of its own, in the tool's process.
    TempFolder folder;
    const QString socket = folder.file(QStringLiteral("admin.socket"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tool gets a socket of its own in a separate folder, so its reader does not touch the one
    // this process holds.
    environment.insert(QStringLiteral("FP_VIRTUAL_IMAGE"), socket);
    environment.insert(QStringLiteral("TAVRIN_SCANNER_LIBRARY"),
                       qEnvironmentVariable("TAVRIN_FPRINT_LIBRARY"));
    QProcess admin;
    admin.setProcessEnvironment(environment);
    admin.setWorkingDirectory(folder.path());
    admin.start(qEnvironmentVariable("TAVRIN_ADMIN"),
                {QStringLiteral("scanner"), QStringLiteral("--capture"), QStringLiteral("finger.pgm")});
    // The socket file exists only once the tool's reader is listening; connecting earlier would
    // fail.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 20000);
    VirtualReaderClient client;
    QVERIFY(client.connect(socket));
    // Smaller than the sensor, so that the frame shows it was brought to the sensor's size.
    const GreyImage image = finger(7).impression(1);
    GreyImage cropped(280, 400);
    for (int y = 0; y < cropped.height; ++y) {
        for (int x = 0; x < cropped.width; ++x) {
            // The crop is 280 by 400, taken from offset 20, 40 of the impression.
            cropped.at(x, y) = image.at(x + 20, y + 40);
        }
    }
    QVERIFY(client.send(cropped));
    QVERIFY(admin.waitForFinished(60000));
    const QString said = QString::fromUtf8(admin.readAllStandardOutput());
    QVERIFY2(admin.exitCode() == 0, qPrintable(said + QString::fromUtf8(admin.readAllStandardError())));
    // The tool's output must name the virtual_image driver it used.
    QVERIFY2(said.contains(QStringLiteral("virtual_image")), qPrintable(said));
    GreyImage saved;
    std::string error;
    QVERIFY2(GreyImage::loadPgm(folder.file(QStringLiteral("finger.pgm")).toStdString(), &saved, &error),
             error.c_str());
    // The saved frame is at the sensor's size, not at the 280 by 400 that was sent.
    QCOMPARE(saved.width, FTRSIM_FRAME_WIDTH);
    QCOMPARE(saved.height, FTRSIM_FRAME_HEIGHT);
}

void TestFprint::framesComeAtTheSensorsResolution_data()
{
    QTest::addColumn<double>("dotsPerInch");
    QTest::newRow("400 dpi") << 400.0;
    QTest::newRow("500 dpi") << 500.0;
    QTest::newRow("700 dpi") << 700.0;
}

void TestFprint::framesComeAtTheSensorsResolution()
{
    QFETCH(double, dotsPerInch);
    const GreyImage original = finger(6).impression(1);
    const GreyImage taken = atResolution(original, dotsPerInch);
    // The resolution is passed in dots per millimetre: 400 dpi gives about 15.75.
    const GreyImage frame = engine::ScannerFrame::fromImage(taken, dotsPerInch / 25.4);
    QCOMPARE(frame.width, FTRSIM_FRAME_WIDTH);
    QCOMPARE(frame.height, FTRSIM_FRAME_HEIGHT);
    const float expected = engine::MinutiaeExtractor::ridgePeriodOf(original);
    const float period = engine::MinutiaeExtractor::ridgePeriodOf(frame);
    QVERIFY(expected > 0);
    // The ridge period of the frame must be within 10% of the original's.
    QVERIFY2(std::abs(period - expected) <= 0.1f * expected,
             qPrintable(QStringLiteral("period %1, expected %2").arg(period).arg(expected)));
    // Without the reader's resolution the ridges would be that much wider or narrower.
    if (dotsPerInch != 500) {
        // Without a resolution, the 400 and 700 dpi images leave the ridge period off by more than
        // 10%.
        const float unscaled =
            engine::MinutiaeExtractor::ridgePeriodOf(engine::ScannerFrame::fromImage(taken));
        QVERIFY(std::abs(unscaled - expected) > 0.1f * expected);
    }
}

QTEST_GUILESS_MAIN(TestFprint)
#include "tst_fprint.moc"
