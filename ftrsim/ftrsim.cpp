#include "ftrsim.h"

#include "ScannerSession.h"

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
