#pragma once

#include "FrameSource.h"
#include "GreyImage.h"
#include "Minutia.h"
#include "ftrsim.h"

#include <chrono>
#include <vector>

namespace ftrsim {

// Takes one sample from the frame source through the control-callback protocol: empty frames
// while waiting, then touch, the finger's frame and take-off; a frame too poor to use asks for the
// same sample again. Enrollment asks more: a sample too poor to build a template from is asked again
// too, while identification takes whatever it can compare.
class FingerSampler
{
public:
    enum class Purpose
    {
        Identification,
        Enrollment
    };

    static constexpr int maxPoorPlacements = 3;
    static constexpr std::chrono::milliseconds pollInterval{50};

    struct Sample
    {
        FTRAPI_RESULT result = FTR_RETCODE_OK;
        std::vector<engine::Minutia> minutiae;
    };

    FingerSampler(FrameSource& source, FTR_CB_CONTROL callback, void* context, Purpose purpose);

    // Sample `number` (from 1) of `total`; `again` when it replaces one taken before.
    Sample take(std::uint32_t number, std::uint32_t total, bool again = false);

private:
    struct Progress
    {
        std::uint32_t number;
        bool again;
        std::uint32_t total;
    };

    FTRAPI_RESULT waitForPlacement(const Progress& progress, FrameSource::Placement* placement);
    // The callback's answer, FTR_CONTINUE unless it asked to cancel.
    std::uint32_t call(std::uint32_t stateMask, std::uint32_t signal, const Progress& progress,
                       const engine::GreyImage& frame);
    bool signalCancelled(std::uint32_t signal, const Progress& progress, const engine::GreyImage& frame);
    bool usable(const std::vector<engine::Minutia>& minutiae) const;

    FrameSource& m_source;
    FTR_CB_CONTROL m_callback;
    void* m_context;
    Purpose m_purpose;
    const engine::GreyImage m_empty;
    std::vector<std::uint8_t> m_frameBytes; // the callback's copy, so it cannot spoil ours
};

} // namespace ftrsim
