#pragma once

#include "FrameSource.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

typedef struct _FpContext FpContext;
typedef struct _FpDevice FpDevice;
typedef struct _GCancellable GCancellable;

namespace ftrsim {

// A USB reader driven by libfprint. Every libfprint call runs on the reader's own thread, so
// callers never have to run a GLib loop. libfprint works on GLib's global default main context,
// which that thread runs: a host must not run it elsewhere while it waits in a scanner operation
// (Qt programs set QT_NO_GLIB). The first connected reader that delivers images is used.
class FprintReader : public FrameSource
{
public:
    FprintReader();
    ~FprintReader() override;
    FprintReader(const FprintReader&) = delete;
    FprintReader& operator=(const FprintReader&) = delete;

    bool connected() override;
    Wait waitForFinger(std::chrono::milliseconds timeout, Placement* placement) override;
    void stopWaiting() override;
    engine::GreyImage currentFrame() override;
    std::string describe() override;

private:
    enum class Capture
    {
        None,
        Running,
        Done
    };
    struct Captured
    {
        engine::GreyImage image;
        double pixelsPerMillimetre = 0;
        bool removed = false; // the reader went away
    };

    // Runs `job` on the reader's thread and waits for it.
    void run(std::function<void()> job);
    void post(std::function<void()> job);
    void loop();
    // On the reader's thread.
    void openFirstReader();
    void capture();
    void forgetReader();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_jobs;
    bool m_quit = false;

    // Owned by the reader's thread.
    FpContext* m_fprint = nullptr;
    FpDevice* m_device = nullptr;

    // Shared, under m_mutex.
    bool m_open = false;
    std::string m_description = "no fingerprint reader found";
    double m_lastResolution = 0;
    Capture m_capture = Capture::None;
    GCancellable* m_cancellable = nullptr;
    std::optional<Captured> m_captured;

    // Last: the thread starts in the constructor and uses every member above, which must be made first.
    std::thread m_thread;
};

} // namespace ftrsim
