#pragma once

#include "FingerSampler.h"
#include "MinutiaeMatcher.h"
#include "ScannerParameters.h"
#include "ftrsim.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace ftrsim {

// The library's one state: its settings, the base template and the operation in progress. Each
// operation reads the settings once at its start, and only one runs at a time.
class ScannerSession
{
public:
    static ScannerSession& instance();

    FTRAPI_RESULT setParam(std::uint32_t param, FTR_PARAM_VALUE value);
    FTRAPI_RESULT getParam(std::uint32_t param, FTR_PARAM_VALUE* value) const;
    FTRAPI_RESULT captureFrame(void* frameBuffer);
    FTRAPI_RESULT takeSample(void* context, std::uint32_t purpose, FTR_DATA* sample);
    FTRAPI_RESULT setBaseTemplate(const FTR_DATA* sample);
    FTRAPI_RESULT enroll(void* context, std::uint32_t purpose, FTR_DATA* enrolled,
                         FTR_ENROLL_DATA* enrollData);
    FTRAPI_RESULT verify(void* context, const FTR_DATA* enrolled, std::int32_t* matched,
                         std::uint32_t* farAttained);
    FTRAPI_RESULT identify(const FTR_IDENTIFY_ARRAY* candidates, std::uint32_t* matchCount,
                           FTR_MATCHED_ARRAY* matched);

private:
    class Busy;

    ScannerParameters parameters() const;
    // One finger from the scanner, or why none could be taken.
    FingerSampler::Sample takeOneSample(void* context) const;

    mutable std::mutex m_parametersMutex;
    ScannerParameters m_parameters;
    std::atomic<bool> m_busy{false};
    std::optional<engine::MinutiaeMatcher::Prepared> m_base; // indexed
};

} // namespace ftrsim
