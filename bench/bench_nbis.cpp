// NBIS beside our matching, on the same frames. libfprint runs NBIS for image readers (mindtct
// finds the minutiae, bozorth3 compares them at libfprint's own threshold), so every frame goes
// through libfprint's virtual image reader, as a USB reader's would.
//
// FVC protocol: each impression is enrolled (the reader asks for five placements, and each gets
// the same frame) and verified against every later impression of its finger; the first
// impressions of every two fingers are the impostor pairs. Our own comparison of the same pairs
// at measure 207 is printed beside it.
//
//   bench_nbis [--set NAME]... [--synthetic FINGERS]
#include "BenchFrames.h"
#include "MatchThreshold.h"
#include "MinutiaeExtractor.h"
#include "MinutiaeMatcher.h"
#include "VirtualReaderClient.h"

#include <QTemporaryDir>

#include <fprint.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// GLib's type macros are C casts.
#pragma GCC diagnostic ignored "-Wold-style-cast"

using namespace engine;

namespace {

// Placements beyond those an enrollment asks for, for frames whose minutiae libfprint rejects.
constexpr int enrollRetries = 3;
constexpr long measure = 207;

// libfprint's virtual image reader, given the frame each time it waits for a finger.
class NbisReader
{
public:
    NbisReader() = default;
    NbisReader(const NbisReader&) = delete;
    NbisReader& operator=(const NbisReader&) = delete;
    ~NbisReader() { close(); }

    bool open(const QString& socket, std::string* error);
    // A print enrolled from the frame; null when libfprint cannot enroll it.
    FpPrint* enroll(const GreyImage& frame);
    // Whether the frame matches the print; a frame libfprint cannot read does not.
    bool verify(FpPrint* print, const GreyImage& frame);
    double verifySeconds() const { return m_verifySeconds; }

private:
    static void stateChanged(GObject* device, GParamSpec* spec, gpointer reader);
    void close();
    void start(const GreyImage& frame, int placements);
    // libfprint models a reader's heat from how long it has been busy, and refuses work for minutes
    // once the model runs hot; a virtual reader has nothing to protect, so a fresh one takes over.
    bool replacedWhenHot(GError* error);

    QString m_socket;
    FpContext* m_context = nullptr;
    FpDevice* m_device = nullptr;
    GCancellable* m_cancellable = nullptr;
    std::unique_ptr<VirtualReaderClient> m_client;
    int m_awaitingFinger = -1;
    const GreyImage* m_frame = nullptr;
    int m_placementsLeft = 0;
    double m_verifySeconds = 0;
};

// libfprint warns on every frame in which NBIS finds no minutiae; the tally counts them instead.
void quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

bool NbisReader::open(const QString& socket, std::string* error)
{
    close();
    m_socket = socket;
    g_setenv("FP_VIRTUAL_IMAGE", socket.toLocal8Bit().constData(), TRUE);
    m_context = fp_context_new();
    GPtrArray* devices = fp_context_get_devices(m_context);
    for (guint i = 0; devices && i < devices->len && !m_device; ++i) {
        auto* device = static_cast<FpDevice*>(g_ptr_array_index(devices, i));
        if (std::strcmp(fp_device_get_driver(device), "virtual_image") == 0) {
            m_device = device;
        }
    }
    GError* failure = nullptr;
    if (!m_device || !fp_device_open_sync(m_device, nullptr, &failure)) {
        *error = failure ? failure->message : "libfprint has no virtual image reader";
        g_clear_error(&failure);
        m_device = nullptr;
        return false;
    }
    // The reader says through its internal state when it waits for a finger.
    GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(m_device), "fpi-image-device-state");
    GEnumValue* awaiting = spec && G_IS_PARAM_SPEC_ENUM(spec)
                               ? g_enum_get_value_by_name(G_PARAM_SPEC_ENUM(spec)->enum_class,
                                                          "FPI_IMAGE_DEVICE_STATE_AWAIT_FINGER_ON")
                               : nullptr;
    if (!awaiting) {
        *error = "this libfprint does not say when its image reader waits for a finger";
        return false;
    }
    m_awaitingFinger = awaiting->value;
    g_signal_connect(m_device, "notify::fpi-image-device-state", G_CALLBACK(&NbisReader::stateChanged), this);
    m_cancellable = g_cancellable_new();
    m_client = std::make_unique<VirtualReaderClient>();
    if (!m_client->connect(socket)) {
        *error = "cannot connect to the virtual image reader";
        return false;
    }
    return true;
}

