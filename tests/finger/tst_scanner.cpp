/*
 * Tests the in-process scanner layer against a simulated device that an external tool plugs,
 * unplugs, marks fake and loads with finger images. init gives each test a fresh device folder
 * through FTRSIM_DEVICE, plugs it and applies the default settings. A test queues impressions,
 * builds a RecordingDisplay that makes itself the global MessageLabel, calls Enroll or Identify,
 * and checks what the operation showed, beeped and returned. The remaining tests check the error
 * text table, the measure calibration and reading a library's version from its file name.
 */
#include <QtTest>

#include "MatchThreshold.h"
#include "SyntheticFinger.h"
#include "TestEnvironment.h"
#include "finger/Biopers.h"
#include "finger/Errors.h"
#include "finger/Includes.h"
#include "finger/ScannerDisplay.h"
#include "finger/ScannerLibrary.h"

#include <QProcess>
#include <QTemporaryDir>

#include <thread>

namespace {

// Records what the scanner operations show.
class RecordingDisplay : public ScannerDisplay
{
public:
    // Registering in the constructor and clearing in the destructor means the display must outlive
    // the Enroll or Identify call it records, and no later test reaches a destroyed display.
    explicit RecordingDisplay(bool continueOnFake = true) : m_continueOnFake(continueOnFake)
    {
        MessageLabel = this;
    }
    ~RecordingDisplay() override { MessageLabel = nullptr; }

    void showText(const QString& text) override { texts << text; }
    void warningBeep() override { ++beeps; }
    void showInformation(const QString& text, const QString&) override { texts << text; }
    void startProgress(int total) override { progressStarts << total; }
    void showProgress(int, const QString& text) override { progress << text; }
    void showFrame(const std::uint8_t*, int width, int height) override
    {
        ++frames;
        // Every frame shown is expected at the 320 by 480 size of the simulated sensor.
        QCOMPARE(width * height, 320 * 480);
    }
    // The answer decides whether an operation goes on after a fake finger;
    // fakeFingerAnsweredNoFails builds the display with false.
    bool askFakeFinger() override
    {
        ++fakeQuestions;
        return m_continueOnFake;
    }
    void repaintLabels() override {}

    // Texts from showText and showInformation land here in order; the title passed to
    // showInformation is dropped.
    QStringList texts;
    QList<int> progressStarts;
    QStringList progress;
    int beeps = 0;
    int frames = 0;
    int fakeQuestions = 0;

private:
    bool m_continueOnFake;
};

} // namespace

class TestScanner : public QObject
{
    Q_OBJECT

public:
    // Runs before the application object exists, so the environment is in place before anything
    // reads it.
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void initTestCase();
    void init();
    void errorTexts_data();
    void errorTexts();
    void enrollmentReportsEachSample();
    void repeatedFirstSampleKeepsProgress();
    void cancelWhileWaitingLeavesNoBuffer();
    void fakeFingerAnsweredNoFails();
    void unpluggedScannerIsNotConnected();
    void measuresFollowTheCalibration();
    void libraryVersion_data();
    void libraryVersion();

private:
    void tool(const QStringList& arguments);
    QString impression(int finger, int number);
    void placeImpressions(int finger, const QList<int>& numbers);

    QTemporaryDir m_images;
    std::unique_ptr<QTemporaryDir> m_device;
};

void TestScanner::initTestCase()
{
    // Stops the whole test case at once if the library did not load, reporting the library's own
    // error text.
    QVERIFY2(ScannerLibrary::instance().isLoaded(), qPrintable(ScannerLibrary::instance().errorText()));
}

// Every test starts with a scanner of its own, plugged in and configured.
void TestScanner::init()
{
    // A new temporary folder per test keeps device state, including queued impressions, from
    // carrying into the next test.
    m_device = std::make_unique<QTemporaryDir>();
    qputenv("FTRSIM_DEVICE", m_device->filePath(QStringLiteral("scanner")).toLocal8Bit());
    tool({QStringLiteral("plug")});
    // A cancel flag left set, as cancelWhileWaitingLeavesNoBuffer leaves it, must be cleared by
    // SetSDKDefaultSettings; setting it first proves the call clears it.
    bCancelOperation = true;
    QVERIFY(SetSDKDefaultSettings());
    QVERIFY(!bCancelOperation);
    // Three models make an enrollment take three samples, which is where the "1 of 3" progress
    // texts come from.
    QCOMPARE(ScannerLibrary::instance().setParam(FTR_PARAM_MAX_MODELS, 3), FTRAPI_RESULT(FTR_RETCODE_OK));
}

