/*
 * Tests the simulated fingerprint library through its C entry points, and separately tests the
 * template format, extractor and matcher beneath it. Before each test, init makes a fresh
 * temporary folder to act as the device, sets FTRSIM_DEVICE to it, and plugs a VirtualScanner
 * there. Tests queue placements of SyntheticFinger impressions on that scanner. The library
 * consumes the placements and reports each step to recordingCallback, which records it in a
 * Recorder whose protocol string the tests compare. initTestCase enrolls fingers 1 to 4 once and
 * keeps their templates and probe samples for the identification tests. The engine tests move,
 * stretch, squeeze, retype or pad a minutiae set and compare its score against the unaltered set.
 */
#include "FingerTemplate.h"
#include "MinutiaeExtractor.h"
#include "MinutiaeMatcher.h"
#include "SyntheticFinger.h"
#include "TestEnvironment.h"
#include "VirtualScanner.h"
#include "ftrsim.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <thread>

using engine::GreyImage;
using ftrsim::SyntheticFinger;
using ftrsim::VirtualScanner;
using Template = std::vector<std::uint8_t>;

namespace {

// The score of the minutiae pairing alone, before the cylinders' second opinion: what the pairing's
// own rules decide.
int pairingScore(const engine::MinutiaeMatcher::Prepared& a, const engine::MinutiaeMatcher::Prepared& b)
{
    // The alignment is passed in explicitly, so chanceAlignmentsAgreeWithFewRoots can score
    // through this same path after editing the Alignment it gets from align.
    return engine::MinutiaeMatcher::score(a, b, engine::MinutiaeMatcher::align(a, b));
}

// One callback invocation, copied before the callback writes its answer into the response.
struct Event
{
    // Tested against FTR_STATE_SIGNAL_PROVIDED and FTR_STATE_FRAME_PROVIDED to tell signals from
    // frames.
    std::uint32_t mask;
    // Only meaningful when mask carries FTR_STATE_SIGNAL_PROVIDED; isSignal and protocol both
    // check the flag first.
    std::uint32_t signal;
    // protocol reads word 1 and word 3 as "1/3", and reads a nonzero word 2 as " again".
    FTR_RESPONSE words;
    bool blank; // the frame shows an empty sensor
};

// Records every callback and answers FTR_CANCEL when `cancelWhen` says so or `cancelFlag` is set.
struct Recorder
{
    // Pushed from whichever thread runs the library call; in secondOperationMeanwhileIsRefused it
    // is read only after that thread is joined.
    std::vector<Event> events;
    // Called only while cancelFlag is false, because the || in recordingCallback short-circuits.
    // It may have side effects, such as unplugging the scanner.
    std::function<bool(const Event&)> cancelWhen;
    // Atomic because the main thread sets it while a worker thread's callback reads it.
    std::atomic<bool> cancelFlag{false};
    // Counts every cancel answered, so a test can check that the library stopped asking after the
    // first one.
    int cancelAnswers = 0;

    // Signals and finger frames as text, e.g. "touch 1/3,frame,take-off 1/3"; waiting frames left out.
    QString protocol() const
    {
        // Worked example: a touch signal with words 1 and 3 set to 1 and 3 and word 2 at zero
        // gives "touch 1/3". The same with a nonzero word 2 gives "touch 1/3 again".
        QStringList parts;
        for (const Event& e : events) {
            const QString sample = QStringLiteral("%1/%2%3")
                                       .arg(e.words[1])
                                       .arg(e.words[3])
                                       .arg(e.words[2] ? QStringLiteral(" again") : QString());
            if (e.mask & FTR_STATE_SIGNAL_PROVIDED) {
                // Indexed by signal value; min clamps any value above 3 to "fake", so an
                // unexpected signal never reads past the array.
                static const char* const names[] = {"undefined", "touch", "take-off", "fake"};
                parts << QString::fromLatin1(names[std::min<std::uint32_t>(e.signal, 3)]) + ' ' + sample;
            } else if (!e.blank) {
                // Only non-blank frames are listed, so a finger frame shows as "frame" while the
                // empty-sensor polling before a touch leaves no trace.
                parts << QStringLiteral("frame");
            }
        }
        return parts.join(',');
    }
    int waitingFrames() const
    {
        // Counts frames that showed an empty sensor. The current event is already pushed when
        // cancelWhen runs, so the fourth such frame sees a count of 4.
        return int(std::count_if(events.begin(), events.end(), [](const Event& e) {
            return (e.mask & FTR_STATE_FRAME_PROVIDED) && e.blank;
        }));
    }
};

// Installed as FTR_PARAM_CB_CONTROL in init; context is the Recorder passed as the first argument
// of each library call.
void recordingCallback(void* context, std::uint32_t mask, FTR_RESPONSE* response, std::uint32_t signal,
                       FTR_BITMAP* frame)
{
    auto* recorder = static_cast<Recorder*>(context);
    // A frame counts as blank when every one of its dwSize bytes is 255, the shade of an empty
    // sensor in these tests.
    const auto* bytes = static_cast<const std::uint8_t*>(frame->Bitmap.pData);
    Event event{mask,
                signal,
                {(*response)[0], (*response)[1], (*response)[2], (*response)[3]},
                std::all_of(bytes, bytes + frame->Bitmap.dwSize, [](std::uint8_t b) { return b == 255; })};
    recorder->events.push_back(event);
    // cancelFlag is checked first, so once it is set cancelWhen is no longer called.
    const bool cancel = recorder->cancelFlag || (recorder->cancelWhen && recorder->cancelWhen(event));
    recorder->cancelAnswers += cancel ? 1 : 0;
    (*response)[0] = cancel ? FTR_CANCEL : FTR_CONTINUE;
}

// Grows each finger number once and caches it for the whole process, so repeated calls for the
// same number give the same object and its returned reference stays valid.
const SyntheticFinger& finger(std::uint32_t number)
{
    static std::map<std::uint32_t, std::unique_ptr<SyntheticFinger>> grown;
    auto& slot = grown[number];
    if (!slot) {
        // Held through unique_ptr, so the SyntheticFinger is built in place and never copied or
        // moved inside the map.
        slot = std::make_unique<SyntheticFinger>(number);
    }
    return *slot;
}

// A placement that shows only a side x side square from the middle of the frame: the tip of a
// finger barely touching.
GreyImage middleOf(const GreyImage& frame, int side)
{
    // Starts as an all-255 frame, so everything outside the square reads as empty sensor. Worked
    // example on the 320x480 frame with side 140: rows 170 to 309 and columns 90 to 229 are
    // copied.
    GreyImage part(frame.width, frame.height, 255);
    for (int y = (frame.height - side) / 2; y < (frame.height + side) / 2; ++y) {
        for (int x = (frame.width - side) / 2; x < (frame.width + side) / 2; ++x) {
            // Row-major index; both images have the same width, so the same offset addresses both.
            const std::size_t at = std::size_t(y) * std::size_t(frame.width) + std::size_t(x);
            part.pixels[at] = frame.pixels[at];
        }
    }
    return part;
}

bool isSignal(const Event& e, std::uint32_t signal)
{
    // True only for a signal callback carrying exactly this signal; frame callbacks never match.
    return (e.mask & FTR_STATE_SIGNAL_PROVIDED) && e.signal == signal;
}

struct Buffer
{
    // Declared before data so the vector exists before data takes its size and pointer.
    Template bytes = Template(FTRSIM_MAX_TEMPLATE_SIZE);
    // The library receives a pointer to this FTR_DATA and writes the template length back into
    // dwSize on success, which result relies on.
    FTR_DATA data{std::uint32_t(bytes.size()), bytes.data()};
    // What the library left in the buffer, when it succeeded.
    Template result(FTRAPI_RESULT code) const
    {
        // On any failure the result is empty, so tests can compare emptiness against the return
        // code.
        return code == FTR_RETCODE_OK ? Template(bytes.begin(), bytes.begin() + data.dwSize) : Template();
    }
};

} // namespace

