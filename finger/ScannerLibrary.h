#pragma once

#include "ftrsim/ftrsim.h"

#include <QString>

// The scanner library, loaded at run time so that a library for a real reader can take the place
// of the simulated one: $TAVRIN_SCANNER_LIBRARY, else libftrsim.so beside the program (or in
// ../lib/tavrin, where the package installs it), else the system's search path. Without a library every
// operation answers "Device not connected".
class ScannerLibrary
{
public:
    static ScannerLibrary& instance();

    bool isLoaded() const { return m_loaded; }
    QString errorText() const { return m_errorText; }
    // The version of the loaded library file, e.g. "0.1" for libftrsim.so.0.1; "unknown version"
    // when none is loaded or its file name carries none.
    QString versionText() const;
    // The loaded library's file; empty when none is loaded.
    QString filePath() const { return m_filePath; }
    // What the library says of its device (which reader, its driver, whether it delivers
    // frames); empty when the library does not say.
    QString deviceDescription() const;
    // The version numbers at the end of a shared library's real file name (links followed).
    static QString fileVersion(const QString& path);

    FTRAPI_RESULT setParam(std::uint32_t param, FTR_PARAM_VALUE value) const;
    FTRAPI_RESULT getParam(std::uint32_t param, FTR_PARAM_VALUE* value) const;
    FTRAPI_RESULT captureFrame(void* context, void* frameBuffer) const;
    FTRAPI_RESULT takeSample(void* context, std::uint32_t purpose, FTR_DATA* sample) const;
    FTRAPI_RESULT setBaseTemplate(const FTR_DATA* sample) const;
    FTRAPI_RESULT enroll(void* context, std::uint32_t purpose, FTR_DATA* enrolled,
                         FTR_ENROLL_DATA* data) const;
    FTRAPI_RESULT identify(const FTR_IDENTIFY_ARRAY* candidates, std::uint32_t* matchCount,
                           FTR_MATCHED_ARRAY* matched) const;

private:
    ScannerLibrary();

    bool m_loaded = false;
    QString m_errorText;
    QString m_filePath;
    decltype(&ftrsim_set_param) m_setParam = nullptr;
    decltype(&ftrsim_get_param) m_getParam = nullptr;
    decltype(&ftrsim_capture_frame) m_captureFrame = nullptr;
    decltype(&ftrsim_take_sample) m_takeSample = nullptr;
    decltype(&ftrsim_set_base_template) m_setBaseTemplate = nullptr;
    decltype(&ftrsim_enroll) m_enroll = nullptr;
    decltype(&ftrsim_identify) m_identify = nullptr;
    decltype(&ftrsim_describe_device) m_describeDevice = nullptr; // optional
};