void TestScanner::tool(const QStringList& arguments)
{
    QProcess process;
    // Waits up to 30 seconds; a nonzero exit fails with the tool's standard error as the message.
    process.start(qEnvironmentVariable("FTRSIM_TOOL"), arguments);
    QVERIFY(process.waitForFinished(30000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
}

QString TestScanner::impression(int finger, int number)
{
    // Finger 1, impression 2 becomes "f1-2.pgm"; the file is generated only when absent, so an
    // impression is made once per run and reused by later tests.
    const QString path = m_images.filePath(QStringLiteral("f%1-%2.pgm").arg(finger).arg(number));
    if (!QFile::exists(path)) {
        std::string error;
        ftrsim::SyntheticFinger(std::uint32_t(finger))
            .impression(std::uint32_t(number))
            .savePgm(path.toStdString(), &error);
    }
    return path;
}

void TestScanner::placeImpressions(int finger, const QList<int>& numbers)
{
    // The tool is run once per number, in list order, so the device hands impressions out in that
    // order.
    for (int number : numbers) {
        tool({QStringLiteral("place"), impression(finger, number)});
    }
}

// A few codes of each range, the gap between them and the ends; not the whole table again.
void TestScanner::errorTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("first") << 0 << QStringLiteral("No errors");
    QTest::newRow("cancel") << 8 << QStringLiteral("Operation canceled by User");
    QTest::newRow("the unnamed 10") << 10 << QString();
    QTest::newRow("last of the library") << 11 << QStringLiteral("Source sampling is inconsistent");
    QTest::newRow("first of the device") << 201 << QStringLiteral("Frame source not set");
    QTest::newRow("not connected") << 202 << QStringLiteral("Device not connected");
    QTest::newRow("last of the device") << 207 << QStringLiteral("Upgrade the device firmware");
    // Codes just past each range (12 and 208), between the ranges (200) and far beyond them all
    // fall back to the unknown text.
    for (int code : {12, 200, 208, 100000}) {
        QTest::addRow("%d", code) << code << QStringLiteral("Unknown error code");
    }
}

void TestScanner::errorTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(weGetErrorText(std::uint32_t(code)), text);
}

void TestScanner::enrollmentReportsEachSample()
{
    placeImpressions(1, {1, 2, 3});
    RecordingDisplay display;
    FTR_DATA enrolled{0, nullptr};
    Enroll(enrolled);
    // On failure the message lists every text the display received, joined by '|', to show where
    // enrollment stopped.
    QVERIFY2(enrolled.dwSize > 0, qPrintable(display.texts.join(QLatin1Char('|'))));
    // A template of three samples must fit in 4096 bytes.
    QVERIFY(enrolled.dwSize <= 4096);
    // Progress starts exactly once, with a total of 3, and each sample then reports "n of 3".
    QCOMPARE(display.progressStarts, QList<int>{3});
    QCOMPARE(display.progress, (QStringList{"1 of 3", "2 of 3", "3 of 3"}));
    QCOMPARE(display.texts.count(QStringLiteral("把你手指放在指模機上")), 3);
    QCOMPARE(display.texts.count(QStringLiteral("把你手指離開指模機")), 3);
    QVERIFY(display.frames >= 3);
    QCOMPARE(display.beeps, 0);
    releaseData(enrolled);
}

// A uniform grey frame of value 250 is queued ahead of three real impressions; the test expects it
// to be asked again rather than counted as a sample.
void TestScanner::repeatedFirstSampleKeepsProgress()
{
    const QString blank = m_images.filePath(QStringLiteral("blank.pgm"));
    std::string error;
    QVERIFY(engine::GreyImage(320, 480, 250).savePgm(blank.toStdString(), &error));
    tool({QStringLiteral("place"), blank});
    placeImpressions(2, {1, 2, 3});
    RecordingDisplay display;
    FTR_DATA enrolled{0, nullptr};
    Enroll(enrolled);
    QVERIFY(enrolled.dwSize > 0);
    QCOMPARE(display.progressStarts, QList<int>{3}); // the sample asked again did not start over
    QCOMPARE(display.progress.last(), QStringLiteral("3 of 3"));
    // The sample asked again says why.
    QCOMPARE(display.texts.count(QStringLiteral("把你手指放在指模機上")), 3);
    // The retry shows its own text once, in addition to the three ordinary prompts.
    QCOMPARE(display.texts.count(QStringLiteral("指模不清楚, 請再把你手指放在指模機上")), 1);
    releaseData(enrolled);
}

