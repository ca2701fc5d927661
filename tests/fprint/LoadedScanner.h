#pragma once

#include "ftrsim.h"

#include <QString>

#include <cstdint>
#include <vector>

// One scanner library loaded on its own: both libraries export the same names, so a test that
// uses the two resolves each one's operations from its own handle.
class LoadedScanner
{
public:
    using Template = std::vector<std::uint8_t>;

    explicit LoadedScanner(const QString& path);
    ~LoadedScanner();
    LoadedScanner(const LoadedScanner&) = delete;
    LoadedScanner& operator=(const LoadedScanner&) = delete;

    bool isLoaded() const { return m_handle != nullptr; }
    QString describe() const;

    decltype(&ftrsim_set_param) setParam = nullptr;
    decltype(&ftrsim_take_sample) takeSample = nullptr;
    decltype(&ftrsim_set_base_template) setBaseTemplate = nullptr;
    decltype(&ftrsim_enroll) enroll = nullptr;
    decltype(&ftrsim_identify) identify = nullptr;

    // The frame source, the callback and three samples an enrollment; OK or the failing code.
    FTRAPI_RESULT configure(FTR_CB_CONTROL callback);
    FTRAPI_RESULT enrollOne(void* context, Template* enrolled);
    FTRAPI_RESULT sampleOne(void* context, Template* sample);
    // Whether `sample`, as the base template, matches `enrolled` at the configured measure.
    bool matches(const Template& sample, const Template& enrolled);

private:
    void* m_handle = nullptr;
    decltype(&ftrsim_describe_device) m_describe = nullptr;
};
