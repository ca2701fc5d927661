/*
 * Exports the C entry points. Each of the eight operations forwards its arguments to
 * ScannerSession::instance(), and ftrsim_describe_device copies the frame source's description
 * into the caller's buffer.
 */
#include "ftrsim.h"

#include "FrameSource.h"
#include "ScannerSession.h"

#include <algorithm>
#include <cstring>

using ftrsim::ScannerSession;

FTRAPI_RESULT ftrsim_set_param(uint32_t param, FTR_PARAM_VALUE value)
{
    return ScannerSession::instance().setParam(param, value);
}

FTRAPI_RESULT ftrsim_get_param(uint32_t param, FTR_PARAM_VALUE* value)
{
    return ScannerSession::instance().getParam(param, value);
}

FTRAPI_RESULT ftrsim_capture_frame(void* /*context*/, void* frameBuffer)
{
    // The context is not passed on; only the buffer reaches the session.
    return ScannerSession::instance().captureFrame(frameBuffer);
}

FTRAPI_RESULT ftrsim_take_sample(void* context, uint32_t purpose, FTR_DATA* sample)
{
    return ScannerSession::instance().takeSample(context, purpose, sample);
}

FTRAPI_RESULT ftrsim_set_base_template(const FTR_DATA* sample)
{
    return ScannerSession::instance().setBaseTemplate(sample);
}

FTRAPI_RESULT ftrsim_enroll(void* context, uint32_t purpose, FTR_DATA* enrolled, FTR_ENROLL_DATA* enrollData)
{
    return ScannerSession::instance().enroll(context, purpose, enrolled, enrollData);
}

FTRAPI_RESULT ftrsim_verify(void* context, const FTR_DATA* enrolled, int32_t* matched, uint32_t* farAttained)
{
    return ScannerSession::instance().verify(context, enrolled, matched, farAttained);
}

FTRAPI_RESULT ftrsim_identify(const FTR_IDENTIFY_ARRAY* candidates, uint32_t* matchCount,
                              FTR_MATCHED_ARRAY* matched)
{
    return ScannerSession::instance().identify(candidates, matchCount, matched);
}

FTRAPI_RESULT ftrsim_describe_device(char* text, uint32_t size)
{
    // Size 0 is refused because size - 1 below would wrap around to the largest unsigned value.
    if (!text || size == 0) {
        return FTR_RETCODE_INVALID_ARG;
    }
    const std::string description = ftrsim::frameSource().describe();
    // One byte is kept for the NUL; e.g. with size 8 and a 40-character description, 7 bytes are
    // copied and text[7] becomes 0.
    const std::size_t length = std::min<std::size_t>(description.size(), size - 1);
    std::memcpy(text, description.data(), length);
    text[length] = '\0';
    return FTR_RETCODE_OK;
}