class TestFtrsim : public QObject
{
    Q_OBJECT

public:
    // Qt calls this static before the test object and application exist, so the environment is
    // ready before any slot runs.
    static void initMain() { TestEnvironment::prepare(TAVRIN_TEST_ENVIRONMENT); }

private slots:
    void initTestCase();
    void init();
    void parameters_data();
    void parameters();
    void enrollmentReportsEverySample();
    void poorPlacementAsksForTheSampleAgain_data();
    void poorPlacementAsksForTheSampleAgain();
    void identificationTakesAFingertip();
    void cancelWhileWaitingEndsPromptly_data();
    void cancelWhileWaitingEndsPromptly();
    void cancelAtASignal_data();
    void cancelAtASignal();
    void fakeFinger_data();
    void fakeFinger();
    void scannerNotReady_data();
    void scannerNotReady();
    void unpluggedWhileWaiting();
    void secondOperationMeanwhileIsRefused();
    void enrollmentJudgesTheSamples_data();
    void enrollmentJudgesTheSamples();
    void impressionsMatchTheirOwnFinger();
    void noImpressionMatchesAnotherFinger();
    void verifyTakesAFingerAgainstOneTemplate();
    void malformedTemplatesAreRefused();
    void templatesKeepEachMinutiasQuality();
    void comparisonIgnoresWhereTheSetLies_data();
    void comparisonIgnoresWhereTheSetLies();
    void unlikeTypesPairForLess();
    void unevenStretchStillPairs();
    void doubtfulMinutiaeWeighLess();
    void chanceAlignmentsAgreeWithFewRoots();
    void crowdedPairsCountForLess();
    void crowdedMinutiaeAreDoubtful();
    void captureShowsTheSensorWithoutTakingTheFinger();
    void toolFeedsTheLibrary();

private:
    void place(std::uint32_t fingerNumber, std::uint32_t impression,
               SyntheticFinger::Contact contact = SyntheticFinger::Contact::Steady);
    FTRAPI_RESULT enroll(Recorder* recorder, Template* enrolled, std::uint32_t* quality = nullptr);
    FTRAPI_RESULT takeSample(Recorder* recorder, Template* sample);

    // Owns the temporary folder acting as the device; replacing it in init removes the previous
    // test's folder.
    std::unique_ptr<QTemporaryDir> m_device;
    // The test's handle on the device folder: it plugs, unplugs, queues placements and marks
    // fakes.
    std::unique_ptr<VirtualScanner> m_scanner;
    // Identifies a probe against all of m_enrolled and returns the matching finger numbers, or {0}
    // when the comparison itself fails.
    QList<std::uint32_t> matchingFingers(const Template& probe);

    // Templates keyed by finger number, filled once by initTestCase and shared read-only by later
    // tests.
    std::map<std::uint32_t, Template> m_enrolled;
    // Each finger gets six probes, one per impression, in impression order.
    std::map<std::uint32_t, std::vector<Template>> m_probes; // samples of impressions 4 to 9
};

// Qt runs this before every test function, so each test starts with an empty plugged scanner and
// the same four parameters. Tests that change parameters therefore cannot affect the next test.
void TestFtrsim::init()
{
    m_device = std::make_unique<QTemporaryDir>();
    QVERIFY(m_device->isValid());
    // Must be set before the scanner is plugged and the library is called, because the library
    // finds the device through this variable.
    qputenv("FTRSIM_DEVICE", m_device->path().toLocal8Bit());
    m_scanner = std::make_unique<VirtualScanner>(m_device->path().toStdString());
    std::string error;
    QVERIFY(m_scanner->plug(&error));
    // FSD_FUTRONIC_USB is the only source the parameters test shows being accepted; the
    // scannerNotReady "no source" case sets it back to undefined.
    QCOMPARE(ftrsim_set_param(FTR_PARAM_CB_FRAME_SOURCE, FSD_FUTRONIC_USB), FTRAPI_RESULT(FTR_RETCODE_OK));
    QCOMPARE(ftrsim_set_param(FTR_PARAM_CB_CONTROL, reinterpret_cast<FTR_PARAM_VALUE>(&recordingCallback)),
             FTRAPI_RESULT(FTR_RETCODE_OK));
    // 207 is the threshold that matchingFingers and verifyTakesAFingerAgainstOneTemplate check
    // attained values against. The "measure 0" row reads it back after a rejected set.
    QCOMPARE(ftrsim_set_param(FTR_PARAM_MAX_FARN_REQUESTED, 207), FTRAPI_RESULT(FTR_RETCODE_OK));
    // The parameters rows show 1 to 10 accepted: 0 and 11 are refused and leave this 3 in place.
    QCOMPARE(ftrsim_set_param(FTR_PARAM_MAX_MODELS, 3), FTRAPI_RESULT(FTR_RETCODE_OK));
}

void TestFtrsim::place(std::uint32_t fingerNumber, std::uint32_t impression, SyntheticFinger::Contact contact)
{
    std::string error;
    // A refused placement fails the calling test with the scanner's error text.
    QVERIFY2(m_scanner->place(finger(fingerNumber).impression(impression, contact), &error), error.c_str());
}

FTRAPI_RESULT TestFtrsim::enroll(Recorder* recorder, Template* enrolled, std::uint32_t* quality)
{
    Buffer buffer;
    // The first field is the struct size, as the library expects of sized structs; dwQuality is
    // read back after the call.
    FTR_ENROLL_DATA enrollData{sizeof(FTR_ENROLL_DATA), 1000};
    const FTRAPI_RESULT result = ftrsim_enroll(recorder, FTR_PURPOSE_ENROLL, &buffer.data, &enrollData);
    *enrolled = buffer.result(result);
    if (quality) {
        *quality = enrollData.dwQuality;
    }
    return result;
}

FTRAPI_RESULT TestFtrsim::takeSample(Recorder* recorder, Template* sample)
{
    Buffer buffer;
    // Uses FTR_PURPOSE_IDENTIFY; malformedTemplatesAreRefused shows take_sample refusing
    // FTR_PURPOSE_ENROLL.
    const FTRAPI_RESULT result = ftrsim_take_sample(recorder, FTR_PURPOSE_IDENTIFY, &buffer.data);
    *sample = buffer.result(result);
    return result;
}

// Fingers 1 to 4 enrolled from impressions 1 to 3, and samples of the other impressions, all
// through the library.
void TestFtrsim::initTestCase()
{
    // Qt does not run init before initTestCase, so it is called here to get a device and
    // parameters for the shared enrollment.
    init();
    for (std::uint32_t number = 1; number <= 4; ++number) {
        for (std::uint32_t impression = 1; impression <= 3; ++impression) {
            // Three placements are queued before enrolling; enrollment takes one per sample, in
            // queue order.
            place(number, impression);
        }
        // One Recorder serves the enrollment and all six samples; its events accumulate but are
        // never inspected here.
        Recorder recorder;
        QCOMPARE(enroll(&recorder, &m_enrolled[number]), FTRAPI_RESULT(FTR_RETCODE_OK));
        for (std::uint32_t impression = 4; impression <= 9; ++impression) {
            place(number, impression);
            Template sample;
            // Each probe is placed just before it is taken, so the queue holds exactly one
            // placement at each call.
            QCOMPARE(takeSample(&recorder, &sample), FTRAPI_RESULT(FTR_RETCODE_OK));
            m_probes[number].push_back(sample);
        }
    }
}

