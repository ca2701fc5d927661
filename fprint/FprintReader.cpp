/*
 * Drives a libfprint reader as the frame source and confines every libfprint call to one worker
 * thread that owns GLib's default main context. Other threads hand that thread jobs through a
 * queue guarded by a mutex; run waits for its job to finish, while post and waitForFinger do not.
 * waitForFinger queues a capture job once, moves it from None to Running, and collects the result
 * on the call that finds it Done. stopWaiting cancels a running capture through a source on that
 * context and waits until it is Done. The destructor cancels any capture, drains the queue and
 * joins the thread.
 */
#include "FprintReader.h"

#include "ScannerFrame.h"
#include "ftrsim.h"

#include <fprint.h>

#include <cmath>
#include <cstring>

namespace ftrsim {

FrameSource& frameSource()
{
    // The reader and its thread are created on the first call.
    static FprintReader reader;
    return reader;
}

namespace {

std::string nameOf(FpDevice* device)
{
    return std::string(fp_device_get_name(device)) + " (driver " + fp_device_get_driver(device) + ")";
}

bool isGone(const GError* error)
{
    // Only these three errors mean the reader is gone; any other failure, a cancellation included,
    // leads to another try.
    return g_error_matches(error, FP_DEVICE_ERROR, FP_DEVICE_ERROR_REMOVED) ||
           g_error_matches(error, FP_DEVICE_ERROR, FP_DEVICE_ERROR_NOT_OPEN) ||
           g_error_matches(error, FP_DEVICE_ERROR, FP_DEVICE_ERROR_PROTO);
}

// Cancelling runs libfprint's cancel handlers, which touch the device's state and sources: only
// the thread that runs GLib's default main context, the reader's, may do that. Its capture waits
// in that context, so the cancel is handed over as a source there; one queued before the capture
// begins cancels it at its first turn.
void cancelOnReaderThread(GCancellable* cancellable)
{
    GSource* source = g_idle_source_new();
    // High priority lets the cancel run ahead of other sources pending in that context.
    g_source_set_priority(source, G_PRIORITY_HIGH);
    g_source_set_callback(
        source,
        [](gpointer data) {
            g_cancellable_cancel(static_cast<GCancellable*>(data));
            return gboolean(G_SOURCE_REMOVE);
        },
        g_object_ref(cancellable), g_object_unref);
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
}

} // namespace

FprintReader::FprintReader() : m_thread([this] { loop(); }) {}

FprintReader::~FprintReader()
{
    // Cancels any running capture first; otherwise the thread would stay inside the capture and
    // the join would not return.
    stopWaiting();
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void FprintReader::post(std::function<void()> job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_changed.notify_all();
}

void FprintReader::run(std::function<void()> job)
{
    bool done = false;
    // job and done live on the caller's stack, which outlasts the job because the caller waits
    // below. The caller must not be the reader's thread, whose loop would be blocked by its own
    // wait.
    post([this, &job, &done] {
        job();
        const std::lock_guard lock(m_mutex);
        // done is set under the mutex, so the caller's wait cannot miss the notification.
        done = true;
        m_changed.notify_all();
    });
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&done] { return done; });
}

