/*
 * Opens a scanner library on its own handle and looks up each ftrsim_ operation in that handle, so
 * two libraries exporting the same names can be used in one process. configure sets the frame
 * source, the callback, the measure and the sample count, and must succeed before enrollOne or
 * sampleOne. Both run one operation into a fixed-size Buffer and hand back only the bytes the call
 * reports. matches makes the sample the base template and identifies it against a single-record
 * array.
 */
#include "LoadedScanner.h"

#include <dlfcn.h>

namespace {

// A name the library lacks leaves the pointer null, since dlsym returns null for it.
template <typename Function> void resolve(void* handle, const char* name, Function* function)
{
    *function = reinterpret_cast<Function>(dlsym(handle, name));
}

// bytes is declared before data, so it is built first; data's initializer reads its size and
// address.
struct Buffer
{
    LoadedScanner::Template bytes = LoadedScanner::Template(FTRSIM_MAX_TEMPLATE_SIZE);
    FTR_DATA data{std::uint32_t(bytes.size()), bytes.data()};

    // On success the template holds the first dwSize bytes after the call, for example 812 bytes
    // if dwSize reads 812; any other code gives an empty template.
    LoadedScanner::Template result(FTRAPI_RESULT code) const
    {
        return code == FTR_RETCODE_OK ? LoadedScanner::Template(bytes.begin(), bytes.begin() + data.dwSize)
                                      : LoadedScanner::Template();
    }
};

} // namespace

LoadedScanner::LoadedScanner(const QString& path)
    : m_handle(dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL))
{
    // On failure every operation pointer stays null and isLoaded reports false.
    if (!m_handle) {
        return;
    }
    resolve(m_handle, "ftrsim_set_param", &setParam);
    resolve(m_handle, "ftrsim_take_sample", &takeSample);
    resolve(m_handle, "ftrsim_set_base_template", &setBaseTemplate);
    resolve(m_handle, "ftrsim_enroll", &enroll);
    resolve(m_handle, "ftrsim_identify", &identify);
    resolve(m_handle, "ftrsim_describe_device", &m_describe);
}

LoadedScanner::~LoadedScanner()
{
    // Left loaded: the reader's thread lives until the process ends.
}

QString LoadedScanner::describe() const
{
    // The zeroed 256-byte buffer is read as UTF-8 only after an OK result; a library without the
    // describe function, or a failed call, gives an empty string.
    char text[256] = {};
    return m_describe && m_describe(text, sizeof text) == FTR_RETCODE_OK ? QString::fromUtf8(text)
                                                                         : QString();
}

FTRAPI_RESULT LoadedScanner::configure(FTR_CB_CONTROL callback)
{
    // Set in order: frame source first, then the callback, a measure of 207 (the default measure's
    // value in the scanner tests) and three models; the first failing code is returned and later
    // parameters stay unset.
    for (const auto& [param, value] :
         {std::pair<std::uint32_t, FTR_PARAM_VALUE>{FTR_PARAM_CB_FRAME_SOURCE, FSD_FUTRONIC_USB},
          {FTR_PARAM_CB_CONTROL, reinterpret_cast<FTR_PARAM_VALUE>(callback)},
          {FTR_PARAM_MAX_FARN_REQUESTED, 207},
          {FTR_PARAM_MAX_MODELS, 3}}) {
        if (const FTRAPI_RESULT result = setParam(param, value); result != FTR_RETCODE_OK) {
            return result;
        }
    }
    return FTR_RETCODE_OK;
}

FTRAPI_RESULT LoadedScanner::enrollOne(void* context, Template* enrolled)
{
    Buffer buffer;
    // The first field carries the structure's own size; the second starts at zero.
    FTR_ENROLL_DATA enrollData{sizeof(FTR_ENROLL_DATA), 0};
    const FTRAPI_RESULT result = enroll(context, FTR_PURPOSE_ENROLL, &buffer.data, &enrollData);
    *enrolled = buffer.result(result);
    return result;
}

FTRAPI_RESULT LoadedScanner::sampleOne(void* context, Template* sample)
{
    Buffer buffer;
    const FTRAPI_RESULT result = takeSample(context, FTR_PURPOSE_IDENTIFY, &buffer.data);
    *sample = buffer.result(result);
    return result;
}

bool LoadedScanner::matches(const Template& sample, const Template& enrolled)
{
    // Both inputs are copied so each FTR_DATA can point at writable bytes without touching the
    // caller's const templates.
    Template base = sample;
    FTR_DATA baseData{std::uint32_t(base.size()), base.data()};
    if (setBaseTemplate(&baseData) != FTR_RETCODE_OK) {
        return false;
    }
    Template stored = enrolled;
    FTR_DATA storedData{std::uint32_t(stored.size()), stored.data()};
    FTR_DATA_KEY record{};
    record.pData = &storedData;
    FTR_IDENTIFY_ARRAY candidates{1, &record};
    std::uint32_t count = 0;
    // A match needs the identify call to succeed and to report exactly one hit among the one
    // candidate; a failed base template is simply no match.
    return identify(&candidates, &count, nullptr) == FTR_RETCODE_OK && count == 1;
}