void TestFtrsim::parameters_data()
{
    QTest::addColumn<std::uint32_t>("param");
    QTest::addColumn<quint64>("setTo");
    QTest::addColumn<std::uint32_t>("setResult");
    QTest::addColumn<quint64>("readBack");

    // All-ones sentinel: in setTo it means "do not set", and in readBack it means "reading must
    // fail".
    const quint64 none = ~quint64(0);
    QTest::newRow("width is read-only") << std::uint32_t(FTR_PARAM_IMAGE_WIDTH) << quint64(100)
                                        << std::uint32_t(FTR_RETCODE_INVALID_ARG) << quint64(320);
    QTest::newRow("height") << std::uint32_t(FTR_PARAM_IMAGE_HEIGHT) << none << 0u << quint64(480);
    // 320 times 480 gives 153600, one byte per pixel of the width and height rows above.
    QTest::newRow("frame size") << std::uint32_t(FTR_PARAM_IMAGE_SIZE) << none << 0u << quint64(153600);
    QTest::newRow("template size is read-only") << std::uint32_t(FTR_PARAM_MAX_TEMPLATE_SIZE) << quint64(10)
                                                << std::uint32_t(FTR_RETCODE_INVALID_ARG) << quint64(4096);
    QTest::newRow("measure") << std::uint32_t(FTR_PARAM_MAX_FARN_REQUESTED) << quint64(480) << 0u
                             << quint64(480);
    // The rejected zero leaves the 207 that init set, which is what reads back.
    QTest::newRow("measure 0") << std::uint32_t(FTR_PARAM_MAX_FARN_REQUESTED) << quint64(0)
                               << std::uint32_t(FTR_RETCODE_INVALID_ARG) << quint64(207);
    QTest::newRow("models") << std::uint32_t(FTR_PARAM_MAX_MODELS) << quint64(10) << 0u << quint64(10);
    QTest::newRow("models 0") << std::uint32_t(FTR_PARAM_MAX_MODELS) << quint64(0)
                              << std::uint32_t(FTR_RETCODE_INVALID_ARG) << quint64(3);
    QTest::newRow("models 11") << std::uint32_t(FTR_PARAM_MAX_MODELS) << quint64(11)
                               << std::uint32_t(FTR_RETCODE_INVALID_ARG) << quint64(3);
    QTest::newRow("frame source 2") << std::uint32_t(FTR_PARAM_CB_FRAME_SOURCE) << quint64(2)
                                    << std::uint32_t(FTR_RETCODE_INVALID_ARG) << quint64(FSD_FUTRONIC_USB);
    QTest::newRow("fake detection on")
        << std::uint32_t(FTR_PARAM_FAKE_DETECT) << quint64(1) << 0u << quint64(1);
    QTest::newRow("fake control 2") << std::uint32_t(FTR_PARAM_FFD_CONTROL) << quint64(2)
                                    << std::uint32_t(FTR_RETCODE_INVALID_ARG) << quint64(1);
    QTest::newRow("miot off") << std::uint32_t(FTR_PARAM_MIOT_CONTROL) << quint64(0) << 0u << quint64(0);
    // Parameter 99 is refused both when set and when read.
    QTest::newRow("unknown, cannot be read")
        << std::uint32_t(99) << quint64(1) << std::uint32_t(FTR_RETCODE_INVALID_ARG) << none;
}

void TestFtrsim::parameters()
{
    QFETCH(std::uint32_t, param);
    QFETCH(quint64, setTo);
    QFETCH(std::uint32_t, setResult);
    QFETCH(quint64, readBack);
    const quint64 none = ~quint64(0);
    if (setTo != none) {
        // Only the set call's return code is checked here; the value that reads back is checked
        // separately below.
        QCOMPARE(ftrsim_set_param(param, FTR_PARAM_VALUE(setTo)), setResult);
    }
    // A nonzero starting value, so a readback of 0 (as in "miot off") can only come from the
    // library.
    FTR_PARAM_VALUE value = 12345;
    if (readBack == none) {
        QCOMPARE(ftrsim_get_param(param, &value), FTRAPI_RESULT(FTR_RETCODE_INVALID_ARG));
    } else {
        QCOMPARE(ftrsim_get_param(param, &value), FTRAPI_RESULT(FTR_RETCODE_OK));
        QCOMPARE(quint64(value), readBack);
    }
    // Every row also checks that a null output pointer is refused.
    QCOMPARE(ftrsim_get_param(param, nullptr), FTRAPI_RESULT(FTR_RETCODE_INVALID_ARG));
}

void TestFtrsim::enrollmentReportsEverySample()
{
    for (std::uint32_t impression = 1; impression <= 3; ++impression) {
        place(1, impression);
    }
    Recorder recorder;
    Template enrolled;
    std::uint32_t quality = 0;
    // Quality is only bounded here; its exact value is not part of the contract.
    QCOMPARE(enroll(&recorder, &enrolled, &quality), FTRAPI_RESULT(FTR_RETCODE_OK));
    // Each of the three samples is reported as touch, finger frame and take-off, counted 1/3 to
    // 3/3, with no repeats.
    QCOMPARE(recorder.protocol(), QStringLiteral("touch 1/3,frame,take-off 1/3,touch 2/3,frame,take-off 2/3,"
                                                 "touch 3/3,frame,take-off 3/3"));
    QVERIFY(!enrolled.empty());
    QVERIFY(enrolled.size() <= FTRSIM_MAX_TEMPLATE_SIZE);
    QVERIFY(quality <= 100);
    // All three queued placements were consumed, one per sample.
    QCOMPARE(m_scanner->queued(), std::size_t(0));
}

void TestFtrsim::poorPlacementAsksForTheSampleAgain_data()
{
    QTest::addColumn<int>("shade"); // of the poor placements; 255 shows as an empty sensor
    QTest::addColumn<int>("shown"); // side of the finger's middle square on it; 0 for none
    QTest::addColumn<int>("poorFirst");
    QTest::addColumn<std::uint32_t>("result");
    QTest::addColumn<QString>("protocol");
    const QString rest = QStringLiteral("touch 2/3,frame,take-off 2/3,touch 3/3,frame,take-off 3/3");
    const QString againThenRest =
        QStringLiteral("touch 1/3,frame,take-off 1/3,touch 1/3 again,frame,take-off 1/3 again,") + rest;
    QTest::newRow("blank, then good")
        << 255 << 0 << 1 << std::uint32_t(FTR_RETCODE_OK)
        << "touch 1/3,take-off 1/3,touch 1/3 again,frame,take-off 1/3 again," + rest;
    QTest::newRow("smudge, then good") << 128 << 0 << 1 << std::uint32_t(FTR_RETCODE_OK) << againThenRest;
    // Minutiae enough to compare, too few or too close together to enroll.
    QTest::newRow("fingertip with few minutiae, then good")
        << 255 << 100 << 1 << std::uint32_t(FTR_RETCODE_OK) << againThenRest;
    QTest::newRow("fingertip of small area, then good")
        << 255 << 140 << 1 << std::uint32_t(FTR_RETCODE_OK) << againThenRest;
    // Three poor placements in a row use up the retries for sample 1; the good placements behind
    // them are never reached, and no template is returned.
    QTest::newRow("three smudges") << 128 << 0 << 3 << std::uint32_t(FTR_RETCODE_NO_MORE_RETRIES)
                                   << "touch 1/3,frame,take-off 1/3,touch 1/3 again,frame,take-off 1/3 "
                                      "again,touch 1/3 again,frame,take-off 1/3 again";
}

void TestFtrsim::poorPlacementAsksForTheSampleAgain()
{
    QFETCH(int, shade);
    QFETCH(int, shown);
    QFETCH(int, poorFirst);
    QFETCH(std::uint32_t, result);
    QFETCH(QString, protocol);
    // shown > 0 takes a fingertip square out of finger 2's first impression; otherwise the whole
    // frame is painted in one shade.
    const GreyImage poor = shown > 0
                               ? middleOf(finger(2).impression(1), shown)
                               : GreyImage(FTRSIM_FRAME_WIDTH, FTRSIM_FRAME_HEIGHT, std::uint8_t(shade));
    for (int i = 0; i < poorFirst; ++i) {
        std::string error;
        QVERIFY(m_scanner->place(poor, &error));
    }
    for (std::uint32_t impression = 1; impression <= 3; ++impression) {
        place(2, impression);
    }
    Recorder recorder;
    Template enrolled;
    // Finger 2's good placements are queued after the poor ones, so each retry consumes the next
    // placement in the queue.
    QCOMPARE(enroll(&recorder, &enrolled), result);
    QCOMPARE(recorder.protocol(), protocol);
    // A template comes back exactly when the enrollment succeeds.
    QCOMPARE(enrolled.empty(), result != FTR_RETCODE_OK);
}