void FprintReader::loop()
{
    // libfprint runs on GLib's default main context: this thread owns it for good, or, when the
    // program runs it elsewhere, leaves libfprint alone rather than wait for it forever.
    GMainContext* context = g_main_context_default();
    if (g_main_context_acquire(context)) {
        m_fprint = fp_context_new();
    } else {
        const std::lock_guard lock(m_mutex);
        // m_fprint stays null, so openFirstReader returns at once and connected always answers
        // false.
        m_description = "no reader: GLib's default main context is run by another thread of this "
                        "program (Qt programs: set QT_NO_GLIB=1)";
    }
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
            // Quitting waits for the queue to drain: the loop breaks only when quit is set and no
            // job is left.
            if (m_jobs.empty()) {
                break;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
    // The device is closed on this thread before the context goes; the release happens only when
    // the acquire succeeded, which is when m_fprint was set.
    forgetReader();
    if (m_fprint) {
        g_object_unref(m_fprint);
        g_main_context_release(context);
    }
}

bool FprintReader::connected()
{
    {
        const std::lock_guard lock(m_mutex);
        // Once a reader is open, no call goes to the thread; while none is open, each call tries
        // again, so a reader plugged in later is found.
        if (m_open) {
            return true;
        }
    }
    run([this] { openFirstReader(); });
    const std::lock_guard lock(m_mutex);
    return m_open;
}

void FprintReader::openFirstReader()
{
    if (!m_fprint) {
        return;
    }
    // Lets hot-plug events that came meanwhile reach the device list.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    GPtrArray* devices = fp_context_get_devices(m_fprint);
    std::string unusable;
    for (guint i = 0; devices && i < devices->len; ++i) {
        auto* device = static_cast<FpDevice*>(g_ptr_array_index(devices, i));
        // A reader that cannot capture is skipped, and its reason is kept for the description.
        if (!fp_device_has_feature(device, FP_DEVICE_FEATURE_CAPTURE)) {
            unusable += "; " + nameOf(device) + " matches on the chip and gives no image";
            continue;
        }
        GError* error = nullptr;
        // A device that is already open is used as it is.
        if (!fp_device_is_open(device) && !fp_device_open_sync(device, nullptr, &error)) {
            unusable += "; " + nameOf(device) + " cannot be opened: " + error->message;
            g_clear_error(&error);
            continue;
        }
        // m_device is set outside the lock because only this thread touches it.
        m_device = device;
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_description = "reader " + nameOf(device) + ", captures images";
        return;
    }
    const std::lock_guard lock(m_mutex);
    // For example: "no usable reader; X (driver y) matches on the chip and gives no image", since
    // each reason starts with "; ".
    m_description = unusable.empty() ? "no fingerprint reader found" : "no usable reader" + unusable;
}

void FprintReader::forgetReader()
{
    if (m_device) {
        // Close errors are ignored; the reader is forgotten either way.
        fp_device_close_sync(m_device, nullptr, nullptr);
        m_device = nullptr;
    }
    const std::lock_guard lock(m_mutex);
    m_open = false;
}

void FprintReader::capture()
{
    GCancellable* cancellable = nullptr;
    {
        const std::lock_guard lock(m_mutex);
        // waitForFinger creates the cancellable before queuing this job and clears it only after
        // Done, so it stays valid for the whole capture.
        cancellable = m_cancellable;
    }
    Captured result;
    GError* error = nullptr;
    // TRUE makes libfprint wait for a finger before it captures.
    if (FpImage* image = m_device ? fp_device_capture_sync(m_device, TRUE, cancellable, &error) : nullptr) {
        gsize length = 0;
        const guchar* data = fp_image_get_data(image, &length);
        result.image = engine::GreyImage(int(fp_image_get_width(image)), int(fp_image_get_height(image)));
        // An image whose data length disagrees with its size is dropped, which waitForFinger turns
        // into another try.
        if (length == result.image.pixels.size()) {
            std::memcpy(result.image.pixels.data(), data, length);
        } else {
            result.image = {};
        }
        result.pixelsPerMillimetre = fp_image_get_ppmm(image);
        g_object_unref(image);
    } else {
        // A cancelled capture is not counted as removed and leaves an empty image, which
        // stopWaiting then discards.
        result.removed = m_device == nullptr || isGone(error);
        g_clear_error(&error);
        if (result.removed) {
            forgetReader();
        }
    }
    const std::lock_guard lock(m_mutex);
    if (result.pixelsPerMillimetre > 0) {
        m_lastResolution = result.pixelsPerMillimetre;
    }
    m_captured = std::move(result);
    // Done wakes both waitForFinger and stopWaiting.
    m_capture = Capture::Done;
    m_changed.notify_all();
}

FrameSource::Wait FprintReader::waitForFinger(std::chrono::milliseconds timeout, Placement* placement)
{
    std::unique_lock lock(m_mutex);
    // Nothing is opened here, so connected must have found a reader first.
    if (!m_open) {
        return Wait::Disconnected;
    }
    // Only the first call starts a capture; later calls that got NotYet wait for the same one.
    if (m_capture == Capture::None) {
        m_capture = Capture::Running;
        m_cancellable = g_cancellable_new();
        m_jobs.push_back([this] { capture(); });
        m_changed.notify_all();
    }
    // This waits at most `timeout`; a capture still running after that stays queued for the next
    // call.
    m_changed.wait_for(lock, timeout, [this] { return m_capture == Capture::Done; });
    if (m_capture != Capture::Done) {
        return Wait::NotYet;
    }
    const Captured captured = std::move(*m_captured);
    m_captured.reset();
    m_capture = Capture::None;
    g_clear_object(&m_cancellable);
    lock.unlock();
    if (captured.removed) {
        return Wait::Disconnected;
    }
    if (captured.image.pixels.empty()) {
        return Wait::NotYet; // the reader asked for another try
    }
    // The result goes into `placement`, which must therefore be non-null.
    placement->frame = engine::ScannerFrame::fromImage(captured.image, captured.pixelsPerMillimetre);
    // libfprint reports no fake detection here, so every image counts as a real finger.
    placement->fake = false;
    return Wait::Placed;
}

void FprintReader::stopWaiting()
{
    std::unique_lock lock(m_mutex);
    // A capture that is already Done needs no cancel; its result is simply discarded below.
    if (m_capture == Capture::Running) {
        cancelOnReaderThread(m_cancellable);
        m_changed.wait(lock, [this] { return m_capture == Capture::Done; });
    }
    m_captured.reset();
    m_capture = Capture::None;
    g_clear_object(&m_cancellable);
}

engine::GreyImage FprintReader::currentFrame()
{
    // A reader shows nothing between captures.
    return engine::GreyImage(FTRSIM_FRAME_WIDTH, FTRSIM_FRAME_HEIGHT);
}

std::string FprintReader::describe()
{
    // Tries to open a reader first, so the description reflects the present state.
    connected();
    const std::lock_guard lock(m_mutex);
    std::string text = m_description;
    if (m_open && m_lastResolution > 0) {
        // Pixels per millimetre times 25.4 gives dots per inch: 19.7 gives 500 dpi.
        text += ", " + std::to_string(std::lround(m_lastResolution * 25.4)) + " dpi";
    }
    return text;
}

} // namespace ftrsim