void NbisReader::close()
{
    if (m_device) {
        fp_device_close_sync(m_device, nullptr, nullptr);
        m_device = nullptr;
    }
    m_client.reset();
    g_clear_object(&m_cancellable);
    g_clear_object(&m_context);
}

void NbisReader::stateChanged(GObject* device, GParamSpec*, gpointer reader)
{
    auto* self = static_cast<NbisReader*>(reader);
    int state = 0;
    g_object_get(device, "fpi-image-device-state", &state, nullptr);
    if (state != self->m_awaitingFinger || !self->m_frame) {
        return;
    }
    if (self->m_placementsLeft-- > 0) {
        self->m_client->send(*self->m_frame);
    } else {
        g_cancellable_cancel(self->m_cancellable);
    }
}

void NbisReader::start(const GreyImage& frame, int placements)
{
    g_cancellable_reset(m_cancellable);
    m_frame = &frame;
    m_placementsLeft = placements;
}

bool NbisReader::replacedWhenHot(GError* error)
{
    std::string failure;
    return g_error_matches(error, FP_DEVICE_ERROR, FP_DEVICE_ERROR_TOO_HOT) && open(m_socket, &failure);
}

FpPrint* NbisReader::enroll(const GreyImage& frame)
{
    FpPrint* print = nullptr;
    bool again = true;
    while (again && m_device) {
        start(frame, fp_device_get_nr_enroll_stages(m_device) + enrollRetries);
        GError* error = nullptr;
        print =
            fp_device_enroll_sync(m_device, fp_print_new(m_device), m_cancellable, nullptr, nullptr, &error);
        again = replacedWhenHot(error);
        g_clear_error(&error);
    }
    m_frame = nullptr;
    return print;
}

bool NbisReader::verify(FpPrint* print, const GreyImage& frame)
{
    gboolean match = FALSE;
    bool again = print != nullptr;
    while (again && m_device) {
        start(frame, 1);
        const auto begin = std::chrono::steady_clock::now();
        GError* error = nullptr;
        match = FALSE;
        fp_device_verify_sync(m_device, print, m_cancellable, nullptr, nullptr, &match, nullptr, &error);
        m_verifySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        again = replacedWhenHot(error);
        g_clear_error(&error);
    }
    m_frame = nullptr;
    return match;
}

struct Tally
{
    int enrolled = 0, enrollments = 0;
    int genuine = 0, nbisRefused = 0, oursRefused = 0;
    int impostors = 0, nbisMatched = 0, oursMatched = 0;
    int verifications = 0;
};

MinutiaeMatcher::Prepared prepared(const GreyImage& frame)
{
    MinutiaeMatcher::Prepared result = MinutiaeMatcher::prepare(MinutiaeExtractor::extract(frame));
    MinutiaeMatcher::index(result);
    return result;
}

double percent(int part, int whole)
{
    return whole > 0 ? 100.0 * part / whole : 0.0;
}

