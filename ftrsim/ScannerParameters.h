/*
 * Keeps each setting as the raw FTR_PARAM_VALUE that set validates and get returns, with defaults
 * from the member initialisers, and gives the session typed readers for them.
 */
#pragma once

#include "ftrsim.h"

#include <cstdint>

namespace ftrsim {

// The library's settings as set and read through their FTR_PARAM_* codes.
class ScannerParameters
{
public:
    static constexpr FTR_PARAM_VALUE defaultMeasure = 207;
    // Upper bound both for the measures set accepts and for the search that reports an attained
    // measure.
    static constexpr FTR_PARAM_VALUE maxMeasure = 1000;
    static constexpr FTR_PARAM_VALUE maxModels = 10;

    FTRAPI_RESULT set(std::uint32_t param, FTR_PARAM_VALUE value);
    FTRAPI_RESULT get(std::uint32_t param, FTR_PARAM_VALUE* value) const;

    // True only once the USB scanner has been chosen as the frame source.
    bool frameSourceSet() const { return m_frameSource == FSD_FUTRONIC_USB; }
    FTR_CB_CONTROL callback() const { return reinterpret_cast<FTR_CB_CONTROL>(m_callback); }
    long measure() const { return long(m_measure); }
    std::uint32_t models() const { return std::uint32_t(m_models); }

private:
    FTR_PARAM_VALUE m_frameSource = FSD_UNDEFINED;
    FTR_PARAM_VALUE m_callback = 0;
    FTR_PARAM_VALUE m_measure = defaultMeasure;
    FTR_PARAM_VALUE m_farRequested = 0;
    FTR_PARAM_VALUE m_fakeDetect = 0;
    FTR_PARAM_VALUE m_ffdControl = 1;
    FTR_PARAM_VALUE m_miotControl = 0;
    FTR_PARAM_VALUE m_models = 3;
};

} // namespace ftrsim