// Only enrollment asks for more: a fingertip that could not be enrolled is still taken to compare.
void TestFtrsim::identificationTakesAFingertip()
{
    std::string error;
    // This is the same 140-pixel fingertip that poorPlacementAsksForTheSampleAgain shows
    // enrollment rejecting.
    QVERIFY(m_scanner->place(middleOf(finger(2).impression(1), 140), &error));
    place(2, 4);
    Recorder recorder;
    Template sample;
    QCOMPARE(takeSample(&recorder, &sample), FTRAPI_RESULT(FTR_RETCODE_OK));
    QCOMPARE(recorder.protocol(), QStringLiteral("touch 1/1,frame,take-off 1/1"));
    // The fingertip was accepted, so impression 4 behind it is still waiting in the queue.
    QCOMPARE(m_scanner->queued(), std::size_t(1));
}

void TestFtrsim::cancelWhileWaitingEndsPromptly_data()
{
    QTest::addColumn<bool>("enrolling");
    QTest::newRow("sample") << false;
    QTest::newRow("enrollment") << true;
}

void TestFtrsim::cancelWhileWaitingEndsPromptly()
{
    QFETCH(bool, enrolling);
    Recorder recorder;
    // No finger is placed, so every frame is blank. The count includes the current frame, so
    // cancel is answered on exactly the fourth one.
    recorder.cancelWhen = [&recorder](const Event&) { return recorder.waitingFrames() >= 4; };
    Template result;
    const FTRAPI_RESULT code = enrolling ? enroll(&recorder, &result) : takeSample(&recorder, &result);
    QCOMPARE(code, FTRAPI_RESULT(FTR_RETCODE_CANCELED_BY_USER));
    // The first cancel answer ends the operation: no frame is asked of the caller after it.
    QCOMPARE(recorder.cancelAnswers, 1);
    QCOMPARE(recorder.waitingFrames(), 4);
    // Empty because no signal arrived and blank frames are left out of protocol.
    QCOMPARE(recorder.protocol(), QString());
}

void TestFtrsim::cancelAtASignal_data()
{
    QTest::addColumn<std::uint32_t>("signal");
    QTest::addColumn<QString>("protocol");
    // Cancelling at the touch ends the sample before any frame or take-off is reported.
    QTest::newRow("touch") << std::uint32_t(FTR_SIGNAL_TOUCH_SENSOR) << "touch 1/1";
    // Cancelling at the take-off still returns CANCELED_BY_USER, even though the frame was already
    // taken.
    QTest::newRow("take-off") << std::uint32_t(FTR_SIGNAL_TAKE_OFF) << "touch 1/1,frame,take-off 1/1";
}

void TestFtrsim::cancelAtASignal()
{
    QFETCH(std::uint32_t, signal);
    QFETCH(QString, protocol);
    place(1, 4);
    Recorder recorder;
    recorder.cancelWhen = [signal](const Event& e) { return isSignal(e, signal); };
    Template sample;
    QCOMPARE(takeSample(&recorder, &sample), FTRAPI_RESULT(FTR_RETCODE_CANCELED_BY_USER));
    QCOMPARE(recorder.protocol(), protocol);
}

void TestFtrsim::fakeFinger_data()
{
    QTest::addColumn<bool>("answerCancel");
    QTest::addColumn<std::uint32_t>("result");
    QTest::addColumn<QString>("protocol");
    // Answering cancel to the fake signal makes the sample fail with FAKE_SOURCE before any touch.
    QTest::newRow("refused") << true << std::uint32_t(FTR_RETCODE_FAKE_SOURCE) << "fake 1/1";
    // Answering continue lets the same placement be taken as an ordinary sample after the fake
    // signal.
    QTest::newRow("accepted") << false << std::uint32_t(FTR_RETCODE_OK)
                              << "fake 1/1,touch 1/1,frame,take-off 1/1";
}

void TestFtrsim::fakeFinger()
{
    QFETCH(bool, answerCancel);
    QFETCH(std::uint32_t, result);
    QFETCH(QString, protocol);
    std::string error;
    // The mark is made before the placement and attaches to it, as the fakePending check below
    // confirms.
    QVERIFY(m_scanner->markFake(&error));
    place(1, 4);
    QVERIFY(!m_scanner->fakePending());
    Recorder recorder;
    recorder.cancelWhen = [answerCancel](const Event& e) {
        return answerCancel && isSignal(e, FTR_SIGNAL_FAKE_SOURCE);
    };
    Template sample;
    QCOMPARE(takeSample(&recorder, &sample), result);
    QCOMPARE(recorder.protocol(), protocol);

    // Only that one placement was fake.
    place(1, 5);
    // Old events are cleared so protocol describes only the second sample.
    recorder.events.clear();
    QCOMPARE(takeSample(&recorder, &sample), FTRAPI_RESULT(FTR_RETCODE_OK));
    QCOMPARE(recorder.protocol(), QStringLiteral("touch 1/1,frame,take-off 1/1"));
}

void TestFtrsim::scannerNotReady_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<std::uint32_t>("result");
    // Three faults times four operations make twelve rows.
    for (const char* operation : {"sample", "enroll", "verify", "capture"}) {
        QTest::addRow("unplugged, %s", operation) << "unplugged" << QString::fromLatin1(operation)
                                                  << std::uint32_t(FTR_RETCODE_DEVICE_NOT_CONNECTED);
        // The device folder is made writable by others, and plug is then expected to refuse it;
        // the library reports it as not connected.
        QTest::addRow("folder others can write, %s", operation)
            << "shared" << QString::fromLatin1(operation) << std::uint32_t(FTR_RETCODE_DEVICE_NOT_CONNECTED);
        QTest::addRow("no frame source, %s", operation) << "no source" << QString::fromLatin1(operation)
                                                        << std::uint32_t(FTR_RETCODE_FRAME_SOURCE_NOT_SET);
    }
}

void TestFtrsim::scannerNotReady()
{
    QFETCH(QString, fault);
    QFETCH(QString, operation);
    QFETCH(std::uint32_t, result);
    std::string error;
    if (fault == "unplugged") {
        QVERIFY(m_scanner->unplug(&error));
    } else if (fault == "shared") {
        QVERIFY(QFile::setPermissions(m_device->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                            QFile::ExeOwner | QFile::ReadOther |
                                                            QFile::WriteOther | QFile::ExeOther));
        QVERIFY(!m_scanner->plug(&error));
    } else {
        QCOMPARE(ftrsim_set_param(FTR_PARAM_CB_FRAME_SOURCE, FSD_UNDEFINED), FTRAPI_RESULT(FTR_RETCODE_OK));
    }
    // The queued placement must survive the refused call, as the final queued check confirms.
    place(1, 4); // a finger waiting changes nothing
    Recorder recorder;
    Template bytes;
    FTRAPI_RESULT code = FTR_RETCODE_OK;
    if (operation == "sample") {
        code = takeSample(&recorder, &bytes);
    } else if (operation == "enroll") {
        code = enroll(&recorder, &bytes);
    } else if (operation == "verify") {
        Template stored = m_enrolled.at(1);
        // Verify gets a copy of finger 1's template, so the shared one in m_enrolled is never
        // handed to the library.
        FTR_DATA data{std::uint32_t(stored.size()), stored.data()};
        std::int32_t matched = -1;
        code = ftrsim_verify(&recorder, &data, &matched, nullptr);
    } else {
        std::vector<std::uint8_t> frame(FTRSIM_FRAME_WIDTH * FTRSIM_FRAME_HEIGHT);
        code = ftrsim_capture_frame(&recorder, frame.data());
    }
    QCOMPARE(code, result);
    // Every fault is detected before the library makes any callback.
    QVERIFY(recorder.events.empty());
    QCOMPARE(m_scanner->queued(), std::size_t(1));
}