void measureSet(NbisReader& reader, const std::string& name, int fingers,
                const std::function<std::vector<GreyImage>(int)>& framesOf)
{
    const int threshold = MatchThreshold::forMeasure(measure, 1);
    const double verifiedBefore = reader.verifySeconds();
    Tally tally;
    std::vector<FpPrint*> firstPrints;
    std::vector<GreyImage> firstFrames;
    std::vector<MinutiaeMatcher::Prepared> firstPrepared;
    for (int f = 0; f < fingers; ++f) {
        const std::vector<GreyImage> frames = framesOf(f);
        std::vector<MinutiaeMatcher::Prepared> ours;
        std::vector<FpPrint*> prints;
        for (const GreyImage& frame : frames) {
            ours.push_back(prepared(frame));
        }
        // The last impression is only ever verified.
        for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
            prints.push_back(reader.enroll(frames[i]));
            tally.enrolled += prints.back() ? 1 : 0;
        }
        tally.enrollments += int(prints.size());
        for (std::size_t i = 0; i < prints.size(); ++i) {
            for (std::size_t j = i + 1; j < frames.size(); ++j) {
                ++tally.genuine;
                ++tally.verifications;
                tally.nbisRefused += reader.verify(prints[i], frames[j]) ? 0 : 1;
                tally.oursRefused += MinutiaeMatcher::score(ours[i], ours[j]) >= threshold ? 0 : 1;
            }
        }
        firstPrints.push_back(prints.front());
        prints.front() = nullptr;
        for (FpPrint* print : prints) {
            g_clear_object(&print);
        }
        firstFrames.push_back(frames.front());
        firstPrepared.push_back(std::move(ours.front()));
    }
    for (std::size_t f = 0; f < firstPrints.size(); ++f) {
        for (std::size_t g = f + 1; g < firstPrints.size(); ++g) {
            ++tally.impostors;
            ++tally.verifications;
            tally.nbisMatched += reader.verify(firstPrints[f], firstFrames[g]) ? 1 : 0;
            tally.oursMatched +=
                MinutiaeMatcher::score(firstPrepared[f], firstPrepared[g]) >= threshold ? 1 : 0;
        }
    }
    for (FpPrint*& print : firstPrints) {
        g_clear_object(&print);
    }
    std::printf("%s:\n", name.c_str());
    std::printf(
        "  NBIS (libfprint %s, bozorth3 at libfprint's threshold): %d of %d impressions not enrolled; "
        "%d of %d genuine pairs refused (%.2f%%), %d of %d impostor pairs matched; %.0f ms a verification\n",
        FPRINT_VERSION, tally.enrollments - tally.enrolled, tally.enrollments, tally.nbisRefused,
        tally.genuine, percent(tally.nbisRefused, tally.genuine), tally.nbisMatched, tally.impostors,
        1000 * (reader.verifySeconds() - verifiedBefore) / std::max(1, tally.verifications));
    std::printf(
        "  ours at measure %ld (score %d): %d of %d genuine pairs refused (%.2f%%), %d of %d impostor "
        "pairs matched\n",
        measure, threshold, tally.oursRefused, tally.genuine, percent(tally.oursRefused, tally.genuine),
        tally.oursMatched, tally.impostors);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    std::vector<std::string> names;
    int syntheticFingers = 100;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--set") == 0 && i + 1 < argc) {
            names.emplace_back(argv[++i]);
        } else if (std::strcmp(argv[i], "--synthetic") == 0 && i + 1 < argc) {
            syntheticFingers = std::atoi(argv[++i]);
        } else {
            std::fputs("usage: bench_nbis [--set NAME]... [--synthetic FINGERS]\n", stderr);
            return 2;
        }
    }
    g_log_set_handler("libfprint-image_device", G_LOG_LEVEL_WARNING, &quiet, nullptr);
    const QTemporaryDir folder;
    NbisReader reader;
    std::string error;
    if (!folder.isValid() || !reader.open(folder.filePath(QStringLiteral("reader.socket")), &error)) {
        std::fprintf(stderr, "cannot open libfprint's virtual image reader: %s\n", error.c_str());
        return 1;
    }
    const std::filesystem::path sets = BenchFrames::fingerprintFolder();
    if (names.empty()) {
        names = BenchFrames::fvcSets(sets);
    }
    for (const std::string& name : names) {
        std::vector<std::vector<GreyImage>> frames(BenchFrames::fvcFingers,
                                                   std::vector<GreyImage>(BenchFrames::impressions));
        for (int f = 0; f < BenchFrames::fvcFingers; ++f) {
            for (int i = 0; i < BenchFrames::impressions; ++i) {
                if (!BenchFrames::loadFvcFrame(sets / name, f, i + 1, &frames[std::size_t(f)][std::size_t(i)],
                                               &error)) {
                    std::fprintf(stderr, "%s\n", error.c_str());
                    return 1;
                }
            }
        }
        measureSet(reader, name, BenchFrames::fvcFingers,
                   [&frames](int finger) { return frames[std::size_t(finger)]; });
    }
    if (syntheticFingers > 1) {
        measureSet(reader, BenchFrames::syntheticName(syntheticFingers), syntheticFingers,
                   &BenchFrames::syntheticImpressions);
    }
    return 0;
}