void TestScanner::cancelWhileWaitingLeavesNoBuffer()
{
    RecordingDisplay display;
    FTR_DATA sample{0, nullptr};
    // Identify blocks, so it runs on its own thread while this thread watches the display and then
    // sets the global cancel flag.
    std::thread waiting([&sample] { Identify(sample); });
    QTRY_VERIFY(display.frames > 0); // empty frames while nobody touches the sensor
    bCancelOperation = true;
    waiting.join();
    // After a cancel both the size and the pointer stay at their initial values, so the caller has
    // nothing to release.
    QCOMPARE(sample.dwSize, 0u);
    QCOMPARE(sample.pData, nullptr);
    // The last text is the same one the error table gives for code 8.
    QCOMPARE(display.texts.last(), QStringLiteral("Operation canceled by User"));
}

void TestScanner::fakeFingerAnsweredNoFails()
{
    // The tool marks the device so the finger placed next reads as fake.
    tool({QStringLiteral("fake")});
    placeImpressions(3, {1});
    RecordingDisplay display(false);
    FTR_DATA sample{0, nullptr};
    Identify(sample);
    // The question is asked exactly once; answering no ends Identify with an empty sample and one
    // warning beep.
    QCOMPARE(display.fakeQuestions, 1);
    QCOMPARE(sample.dwSize, 0u);
    QCOMPARE(sample.pData, nullptr);
    QCOMPARE(display.beeps, 1);
}

void TestScanner::unpluggedScannerIsNotConnected()
{
    tool({QStringLiteral("unplug")});
    RecordingDisplay display;
    FTR_DATA sample{0, nullptr};
    Identify(sample);
    QCOMPARE(sample.dwSize, 0u);
    // The only text shown is the one the error table gives for code 202.
    QCOMPARE(display.texts, QStringList{QStringLiteral("Device not connected")});
    QCOMPARE(display.beeps, 1);
}

// The measure list read as the dialog reads it: a stricter measure stands for fewer false matches
// and asks a higher score, on the scale calibrated on impostor comparisons.
void TestScanner::measuresFollowTheCalibration()
{
    // Index 5 of the measure list is taken as the lenient one and M2PDEFITEM as the default; their
    // values, 113 and 207, map to thresholds 55 and 123.
    const long lenient = measureValue(M2PArray[5]);
    const long standard = measureValue(M2PArray[M2PDEFITEM]);
    QCOMPARE(lenient, 113L);
    QCOMPARE(standard, 207L);
    QCOMPARE(engine::MatchThreshold::falseMatchRate(standard), 1e-4);
    QVERIFY(engine::MatchThreshold::falseMatchRate(lenient) >
            engine::MatchThreshold::falseMatchRate(standard));
    QCOMPARE(engine::MatchThreshold::forMeasure(lenient), 55);
    QCOMPARE(engine::MatchThreshold::forMeasure(standard), 123);
    // A template of three samples gives another finger three chances.
    QCOMPARE(engine::MatchThreshold::forMeasure(standard, 3), 139);
    // Down the list ("Max" aside) each measure asks a rarer false match and no lower a score.
    for (int i = 1; i + 1 < M2PNUM; ++i) {
        const long looser = measureValue(M2PArray[i - 1]), stricter = measureValue(M2PArray[i]);
        QVERIFY2(looser < stricter, M2PArray[i]);
        QVERIFY(engine::MatchThreshold::falseMatchRate(stricter) <
                engine::MatchThreshold::falseMatchRate(looser));
        QVERIFY(engine::MatchThreshold::forMeasure(stricter) >= engine::MatchThreshold::forMeasure(looser));
    }
}

void TestScanner::libraryVersion_data()
{
    // The loader opens "loaded.so", a symbolic link, and the version has to come from the name of
    // the file it points to.
    QTest::addColumn<QString>("realFile"); // the file the loader takes, through a link
    QTest::addColumn<QString>("version");
    QTest::newRow("numbered") << "libscanner.so.4.2.0.31"
                              << "4.2.0.31";
    QTest::newRow("major only") << "libscanner.so.3"
                                << "3";
    // A name without a version suffix, or one whose suffix is not numbers, gives the fallback
    // text.
    QTest::newRow("none") << "libscanner.so"
                          << "unknown version";
    QTest::newRow("not numbers") << "libscanner.so.beta"
                                 << "unknown version";
}

void TestScanner::libraryVersion()
{
    QFETCH(QString, realFile);
    QFETCH(QString, version);
    QTemporaryDir folder;
    // An empty file is enough, since only its name matters.
    QFile file(folder.filePath(realFile));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString loaded = folder.filePath(QStringLiteral("loaded.so"));
    QVERIFY(QFile::link(file.fileName(), loaded));
    QCOMPARE(ScannerLibrary::fileVersion(loaded), version);
}

QTEST_GUILESS_MAIN(TestScanner)
#include "tst_scanner.moc"