void TestFtrsim::unpluggedWhileWaiting()
{
    Recorder recorder;
    // Unplugs on every callback and never cancels, so the call can only end because the library
    // itself notices the device is gone.
    recorder.cancelWhen = [this](const Event&) {
        std::string error;
        m_scanner->unplug(&error); // pulled out while the first empty frame is shown
        return false;
    };
    Template sample;
    const FTRAPI_RESULT code = takeSample(&recorder, &sample);
    QCOMPARE(code, FTRAPI_RESULT(FTR_RETCODE_DEVICE_NOT_CONNECTED));
    // At least one empty frame was shown before the unplug was noticed.
    QVERIFY(recorder.waitingFrames() > 0);
}

void TestFtrsim::secondOperationMeanwhileIsRefused()
{
    Recorder recorder;
    std::atomic<bool> waiting{false};
    // The first callback shows that the worker's sample is underway and waiting for a finger.
    recorder.cancelWhen = [&waiting](const Event&) {
        waiting = true;
        return false;
    };
    FTRAPI_RESULT first = FTR_RETCODE_OK;
    // Captures by reference; first is read only after join, which makes the write visible.
    std::thread operation([&] {
        Template sample;
        first = takeSample(&recorder, &sample);
    });
    // Polls until the worker's operation is inside the library, so the two calls below meet a busy
    // library.
    while (!waiting) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Recorder other;
    Template bytes;
    // A second operation from another thread is expected to be refused at once, without any
    // callback on other.
    const FTRAPI_RESULT second = enroll(&other, &bytes);
    const Template& stored = m_enrolled.at(1);
    const FTR_DATA storedData{std::uint32_t(stored.size()), const_cast<std::uint8_t*>(stored.data())};
    const FTRAPI_RESULT base = ftrsim_set_base_template(&storedData);
    // Ends the worker's sample through its next callback; without this the join below would wait
    // forever, since no finger is placed.
    recorder.cancelFlag = true;
    operation.join();
    QCOMPARE(second, FTRAPI_RESULT(FTR_RETCODE_ALREADY_IN_USE));
    QCOMPARE(base, FTRAPI_RESULT(FTR_RETCODE_ALREADY_IN_USE));
    QCOMPARE(first, FTRAPI_RESULT(FTR_RETCODE_CANCELED_BY_USER));
    QVERIFY(other.events.empty());
    // Free again afterwards.
    QCOMPARE(ftrsim_set_base_template(&storedData), FTRAPI_RESULT(FTR_RETCODE_OK));
}

void TestFtrsim::enrollmentJudgesTheSamples_data()
{
    QTest::addColumn<QList<std::uint32_t>>("fingers");
    QTest::addColumn<QList<std::uint32_t>>("impressions");
    QTest::addColumn<bool>("realistic");
    QTest::addColumn<std::uint32_t>("result");
    // Three different fingers, one sample each, cannot form one enrollment.
    QTest::newRow("three fingers") << QList<std::uint32_t>{1, 2, 3} << QList<std::uint32_t>{1, 1, 1} << false
                                   << std::uint32_t(FTR_RETCODE_INCONSISTENT_SAMPLING);
    // The sample of another finger is asked again, and the placement taken again replaces it.
    QTest::newRow("another finger among them, taken again")
        << QList<std::uint32_t>{1, 2, 1, 1} << QList<std::uint32_t>{1, 1, 2, 3} << false
        << std::uint32_t(FTR_RETCODE_OK);
    // Finger 2 keeps reappearing: a retaken sample of 1/3 is replaced by finger 2 again, and
    // enrollment gives up as inconsistent.
    QTest::newRow("another finger among them whenever taken again")
        << QList<std::uint32_t>{1, 2, 1, 2, 3} << QList<std::uint32_t>{1, 1, 2, 2, 1} << false
        << std::uint32_t(FTR_RETCODE_INCONSISTENT_SAMPLING);
    // Stretched skin, wet and dry patches, creases; the last placement lifts a side off the sensor
    // (though not so far that it could not be enrolled, as impression 4 is).
    QTest::newRow("one finger, distorted and partly lifted")
        << QList<std::uint32_t>{3, 3, 3} << QList<std::uint32_t>{1, 2, 8} << true
        << std::uint32_t(FTR_RETCODE_OK);
    // Fingers 5, 6 and 7 with realistic contact check that distortion does not make different
    // fingers pass as one.
    QTest::newRow("three fingers, distorted")
        << QList<std::uint32_t>{5, 6, 7} << QList<std::uint32_t>{1, 1, 1} << true
        << std::uint32_t(FTR_RETCODE_INCONSISTENT_SAMPLING);
}

void TestFtrsim::enrollmentJudgesTheSamples()
{
    QFETCH(QList<std::uint32_t>, fingers);
    QFETCH(QList<std::uint32_t>, impressions);
    QFETCH(bool, realistic);
    QFETCH(std::uint32_t, result);
    for (qsizetype i = 0; i < fingers.size(); ++i) {
        // Placements are queued in row order, finger and impression taken pairwise from the two
        // lists.
        place(fingers[i], impressions[i],
              realistic ? SyntheticFinger::Contact::Realistic : SyntheticFinger::Contact::Steady);
    }
    Recorder recorder;
    Template enrolled;
    QCOMPARE(enroll(&recorder, &enrolled), FTRAPI_RESULT(result));
    QCOMPARE(enrolled.empty(), result != FTR_RETCODE_OK);
    QCOMPARE(m_scanner->queued(), std::size_t(0)); // every sample was taken before judging
}

QList<std::uint32_t> TestFtrsim::matchingFingers(const Template& probe)
{
    // Copies the templates so data can point into buffers this function owns.
    std::vector<Template> stored;
    std::vector<FTR_DATA> data;
    std::vector<FTR_DATA_KEY> keys;
    for (const auto& [number, bytes] : m_enrolled) {
        stored.push_back(bytes);
    }
    // data is complete before any key takes an element's address, and stored is complete before
    // data takes its buffers' pointers, so no pointer is taken into a vector that is still
    // growing.
    data.reserve(stored.size());
    for (Template& bytes : stored) {
        data.push_back({std::uint32_t(bytes.size()), bytes.data()});
    }
    for (const auto& [number, bytes] : m_enrolled) {
        // Both loops walk m_enrolled in the same key order, so key i holds finger i's number in
        // its first byte and points at data[i].
        keys.push_back({{std::uint8_t(number)}, &data[keys.size()]});
    }
    const FTR_IDENTIFY_ARRAY candidates{std::uint32_t(keys.size()), keys.data()};
    const FTR_DATA probeData{std::uint32_t(probe.size()), const_cast<std::uint8_t*>(probe.data())};
    // One record per candidate, so every candidate could be reported as a match.
    std::vector<FTR_MATCHED_RECORD> records(keys.size(), FTR_MATCHED_RECORD{{}, 0});
    FTR_MATCHED_ARRAY matched{std::uint32_t(records.size()), records.data()};
    std::uint32_t count = 0;
    QList<std::uint32_t> fingers;
    if (ftrsim_set_base_template(&probeData) != FTR_RETCODE_OK ||
        ftrsim_identify(&candidates, &count, &matched) != FTR_RETCODE_OK) {
        qWarning("the probe could not be compared");
        // 0 is never an enrolled finger number, so a failed comparison fails both the own-finger
        // check and the other-finger check.
        return {0};
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        fingers << records[i].KeyValue[0];
        // Each reported match must attain at least the 207 set in init; anything lower counts as a
        // failure of the comparison.
        if (records[i].FarAttained < 207) {
            qWarning("a match at 207 reports attaining only %u", records[i].FarAttained);
            return {0};
        }
    }
    return fingers;
}

void TestFtrsim::impressionsMatchTheirOwnFinger()
{
    for (const auto& [number, probes] : m_probes) {
        for (std::size_t i = 0; i < probes.size(); ++i) {
            // Every probe of finger 1 to 4 must be among its matches; with six probes each that
            // makes 24 identifications.
            QVERIFY2(matchingFingers(probes[i]).contains(number),
                     qPrintable(QStringLiteral("finger %1, probe %2").arg(number).arg(i)));
        }
    }
}

