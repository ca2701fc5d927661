/*
 * Drives one capture through the control callback. take waits for a placement by polling the
 * source in pollInterval slices and showing the callback m_empty between polls. It then reports a
 * fake source, the touch, the finger's frame and the take-off, extracting minutiae between the
 * frame and the take-off. Every report goes through call, which copies the frame into m_frameBytes
 * and reads the callback's answer from the first response slot. A placement whose minutiae fail
 * usable counts as poor, and the loop asks again with the retry flag set until maxPoorPlacements
 * is reached.
 */
#include "FingerSampler.h"

#include "MinutiaeExtractor.h"
#include "SampleQuality.h"

namespace ftrsim {

FingerSampler::FingerSampler(FrameSource& source, FTR_CB_CONTROL callback, void* context, Purpose purpose)
    : m_source(source), m_callback(callback), m_context(context), m_purpose(purpose),
      m_empty(FTRSIM_FRAME_WIDTH, FTRSIM_FRAME_HEIGHT)
{
}

FingerSampler::Sample FingerSampler::take(std::uint32_t number, std::uint32_t total, bool again)
{
    // again starts as the caller's flag and becomes true after the first poor placement, so every
    // later report carries it.
    Progress progress{number, again, total};
    // poor counts unusable placements; the loop has no condition and ends only through a return.
    for (int poor = 0;;) {
        FrameSource::Placement placement;
        if (const FTRAPI_RESULT waited = waitForPlacement(progress, &placement); waited != FTR_RETCODE_OK) {
            return {waited, {}};
        }
        // An unreadable placement has no pixels; m_empty stands in so the callback and the
        // extractor still get a frame of FTRSIM_FRAME_WIDTH by FTRSIM_FRAME_HEIGHT.
        const engine::GreyImage& frame = placement.frame.pixels.empty() ? m_empty : placement.frame;
        // Only a cancel stops on a fake source; a callback that continues has it treated like any
        // other placement.
        if (placement.fake &&
            call(FTR_STATE_SIGNAL_PROVIDED, FTR_SIGNAL_FAKE_SOURCE, progress, frame) == FTR_CANCEL) {
            return {FTR_RETCODE_FAKE_SOURCE, {}};
        }
        // Short-circuit order: the frame is reported only if the touch signal was not cancelled.
        if (signalCancelled(FTR_SIGNAL_TOUCH_SENSOR, progress, frame) ||
            call(FTR_STATE_FRAME_PROVIDED, FTR_SIGNAL_UNDEFINED, progress, frame) == FTR_CANCEL) {
            return {FTR_RETCODE_CANCELED_BY_USER, {}};
        }
        std::vector<engine::Minutia> minutiae = engine::MinutiaeExtractor::extract(frame);
        if (signalCancelled(FTR_SIGNAL_TAKE_OFF, progress, frame)) {
            return {FTR_RETCODE_CANCELED_BY_USER, {}};
        }
        if (usable(minutiae)) {
            return {FTR_RETCODE_OK, std::move(minutiae)};
        }
        // With maxPoorPlacements at 3, the third poor placement ends the take, so at most three
        // placements are tried.
        if (++poor >= maxPoorPlacements) {
            return {FTR_RETCODE_NO_MORE_RETRIES, {}};
        }
        progress.again = true;
    }
}

FTRAPI_RESULT FingerSampler::waitForPlacement(const Progress& progress, FrameSource::Placement* placement)
{
    for (;;) {
        switch (m_source.waitForFinger(pollInterval, placement)) {
        case FrameSource::Wait::Placed:
            return FTR_RETCODE_OK;
        case FrameSource::Wait::Disconnected:
            return FTR_RETCODE_DEVICE_NOT_CONNECTED;
        case FrameSource::Wait::NotYet:
            break;
        }
        // An empty sensor still shows frames, which gives the caller its chance to cancel.
        if (call(FTR_STATE_FRAME_PROVIDED, FTR_SIGNAL_UNDEFINED, progress, m_empty) == FTR_CANCEL) {
            // stopWaiting ends a capture in flight before the cancel is returned.
            m_source.stopWaiting();
            return FTR_RETCODE_CANCELED_BY_USER;
        }
    }
}

std::uint32_t FingerSampler::call(std::uint32_t stateMask, std::uint32_t signal, const Progress& progress,
                                  const engine::GreyImage& frame)
{
    if (!m_callback) {
        return FTR_CONTINUE;
    }
    // m_frameBytes is refilled on every call, so the pointer in the bitmap is good only until the
    // next report.
    m_frameBytes = frame.pixels;
    FTR_BITMAP bitmap{std::uint32_t(frame.width),
                      std::uint32_t(frame.height),
                      {std::uint32_t(m_frameBytes.size()), m_frameBytes.data()}};
    // Slot 0 is the answer, preset to continue; slots 1 to 3 carry the sample number, the retry
    // flag as 0 or 1, and the total.
    FTR_RESPONSE response = {FTR_CONTINUE, progress.number, progress.again ? 1u : 0u, progress.total};
    m_callback(m_context, stateMask, &response, signal, &bitmap);
    // Any answer other than FTR_CANCEL counts as continue.
    return response[0] == FTR_CANCEL ? FTR_CANCEL : FTR_CONTINUE;
}

bool FingerSampler::usable(const std::vector<engine::Minutia>& minutiae) const
{
    if (m_purpose == Purpose::Enrollment) {
        return engine::SampleQuality::enrollable(minutiae);
    }
    // Identification accepts any sample with at least one minutia; extract returns none when a
    // print is too small or has too few minutiae.
    return !minutiae.empty();
}

bool FingerSampler::signalCancelled(std::uint32_t signal, const Progress& progress,
                                    const engine::GreyImage& frame)
{
    return call(FTR_STATE_SIGNAL_PROVIDED, signal, progress, frame) == FTR_CANCEL;
}

} // namespace ftrsim
