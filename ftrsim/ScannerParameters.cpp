/*
 * Validates and stores the library's settings by FTR_PARAM_* code. set checks each writable value
 * against its allowed range before storing it. get returns both those stored values and fixed
 * facts of the simulated device, such as the frame and template sizes. A rejected set leaves the
 * previous value in place.
 */
#include "ScannerParameters.h"

namespace ftrsim {

namespace {

// Refuses any value above 1 and leaves the flag as it was.
FTRAPI_RESULT setFlag(FTR_PARAM_VALUE* flag, FTR_PARAM_VALUE value)
{
    if (value > 1) {
        return FTR_RETCODE_INVALID_ARG;
    }
    *flag = value;
    return FTR_RETCODE_OK;
}

// Both bounds are inclusive: with low 1 and high 1000, 1000 is stored and 1001 is refused.
FTRAPI_RESULT setInRange(FTR_PARAM_VALUE* setting, FTR_PARAM_VALUE value, FTR_PARAM_VALUE low,
                         FTR_PARAM_VALUE high)
{
    if (value < low || value > high) {
        return FTR_RETCODE_INVALID_ARG;
    }
    *setting = value;
    return FTR_RETCODE_OK;
}

} // namespace

FTRAPI_RESULT ScannerParameters::set(std::uint32_t param, FTR_PARAM_VALUE value)
{
    switch (param) {
    case FTR_PARAM_CB_FRAME_SOURCE:
        return setInRange(&m_frameSource, value, FSD_UNDEFINED, FSD_FUTRONIC_USB);
    case FTR_PARAM_CB_CONTROL:
        // Stored as a raw value without any check; ScannerParameters::callback turns it back into
        // a function pointer.
        m_callback = value;
        return FTR_RETCODE_OK;
    case FTR_PARAM_MAX_FARN_REQUESTED:
        return setInRange(&m_measure, value, 1, maxMeasure);
    case FTR_PARAM_MAX_FAR_REQUESTED:
        // Stored only so that get can return it; nothing in this class reads it otherwise.
        m_farRequested = value;
        return FTR_RETCODE_OK;
    case FTR_PARAM_FAKE_DETECT:
        return setFlag(&m_fakeDetect, value);
    case FTR_PARAM_FFD_CONTROL:
        return setFlag(&m_ffdControl, value);
    case FTR_PARAM_MIOT_CONTROL:
        return setFlag(&m_miotControl, value);
    case FTR_PARAM_MAX_MODELS:
        return setInRange(&m_models, value, 1, maxModels);
    default: // unknown, or read-only
        return FTR_RETCODE_INVALID_ARG;
    }
}

FTRAPI_RESULT ScannerParameters::get(std::uint32_t param, FTR_PARAM_VALUE* value) const
{
    // A null out-pointer is refused before the code is looked at.
    if (!value) {
        return FTR_RETCODE_INVALID_ARG;
    }
    switch (param) {
    case FTR_PARAM_IMAGE_WIDTH:
        *value = FTRSIM_FRAME_WIDTH;
        return FTR_RETCODE_OK;
    case FTR_PARAM_IMAGE_HEIGHT:
        *value = FTRSIM_FRAME_HEIGHT;
        return FTR_RETCODE_OK;
    case FTR_PARAM_IMAGE_SIZE:
        *value = FTR_PARAM_VALUE(FTRSIM_FRAME_WIDTH) * FTRSIM_FRAME_HEIGHT;
        return FTR_RETCODE_OK;
    case FTR_PARAM_MAX_TEMPLATE_SIZE:
        *value = FTRSIM_MAX_TEMPLATE_SIZE;
        return FTR_RETCODE_OK;
    case FTR_PARAM_CB_FRAME_SOURCE:
        *value = m_frameSource;
        return FTR_RETCODE_OK;
    case FTR_PARAM_CB_CONTROL:
        *value = m_callback;
        return FTR_RETCODE_OK;
    case FTR_PARAM_MAX_FARN_REQUESTED:
        *value = m_measure;
        return FTR_RETCODE_OK;
    case FTR_PARAM_MAX_FAR_REQUESTED:
        *value = m_farRequested;
        return FTR_RETCODE_OK;
    case FTR_PARAM_FAKE_DETECT:
        *value = m_fakeDetect;
        return FTR_RETCODE_OK;
    case FTR_PARAM_FFD_CONTROL:
        *value = m_ffdControl;
        return FTR_RETCODE_OK;
    case FTR_PARAM_MIOT_CONTROL:
        *value = m_miotControl;
        return FTR_RETCODE_OK;
    case FTR_PARAM_MAX_MODELS:
        *value = m_models;
        return FTR_RETCODE_OK;
    case FTR_PARAM_SYS_ERROR_CODE: // the simulated device meets no system errors
        *value = 0;
        return FTR_RETCODE_OK;
    default:
        return FTR_RETCODE_INVALID_ARG;
    }
}

} // namespace ftrsim