void TestFtrsim::noImpressionMatchesAnotherFinger()
{
    for (const auto& [number, probes] : m_probes) {
        for (std::size_t i = 0; i < probes.size(); ++i) {
            QList<std::uint32_t> others = matchingFingers(probes[i]);
            // With the probe's own finger removed, any number left, including the 0 of a failed
            // comparison, is reported.
            others.removeAll(number);
            QVERIFY2(others.isEmpty(), qPrintable(QStringLiteral("finger %1, probe %2 matches finger %3")
                                                      .arg(number)
                                                      .arg(i)
                                                      .arg(others.value(0))));
        }
    }
}

void TestFtrsim::verifyTakesAFingerAgainstOneTemplate()
{
    // The loop places the genuine finger 3 first, then finger 1 as an impostor, both against
    // finger 3's template.
    Template stored = m_enrolled.at(3);
    const FTR_DATA data{std::uint32_t(stored.size()), stored.data()};
    for (std::uint32_t f : {3u, 1u}) {
        place(f, 6);
        Recorder recorder;
        std::int32_t matched = -1;
        std::uint32_t attained = 0;
        QCOMPARE(ftrsim_verify(&recorder, &data, &matched, &attained), FTRAPI_RESULT(FTR_RETCODE_OK));
        // matched is 1 for the genuine finger and 0 for the impostor, and the attained value
        // crosses 207 only for the genuine one.
        QCOMPARE(matched, f == 3 ? 1 : 0);
        QCOMPARE(attained >= 207, f == 3);
        QCOMPARE(recorder.protocol(), QStringLiteral("touch 1/1,frame,take-off 1/1"));
    }
}

void TestFtrsim::malformedTemplatesAreRefused()
{
    Template good = m_enrolled.at(1);
    // One byte short of the good template.
    Template cut(good.begin(), good.end() - 1);
    Template scribbled = good;
    // Flips every bit of the first byte, leaving the length unchanged.
    scribbled[0] ^= 0xFF;
    for (Template* bad : {&cut, &scribbled}) {
        const FTR_DATA badData{std::uint32_t(bad->size()), bad->data()};
        QCOMPARE(ftrsim_set_base_template(&badData), FTRAPI_RESULT(FTR_RETCODE_INVALID_ARG));
        FTR_DATA goodData{std::uint32_t(good.size()), good.data()};
        QCOMPARE(ftrsim_set_base_template(&goodData), FTRAPI_RESULT(FTR_RETCODE_OK));
        FTR_DATA_KEY keys[2] = {{{}, &goodData}, {{}, const_cast<FTR_DATA*>(&badData)}};
        const FTR_IDENTIFY_ARRAY candidates{2, keys};
        std::uint32_t count = 77;
        // One bad candidate fails the whole identification, and count must be left as it was: the
        // 77 shows it was not written.
        QCOMPARE(ftrsim_identify(&candidates, &count, nullptr), FTRAPI_RESULT(FTR_RETCODE_INVALID_ARG));
        QCOMPARE(count, 77u);
        std::int32_t matched = 0;
        // A null callback context is given with no finger placed, so the template must be refused
        // before any capture starts.
        QCOMPARE(ftrsim_verify(nullptr, &badData, &matched, nullptr), FTRAPI_RESULT(FTR_RETCODE_INVALID_ARG));
    }
    // A key with no data pointer is refused too.
    FTR_DATA_KEY noData[1] = {{{}, nullptr}};
    const FTR_IDENTIFY_ARRAY empty{1, noData};
    std::uint32_t count = 0;
    QCOMPARE(ftrsim_identify(&empty, &count, nullptr), FTRAPI_RESULT(FTR_RETCODE_INVALID_ARG));

    // A buffer too small for the sample.
    place(1, 4);
    // Eight bytes cannot hold a sample, so take_sample refuses the buffer.
    std::uint8_t tiny[8];
    FTR_DATA small{sizeof tiny, tiny};
    Recorder recorder;
    QCOMPARE(ftrsim_take_sample(&recorder, FTR_PURPOSE_IDENTIFY, &small),
             FTRAPI_RESULT(FTR_RETCODE_INVALID_ARG));
    Buffer buffer;
    // take_sample accepts only the identify purpose and refuses enrollment with its own code.
    QCOMPARE(ftrsim_take_sample(&recorder, FTR_PURPOSE_ENROLL, &buffer.data),
             FTRAPI_RESULT(FTR_RETCODE_INVALID_PURPOSE));
}

// The quality rides in the type byte; a template written before qualities were kept has none there
// and must read as of full quality, not as doubtful.
void TestFtrsim::templatesKeepEachMinutiasQuality()
{
    using engine::FingerTemplate;
    using engine::Minutia;
    // Eight qualities spread across the range, so that their round trip checks both ends and the
    // middle.
    const float qualities[] = {0.1f, 0.25f, 0.5f, 0.75f, 1.0f, 0.4f, 0.9f, 0.6f};
    std::vector<Minutia> sample;
    for (std::size_t i = 0; i < std::size(qualities); ++i) {
        Minutia m;
        // Positions 20 pixels apart along x, in three rows 13 pixels apart. Types alternate,
        // starting with Ending at index 0.
        m.x = 40.0f + 20.0f * float(i);
        m.y = 100.0f + 13.0f * float(i % 3);
        m.angle = 0.7f * float(i);
        m.type = i % 2 ? Minutia::Bifurcation : Minutia::Ending;
        m.quality = qualities[i];
        sample.push_back(m);
    }
    Template bytes = FingerTemplate::toBytes({sample});
    FingerTemplate read;
    QVERIFY(FingerTemplate::fromBytes(bytes.data(), bytes.size(), &read));
    const std::vector<Minutia>& kept = read.samples().at(0).minutiae;
    QCOMPARE(kept.size(), sample.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        QCOMPARE(kept[i].type, sample[i].type);
        // The quality that comes back may differ from the one written by up to 1/63.
        QVERIFY2(std::fabs(kept[i].quality - sample[i].quality) <= 1.0f / 63,
                 qPrintable(QStringLiteral("minutia %1: %2").arg(i).arg(kept[i].quality)));
    }

    // Byte 5 of each minutia is its type byte. Worked example: minutia i's type byte is at 6 + i
    // times minutiaBytes + 5, so for i = 0 it is byte 11.
    constexpr std::size_t firstMinutia = 6, minutiaBytes = 6 + 3 * engine::MinutiaeMatcher::neighbourCount;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        // Keeps only the low two bits of the type byte and clears every bit above them.
        bytes[firstMinutia + i * minutiaBytes + 5] &= 0x03;
    }
    QVERIFY(FingerTemplate::fromBytes(bytes.data(), bytes.size(), &read));
    for (const Minutia& m : read.samples().at(0).minutiae) {
        QCOMPARE(m.quality, 1.0f);
    }
    // The type survives the cleared bits: minutia 1 was written as a bifurcation.
    QCOMPARE(read.samples().at(0).minutiae[1].type, Minutia::Bifurcation);
}

void TestFtrsim::captureShowsTheSensorWithoutTakingTheFinger()
{
    std::vector<std::uint8_t> frame(FTRSIM_FRAME_WIDTH * FTRSIM_FRAME_HEIGHT, 0);
    // A null context with an empty sensor still returns a frame, all 255.
    QCOMPARE(ftrsim_capture_frame(nullptr, frame.data()), FTRAPI_RESULT(FTR_RETCODE_OK));
    QVERIFY(std::all_of(frame.begin(), frame.end(), [](std::uint8_t b) { return b == 255; }));

    place(2, 1);
    QCOMPARE(ftrsim_capture_frame(nullptr, frame.data()), FTRAPI_RESULT(FTR_RETCODE_OK));
    QVERIFY(frame == finger(2).impression(1).pixels);
    // The capture copies what is on the sensor without consuming the placement.
    QCOMPARE(m_scanner->queued(), std::size_t(1));
}

