/*
 * Runs the library's operations on one process-wide session. Each sampling or matching call claims
 * the Busy guard, checks its pointers, copies the settings and asks whether the device is usable.
 * It then samples through FingerSampler and scores with FingerTemplate. Templates travel as bytes
 * in FTR_DATA buffers. identify needs a base stored earlier by setBaseTemplate.
 */
#include "ScannerSession.h"

#include "Enrollment.h"
#include "FingerSampler.h"
#include "FingerTemplate.h"
#include "FrameSource.h"

#include <algorithm>
#include <cstring>

namespace ftrsim {

// Holds the session for one operation; a second caller meanwhile is refused.
class ScannerSession::Busy
{
public:
    // compare_exchange_strong changes the flag from false to true only if no one holds it, so of
    // two simultaneous callers exactly one sees held() true.
    explicit Busy(std::atomic<bool>& flag) : m_flag(flag)
    {
        bool expected = false;
        m_held = m_flag.compare_exchange_strong(expected, true);
    }
    ~Busy()
    {
        // Only the holder clears the flag; a refused caller must not release a session that
        // another operation still owns.
        if (m_held) {
            m_flag = false;
        }
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

    bool held() const { return m_held; }

private:
    std::atomic<bool>& m_flag;
    bool m_held = false;
};

namespace {

// 201 or 202 when the device cannot be used now.
FTRAPI_RESULT deviceState(const ScannerParameters& parameters)
{
    // The frame-source setting is checked before the connection, so an unset source reports
    // FRAME_SOURCE_NOT_SET even when no device is present.
    if (!parameters.frameSourceSet()) {
        return FTR_RETCODE_FRAME_SOURCE_NOT_SET;
    }
    return frameSource().connected() ? FTR_RETCODE_OK : FTR_RETCODE_DEVICE_NOT_CONNECTED;
}

bool hasBuffer(const FTR_DATA* data)
{
    return data && data->pData;
}

bool parseTemplate(const FTR_DATA* data, engine::FingerTemplate* parsed)
{
    return hasBuffer(data) && engine::FingerTemplate::fromBytes(static_cast<const std::uint8_t*>(data->pData),
                                                                data->dwSize, parsed);
}

FTRAPI_RESULT copyOut(const std::vector<std::uint8_t>& bytes, FTR_DATA* data)
{
    // On entry dwSize is the buffer's capacity, and on return it is the written length; a buffer
    // that is too small gets nothing written and keeps its dwSize.
    if (bytes.size() > data->dwSize) {
        return FTR_RETCODE_INVALID_ARG;
    }
    std::memcpy(data->pData, bytes.data(), bytes.size());
    data->dwSize = std::uint32_t(bytes.size());
    return FTR_RETCODE_OK;
}

// The strictest measure at which the template's score still matches; 0 when it matches at none.
std::uint32_t attainedMeasure(const engine::FingerTemplate& stored, int score, std::size_t listed = 1)
{
    // Binary search over 0 to maxMeasure for the largest measure whose threshold the score
    // reaches; it relies on the threshold growing with the measure.
    long low = 0, high = long(ScannerParameters::maxMeasure);
    while (low < high) {
        // Rounding the middle up keeps the loop moving. With low 0 and high 1, middle is 1.
        // Rounding down would give 0 and set low to 0 again forever.
        const long middle = (low + high + 1) / 2;
        if (stored.threshold(middle, listed) <= score) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return std::uint32_t(low);
}

} // namespace

ScannerSession& ScannerSession::instance()
{
    static ScannerSession session;
    return session;
}

ScannerParameters ScannerSession::parameters() const
{
    const std::lock_guard lock(m_parametersMutex);
    return m_parameters;
}

FTRAPI_RESULT ScannerSession::setParam(std::uint32_t param, FTR_PARAM_VALUE value)
{
    // Choosing the USB scanner as frame source needs one to be there, as with a real reader.
    if (param == FTR_PARAM_CB_FRAME_SOURCE && value == FSD_FUTRONIC_USB && !frameSource().connected()) {
        return FTR_RETCODE_DEVICE_NOT_CONNECTED;
    }
    const std::lock_guard lock(m_parametersMutex);
    return m_parameters.set(param, value);
}

FTRAPI_RESULT ScannerSession::getParam(std::uint32_t param, FTR_PARAM_VALUE* value) const
{
    const std::lock_guard lock(m_parametersMutex);
    return m_parameters.get(param, value);
}

FTRAPI_RESULT ScannerSession::captureFrame(void* frameBuffer)
{
    const Busy busy(m_busy);
    if (!busy.held()) {
        return FTR_RETCODE_ALREADY_IN_USE;
    }
    if (!frameBuffer) {
        return FTR_RETCODE_INVALID_ARG;
    }
    if (const FTRAPI_RESULT state = deviceState(parameters()); state != FTR_RETCODE_OK) {
        return state;
    }
    const engine::GreyImage frame = frameSource().currentFrame();
    // The caller's buffer must hold a whole frame, one byte for each pixel.
    std::memcpy(frameBuffer, frame.pixels.data(), frame.pixels.size());
    return FTR_RETCODE_OK;
}

FingerSampler::Sample ScannerSession::takeOneSample(void* context) const
{
    // Works on its own copy of the settings, taken under the mutex, so a setParam during sampling
    // does not affect this sample.
    const ScannerParameters settings = parameters();
    if (const FTRAPI_RESULT state = deviceState(settings); state != FTR_RETCODE_OK) {
        return {state, {}};
    }
    return FingerSampler(frameSource(), settings.callback(), context, FingerSampler::Purpose::Identification)
        .take(1, 1);
}

FTRAPI_RESULT ScannerSession::takeSample(void* context, std::uint32_t purpose, FTR_DATA* sample)
{
    const Busy busy(m_busy);
    if (!busy.held()) {
        return FTR_RETCODE_ALREADY_IN_USE;
    }
    if (!hasBuffer(sample)) {
        return FTR_RETCODE_INVALID_ARG;
    }
    if (purpose != FTR_PURPOSE_IDENTIFY) {
        return FTR_RETCODE_INVALID_PURPOSE;
    }
    const FingerSampler::Sample taken = takeOneSample(context);
    if (taken.result != FTR_RETCODE_OK) {
        return taken.result;
    }
    // The single sample is wrapped as a one-sample template before it is serialised, so
    // setBaseTemplate can parse it the same way as an enrolled template.
    return copyOut(engine::FingerTemplate::toBytes({taken.minutiae}), sample);
}

FTRAPI_RESULT ScannerSession::setBaseTemplate(const FTR_DATA* sample)
{
    const Busy busy(m_busy);
    if (!busy.held()) {
        return FTR_RETCODE_ALREADY_IN_USE;
    }
    engine::FingerTemplate parsed;
    if (!parseTemplate(sample, &parsed)) {
        return FTR_RETCODE_INVALID_ARG;
    }
    // Only the first sample of the parsed template becomes the base. It is indexed once here so
    // identify can score against it repeatedly; a failed parse keeps the previous base.
    engine::MinutiaeMatcher::Prepared base = parsed.samples().front();
    engine::MinutiaeMatcher::index(base);
    m_base = std::move(base);
    return FTR_RETCODE_OK;
}

FTRAPI_RESULT ScannerSession::enroll(void* context, std::uint32_t purpose, FTR_DATA* enrolled,
                                     FTR_ENROLL_DATA* enrollData)
{
    const Busy busy(m_busy);
    if (!busy.held()) {
        return FTR_RETCODE_ALREADY_IN_USE;
    }
    // enrollData's dwSize must equal this build's FTR_ENROLL_DATA size; this is checked before any
    // sample is taken.
    if (!hasBuffer(enrolled) || !enrollData || enrollData->dwSize != sizeof(FTR_ENROLL_DATA)) {
        return FTR_RETCODE_INVALID_ARG;
    }
    if (purpose != FTR_PURPOSE_ENROLL) {
        return FTR_RETCODE_INVALID_PURPOSE;
    }
    const ScannerParameters settings = parameters();
    if (const FTRAPI_RESULT state = deviceState(settings); state != FTR_RETCODE_OK) {
        return state;
    }
    FingerSampler sampler(frameSource(), settings.callback(), context, FingerSampler::Purpose::Enrollment);
    std::vector<std::vector<engine::Minutia>> samples;
    // Sample numbers run from 1 to models(), for example 1, 2, 3 with the default of 3; any failed
    // sample ends the enrollment with its own code.
    for (std::uint32_t number = 1; number <= settings.models(); ++number) {
        FingerSampler::Sample taken = sampler.take(number, settings.models());
        if (taken.result != FTR_RETCODE_OK) {
            return taken.result;
        }
        samples.push_back(std::move(taken.minutiae));
    }
    engine::Enrollment::Result result = engine::Enrollment::build(samples);
    // A sample that agrees with none of the others, while they agree, is taken again in its place.
    for (int again = 0; again < engine::Enrollment::maxRetakes && !result.consistent && result.retake;
         ++again) {
        // retake is a zero-based index into samples, so the sampler is given replaced + 1 to match
        // the 1-based numbering above.
        const std::size_t replaced = *result.retake;
        FingerSampler::Sample taken = sampler.take(std::uint32_t(replaced + 1), settings.models(), true);
        if (taken.result != FTR_RETCODE_OK) {
            return taken.result;
        }
        samples[replaced] = std::move(taken.minutiae);
        result = engine::Enrollment::build(samples);
    }
    // A result that is still inconsistent after the allowed retakes, or that has no single sample
    // to blame, ends as INCONSISTENT_SAMPLING with nothing written.
    if (!result.consistent) {
        return FTR_RETCODE_INCONSISTENT_SAMPLING;
    }
    if (const FTRAPI_RESULT copied = copyOut(result.bytes, enrolled); copied != FTR_RETCODE_OK) {
        return copied;
    }
    enrollData->dwQuality = result.quality;
    return FTR_RETCODE_OK;
}

FTRAPI_RESULT ScannerSession::verify(void* context, const FTR_DATA* enrolled, std::int32_t* matched,
                                     std::uint32_t* farAttained)
{
    const Busy busy(m_busy);
    if (!busy.held()) {
        return FTR_RETCODE_ALREADY_IN_USE;
    }
    engine::FingerTemplate stored;
    if (!matched || !parseTemplate(enrolled, &stored)) {
        return FTR_RETCODE_INVALID_ARG;
    }
    const FingerSampler::Sample taken = takeOneSample(context);
    if (taken.result != FTR_RETCODE_OK) {
        return taken.result;
    }
    engine::MinutiaeMatcher::Prepared probe = engine::MinutiaeMatcher::prepare(taken.minutiae);
    engine::MinutiaeMatcher::index(probe);
    // A match needs the score to reach the threshold for the current measure. attainedMeasure then
    // reports the strictest measure that the same score would still pass.
    const int score = stored.score(probe);
    *matched = score >= stored.threshold(parameters().measure()) ? 1 : 0;
    if (farAttained) {
        *farAttained = attainedMeasure(stored, score);
    }
    return FTR_RETCODE_OK;
}

FTRAPI_RESULT ScannerSession::identify(const FTR_IDENTIFY_ARRAY* candidates, std::uint32_t* matchCount,
                                       FTR_MATCHED_ARRAY* matched)
{
    const Busy busy(m_busy);
    if (!busy.held()) {
        return FTR_RETCODE_ALREADY_IN_USE;
    }
    // An empty array may carry null members; a non-empty one may not.
    if (!candidates || !matchCount || !m_base || (candidates->TotalNumber > 0 && !candidates->pMembers) ||
        (matched && matched->TotalNumber > 0 && !matched->pMembers)) {
        return FTR_RETCODE_INVALID_ARG;
    }
    // Every candidate is parsed before any matching, so one bad template fails the whole call with
    // nothing written.
    std::vector<engine::FingerTemplate> templates(candidates->TotalNumber);
    for (std::uint32_t i = 0; i < candidates->TotalNumber; ++i) {
        if (!parseTemplate(candidates->pMembers[i].pData, &templates[i])) {
            return FTR_RETCODE_INVALID_ARG;
        }
    }
    const long measure = parameters().measure();
    // A null matched array is allowed: matches are then counted but not recorded.
    const std::uint32_t capacity = matched ? matched->TotalNumber : 0;
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < candidates->TotalNumber; ++i) {
        // Each listed template is one more chance for another finger to match by chance.
        const int score = templates[i].score(*m_base);
        if (score < templates[i].threshold(measure, templates.size())) {
            continue;
        }
        // count keeps rising past capacity, so matchCount tells the caller how many records a full
        // answer needs, while only the first capacity records are filled.
        if (count < capacity) {
            FTR_MATCHED_RECORD& record = matched->pMembers[count];
            std::memcpy(record.KeyValue, candidates->pMembers[i].KeyValue, sizeof record.KeyValue);
            record.FarAttained = attainedMeasure(templates[i], score, templates.size());
        }
        ++count;
    }
    *matchCount = count;
    return FTR_RETCODE_OK;
}

} // namespace ftrsim