void TestFtrsim::toolFeedsTheLibrary()
{
    const QString tool = QStringLiteral(FTRSIM_TOOL);
    // Returns the tool's exit code, or -1 when it crashed or did not finish within 60 seconds.
    const auto run = [&tool](const QStringList& args) {
        QProcess process;
        process.start(tool, args);
        process.waitForFinished(60000);
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    };
    QTemporaryDir images;
    const QString folder = images.filePath(QStringLiteral("f5"));
    // Unplugged first, so the placements below are queued while the library cannot reach the
    // device.
    QCOMPARE(run({"unplug"}), 0);
    // Generates impressions 1 to 4 of finger 5 into the folder, named f5-1.pgm to f5-4.pgm as used
    // below.
    QCOMPARE(run({"generate", "5", "1-4", folder}), 0);
    QCOMPARE(run({"generate", "6", "1", images.filePath("other.pgm")}), 0);
    const QString tpl = images.filePath(QStringLiteral("f5.tpl"));
    QCOMPARE(run({"enroll", tpl, folder + "/f5-1.pgm", folder + "/f5-2.pgm", folder + "/f5-3.pgm"}), 0);
    // Enrolling finger 5 with finger 6 fails with exit code 1 and leaves no template file behind.
    QCOMPARE(
        run({"enroll", images.filePath("mixed.tpl"), folder + "/f5-1.pgm", images.filePath("other.pgm")}), 1);
    QVERIFY(!QFile::exists(images.filePath("mixed.tpl")));
    // The usage errors (an unreadable range and an unknown command) exit with 2; the missing file
    // above exits with 1.
    QCOMPARE(run({"generate", "5", "x", folder}), 2);
    QCOMPARE(run({"frobnicate"}), 2);
    QCOMPARE(run({"place", images.filePath("missing.pgm")}), 1);

    QCOMPARE(run({"place", folder + "/f5-4.pgm"}), 0);
    // The fake mark attaches to the next placement, other.pgm, not to f5-4.pgm already queued.
    QCOMPARE(run({"fake"}), 0);
    QCOMPARE(run({"place", images.filePath("other.pgm")}), 0);
    Recorder recorder;
    Template sample;
    QCOMPARE(takeSample(&recorder, &sample), FTRAPI_RESULT(FTR_RETCODE_DEVICE_NOT_CONNECTED));
    QCOMPARE(run({"plug"}), 0);
    // With the device plugged again, the sample takes f5-4.pgm, the first placement in the queue.
    QCOMPARE(takeSample(&recorder, &sample), FTRAPI_RESULT(FTR_RETCODE_OK));

    QFile file(tpl);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray stored = file.readAll();
    FTR_DATA storedData{std::uint32_t(stored.size()), stored.data()};
    FTR_DATA_KEY key{{}, &storedData};
    const FTR_IDENTIFY_ARRAY candidates{1, &key};
    const FTR_DATA sampleData{std::uint32_t(sample.size()), sample.data()};
    QCOMPARE(ftrsim_set_base_template(&sampleData), FTRAPI_RESULT(FTR_RETCODE_OK));
    std::uint32_t count = 0;
    // The only candidate is the template the tool wrote from impressions 1 to 3, and it matches
    // impression 4 of the same finger.
    QCOMPARE(ftrsim_identify(&candidates, &count, nullptr), FTRAPI_RESULT(FTR_RETCODE_OK));
    QCOMPARE(count, 1u);

    recorder.events.clear();
    recorder.cancelWhen = [](const Event& e) { return isSignal(e, FTR_SIGNAL_FAKE_SOURCE); };
    // The next sample takes other.pgm, the placement marked fake, and cancelling at the fake
    // signal makes it fail.
    QCOMPARE(takeSample(&recorder, &sample), FTRAPI_RESULT(FTR_RETCODE_FAKE_SOURCE));
}

void TestFtrsim::comparisonIgnoresWhereTheSetLies_data()
{
    QTest::addColumn<float>("shiftX");
    QTest::addColumn<float>("shiftY");
    QTest::newRow("in place") << 0.0f << 0.0f;
    // The shifts push coordinates negative or well past the 320-pixel width, across both edges of
    // any index over the frame.
    QTest::newRow("partly left of the frame") << -150.0f << 0.0f;
    QTest::newRow("partly above the frame") << 0.0f << -250.0f;
    QTest::newRow("far right of the frame") << 700.0f << 40.0f;
}

// Moved by whole pixels the set keeps every distance and angle, so it must score exactly as it does
// in place, whichever side is indexed: nothing may be lost left of the first column or past the last.
void TestFtrsim::comparisonIgnoresWhereTheSetLies()
{
    QFETCH(float, shiftX);
    QFETCH(float, shiftY);
    using engine::MinutiaeMatcher;
    std::vector<engine::Minutia> found = engine::MinutiaeExtractor::extract(SyntheticFinger(5).impression(1));
    QVERIFY(found.size() > 20);
    std::vector<engine::Minutia> moved;
    for (engine::Minutia& m : found) {
        // Coordinates are rounded first, so adding the whole-number shifts is exact in float and
        // every distance stays identical.
        m.x = std::round(m.x);
        m.y = std::round(m.y);
        moved.push_back(m);
        moved.back().x += shiftX;
        moved.back().y += shiftY;
    }
    const MinutiaeMatcher::Prepared original = MinutiaeMatcher::prepare(found);
    const MinutiaeMatcher::Prepared laid = MinutiaeMatcher::prepare(moved);
    MinutiaeMatcher::Prepared indexed = original, laidIndexed = laid;
    MinutiaeMatcher::index(indexed);
    MinutiaeMatcher::index(laidIndexed);
    // The unshifted set scored against itself gives the reference score every shifted comparison
    // must equal exactly.
    const int inPlace = MinutiaeMatcher::score(indexed, original);
    QVERIFY(inPlace >= 900);
    QCOMPARE(MinutiaeMatcher::score(indexed, laid), inPlace);
    QCOMPARE(MinutiaeMatcher::score(laidIndexed, original), inPlace);
    // Neither side indexed: this covers the path that builds no index.
    QCOMPARE(MinutiaeMatcher::score(laid, original), inPlace);
}

// An ending that the other print shows as a bifurcation still pairs (skin pressed harder joins
// ridges), but counts for less than one that keeps its type.
void TestFtrsim::unlikeTypesPairForLess()
{
    using engine::Minutia;
    using engine::MinutiaeMatcher;
    const std::vector<Minutia> found = engine::MinutiaeExtractor::extract(SyntheticFinger(5).impression(1));
    QVERIFY(found.size() > 20);
    std::vector<Minutia> swapped = found;
    for (Minutia& m : swapped) {
        // Swaps every type, so no pair keeps its type.
        m.type = m.type == Minutia::Ending ? Minutia::Bifurcation : Minutia::Ending;
    }
    const MinutiaeMatcher::Prepared original = MinutiaeMatcher::prepare(found);
    const int inPlace = pairingScore(original, original);
    const int unlike = pairingScore(original, MinutiaeMatcher::prepare(swapped));
    // Worked example: with inPlace at 1000, unlike must be below 666 and above 250 (integer
    // division), so mismatched types lower the score without removing it.
    QVERIFY2(unlike < inPlace * 2 / 3, qPrintable(QStringLiteral("%1 against %2").arg(unlike).arg(inPlace)));
    QVERIFY2(unlike > inPlace / 4, qPrintable(QStringLiteral("%1 against %2").arg(unlike).arg(inPlace)));
}

// Skin pressed sideways stretches one part of the print and not the other: beyond the middle, the
// minutiae lie farther and farther off where one turn and shift would put them. They must still pair
// with their partners, nearly all of them, as closely as where the skin did not stretch.
void TestFtrsim::unevenStretchStillPairs()
{
    using engine::Minutia;
    using engine::MinutiaeMatcher;
    const std::vector<Minutia> found = engine::MinutiaeExtractor::extract(SyntheticFinger(5).impression(1));
    QVERIFY(found.size() > 20);
    float middle = 0;
    for (const Minutia& m : found) {
        // The mean y of all minutiae, accumulated in shares of 1/size so the sum needs no final
        // division.
        middle += m.y / float(found.size());
    }
    std::vector<Minutia> stretched = found;
    for (Minutia& m : stretched) {
        // Only minutiae below the mean move. Worked example: one 100 pixels below moves 15 pixels
        // right, while those above stay put.
        m.x += 0.15f * std::max(0.0f, m.y - middle);
    }
    const MinutiaeMatcher::Prepared original = MinutiaeMatcher::prepare(found);
    const int inPlace = pairingScore(original, original);
    const int bent = pairingScore(original, MinutiaeMatcher::prepare(stretched));
    // The stretched set must keep more than five sixths of the self-score.
    QVERIFY2(bent > inPlace * 5 / 6, qPrintable(QStringLiteral("%1 against %2").arg(bent).arg(inPlace)));
}

// A finger's own impressions are aligned through many of their most alike root pairs at once; two
// fingers alike by chance through few. The score follows: the same pairs count for less when no
// other root agrees.
void TestFtrsim::chanceAlignmentsAgreeWithFewRoots()
{
    using engine::MinutiaeMatcher;
    // Extracts, prepares and indexes one impression of one finger.
    const auto prepared = [](std::uint32_t number, std::uint32_t impression) {
        MinutiaeMatcher::Prepared set = MinutiaeMatcher::prepare(
            engine::MinutiaeExtractor::extract(finger(number).impression(impression)));
        MinutiaeMatcher::index(set);
        return set;
    };
    int own = 0, chance = 0;
    for (std::uint32_t number = 1; number <= 6; ++number) {
        const MinutiaeMatcher::Prepared first = prepared(number, 1);
        const MinutiaeMatcher::Alignment genuine = MinutiaeMatcher::align(first, prepared(number, 2));
        // number % 6 + 1 pairs each finger with the next, and finger 6 with finger 1, so every
        // impostor is a different finger.
        const MinutiaeMatcher::Alignment impostor =
            MinutiaeMatcher::align(first, prepared(number % 6 + 1, 2));
        own += genuine.agreeingRoots;
        chance += impostor.agreeingRoots;
    }
    // Summed over six fingers, genuine alignments must agree through more than three times as many
    // roots as impostor ones.
    QVERIFY2(own > 3 * chance, qPrintable(QStringLiteral("%1 against %2").arg(own).arg(chance)));

    const MinutiaeMatcher::Prepared first = prepared(1, 1), second = prepared(1, 2);
    MinutiaeMatcher::Alignment alignment = MinutiaeMatcher::align(first, second);
    const int agreed = MinutiaeMatcher::score(first, second, alignment);
    // The same alignment with its agreement forced down to one root must score less than five
    // sixths of the original.
    alignment.agreeingRoots = 1;
    const int alone = MinutiaeMatcher::score(first, second, alignment);
    QVERIFY2(alone < agreed * 5 / 6, qPrintable(QStringLiteral("%1 against %2").arg(alone).arg(agreed)));
}

// Two fingers alike by chance pair in a small part of the prints. The same print squeezed into a
// small part of the frame pairs as completely with itself, but for less.
void TestFtrsim::crowdedPairsCountForLess()
{
    using engine::Minutia;
    using engine::MinutiaeMatcher;
    const std::vector<Minutia> found = engine::MinutiaeExtractor::extract(SyntheticFinger(5).impression(1));
    QVERIFY(found.size() > 20);
    float middleX = 0, middleY = 0;
    for (const Minutia& m : found) {
        middleX += m.x / float(found.size());
        middleY += m.y / float(found.size());
    }
    std::vector<Minutia> squeezed = found;
    for (Minutia& m : squeezed) {
        // Pulls each minutia to 0.4 of its distance from the centroid. Worked example: one 100
        // pixels right of the centroid ends 40 pixels right of it.
        m.x = middleX + 0.4f * (m.x - middleX);
        m.y = middleY + 0.4f * (m.y - middleY);
    }
    const MinutiaeMatcher::Prepared spread = MinutiaeMatcher::prepare(found);
    const MinutiaeMatcher::Prepared crowded = MinutiaeMatcher::prepare(squeezed);
    // Every squeezed minutia still pairs with itself, so the lower score below comes from
    // crowding, not lost pairs.
    QCOMPARE(MinutiaeMatcher::align(crowded, crowded).paired, int(found.size()));
    const int whole = pairingScore(spread, spread);
    const int small = pairingScore(crowded, crowded);
    QVERIFY2(small < whole * 5 / 6, qPrintable(QStringLiteral("%1 against %2").arg(small).arg(whole)));
}

// Pores, creases and scars leave clusters of false minutiae; a finger's own lie farther apart. With
// ridges 10 pixels apart, a minutia with three others within 27.5 pixels is doubtful, one with two is
// not, and doubt never takes a quality to nothing.
void TestFtrsim::crowdedMinutiaeAreDoubtful()
{
    using engine::Minutia;
    const auto at = [](float x, float y, float quality) {
        Minutia m;
        m.x = x;
        m.y = y;
        m.quality = quality;
        return m;
    };
    std::vector<Minutia> minutiae = {
        at(100, 100, 1.0f), at(115, 100, 1.0f), at(100, 115, 1.0f), at(115, 115, 0.2f), // a cluster
        at(200, 200, 1.0f), at(220, 200, 1.0f), at(210, 215, 1.0f),                     // three apart
        at(300, 100, 0.8f)};
    // 10 is the ridge spacing that the 27.5-pixel radius in the comment above is stated for.
    engine::MinutiaeExtractor::doubtCrowded(minutiae, 10);
    QCOMPARE(minutiae[0].quality, 0.3f);
    QCOMPARE(minutiae[1].quality, 0.3f);
    QCOMPARE(minutiae[2].quality, 0.3f);
    // The minutia that started at 0.2 drops to 0.1, not to zero.
    QCOMPARE(minutiae[3].quality, 0.1f);
    for (std::size_t i = 4; i < 7; ++i) {
        QCOMPARE(minutiae[i].quality, 1.0f);
    }
    QCOMPARE(minutiae[7].quality, 0.8f);
}

// False minutiae crowd where the skin is creased or wet, and the extractor marks them doubtful. The
// same false minutiae, unpaired, must cost a comparison less when doubtful than when clear.
void TestFtrsim::doubtfulMinutiaeWeighLess()
{
    using engine::Minutia;
    using engine::MinutiaeMatcher;
    std::vector<Minutia> found = engine::MinutiaeExtractor::extract(SyntheticFinger(5).impression(1));
    QVERIFY(found.size() > 20);
    for (Minutia& m : found) {
        // All real minutiae are set to full quality, so the two prints compared below differ only
        // in the false ones' quality.
        m.quality = 1;
    }
    std::vector<Minutia> falseOnes;
    for (std::size_t i = 0; i < found.size(); i += 2) {
        Minutia m = found[i];
        // Each false minutia sits halfway toward the next real one, plus 3 pixels on each axis.
        // The last even index wraps to minutia 0 when there is no next one.
        m.x += 0.5f * (found[i + 1 < found.size() ? i + 1 : 0].x - m.x) + 3;
        m.y += 0.5f * (found[i + 1 < found.size() ? i + 1 : 0].y - m.y) + 3;
        // Turned by 2 radians and wrapped into one full turn, so the false minutiae do not share
        // their sources' direction.
        m.angle = std::fmod(m.angle + 2.0f, 6.2831853f);
        falseOnes.push_back(m);
    }
    const auto withFalseOnes = [&](float quality) {
        std::vector<Minutia> print = found;
        for (Minutia m : falseOnes) {
            m.quality = quality;
            print.push_back(m);
        }
        return MinutiaeMatcher::prepare(print);
    };
    const MinutiaeMatcher::Prepared original = MinutiaeMatcher::prepare(found);
    const int clear = pairingScore(original, withFalseOnes(1.0f));
    const int doubtful = pairingScore(original, withFalseOnes(0.1f));
    // With the false minutiae doubtful, the score must exceed five fourths of the score with them
    // clear.
    QVERIFY2(doubtful > clear * 5 / 4, qPrintable(QStringLiteral("%1 against %2").arg(doubtful).arg(clear)));
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestFtrsim)
#include "tst_ftrsim.moc"
