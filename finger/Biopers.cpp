/*
 * Drives the scanner library for enrollment and identification through the shared context boc. Its
 * oType is set before each library call so that cbControl can tell enrolling from identifying.
 * Template buffers are malloc'd at the library's largest template size; Enroll and Identify hand
 * them to the caller on success and free them on failure. SetSDKDefaultSettings installs cbControl
 * and the other parameters. Identify or SetBaseTemplate sets the base template that IdentifyCheck
 * and IdentifyFirst compare stored templates against.
 */
#include "Biopers.h"

#include "Errors.h"
#include "ScannerDisplay.h"
#include "ScannerLibrary.h"
#include "Showimage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Setting
{
    std::uint32_t param;
    FTR_PARAM_VALUE value;
};

// Takes a buffer of the library's largest template size into `data`; the failure is reported.
FTRAPI_RESULT takeTemplateBuffer(FTR_DATA& data)
{
    FTR_PARAM_VALUE size = 0;
    FTRAPI_RESULT result = ScannerLibrary::instance().getParam(FTR_PARAM_MAX_TEMPLATE_SIZE, &size);
    data.pData = result == FTR_RETCODE_OK ? std::malloc(size) : nullptr;
    if (result == FTR_RETCODE_OK && !data.pData) {
        result = FTR_RETCODE_NO_MEMORY;
    }
    if (result != FTR_RETCODE_OK) {
        wePrintError(result, 1);
        data.dwSize = 0;
        return result;
    }
    data.dwSize = std::uint32_t(size);
    return FTR_RETCODE_OK;
}

void failWith(FTRAPI_RESULT result, FTR_DATA& data)
{
    wePrintError(result, 1);
    releaseData(data);
}

} // namespace

bool SetSDKDefaultSettings()
{
    // Applied in order. The first setting the library refuses ends the loop: later ones stay unset
    // and bCancelOperation is left as it was.
    const Setting settings[] = {
        {FTR_PARAM_CB_FRAME_SOURCE, FSD_FUTRONIC_USB},
        {FTR_PARAM_CB_CONTROL, reinterpret_cast<FTR_PARAM_VALUE>(&cbControl)},
        {FTR_PARAM_MAX_FARN_REQUESTED, FTR_PARAM_VALUE(measureValue(M2PArray[M2PDEFITEM]))},
        {FTR_PARAM_FAKE_DETECT, 0},
        {FTR_PARAM_FFD_CONTROL, 1},
        {FTR_PARAM_MIOT_CONTROL, 0},
    };
    for (const Setting& setting : settings) {
        const FTRAPI_RESULT result = ScannerLibrary::instance().setParam(setting.param, setting.value);
        if (result != FTR_RETCODE_OK) {
            wePrintError(result, 1);
            return false;
        }
    }
    bCancelOperation = false;
    return true;
}

void cbControl(void* context, std::uint32_t stateMask, FTR_RESPONSE* response, std::uint32_t signal,
               FTR_BITMAP* frame)
{
    const auto* operation = static_cast<const BioOperationContext*>(context);
    const bool enrolling = operation && operation->oType == BO_ENROLL;
    // The library reads its answer from words[0]. At touch, words[1] equal to 1 with words[2] zero
    // starts progress sized by words[3]; at take-off, words[1] of words[3] is shown.
    FTR_RESPONSE& words = *response;
    if ((stateMask & FTR_STATE_FRAME_PROVIDED) && MessageLabel && frame) {
        UpdateImage(static_cast<const std::uint8_t*>(frame->Bitmap.pData));
    }
    if (stateMask & FTR_STATE_SIGNAL_PROVIDED) {
        switch (signal) {
        case FTR_SIGNAL_TOUCH_SENSOR:
            // Only the first sample starts the progress; a sample asked again keeps it.
            if (enrolling && words[1] == 1 && words[2] == 0 && MessageLabel) {
                MessageLabel->startProgress(int(words[3]));
            }
            // Enrollment asks a sample again when the last placement was too poor to use; say so.
            PrintTextMsg(enrolling && words[2] != 0 ? QStringLiteral("指模不清楚, 請再把你手指放在指模機上")
                                                    : QStringLiteral("把你手指放在指模機上"));
            break;
        case FTR_SIGNAL_TAKE_OFF:
            if (enrolling && MessageLabel) {
                MessageLabel->showProgress(int(words[1]),
                                           QStringLiteral("%1 of %2").arg(words[1]).arg(words[3]));
            }
            PrintTextMsg(QStringLiteral("把你手指離開指模機"));
            break;
        case FTR_SIGNAL_FAKE_SOURCE:
            // Returning here keeps the cancel flag from overwriting the user's answer and skips
            // the repaint.
            words[0] = MessageLabel && MessageLabel->askFakeFinger() ? FTR_CONTINUE : FTR_CANCEL;
            return;
        case FTR_SIGNAL_UNDEFINED:
            PrintTextMsg(QStringLiteral("Baida signal value"));
            break;
        default:
            break;
        }
    }
    // Every other signal, and a call without one, answers continue unless bCancelOperation is set.
    words[0] = bCancelOperation ? FTR_CANCEL : FTR_CONTINUE;
    if (MessageLabel) {
        MessageLabel->repaintLabels();
    }
}

FTRAPI_RESULT Enroll(FTR_DATA& data)
{
    if (const FTRAPI_RESULT taken = takeTemplateBuffer(data); taken != FTR_RETCODE_OK) {
        return taken;
    }
    FTR_ENROLL_DATA enrollData{sizeof(FTR_ENROLL_DATA), 0};
    boc.oType = BO_ENROLL;
    // oType is set just before the call so the callback sees an enrollment.
    const FTRAPI_RESULT result =
        ScannerLibrary::instance().enroll(&boc, FTR_PURPOSE_ENROLL, &data, &enrollData);
    if (result != FTR_RETCODE_OK) {
        failWith(result, data);
    }
    return result;
}

FTRAPI_RESULT Identify(FTR_DATA& data)
{
    boc.oType = BO_IDENTIFY;
    if (const FTRAPI_RESULT taken = takeTemplateBuffer(data); taken != FTR_RETCODE_OK) {
        return taken;
    }
    FTRAPI_RESULT result = ScannerLibrary::instance().takeSample(&boc, FTR_PURPOSE_IDENTIFY, &data);
    if (result == FTR_RETCODE_OK) {
        // The sample becomes the base template only once it was taken. Either failure frees the
        // buffer.
        result = ScannerLibrary::instance().setBaseTemplate(&data);
    }
    if (result != FTR_RETCODE_OK) {
        failWith(result, data);
    }
    return result;
}

void IdentifyCheck(FTR_DATA& data)
{
    // One template sits at position 0, so any match marks it by zeroing its size.
    if (IdentifyFirst({data})) {
        data.dwSize = 0;
    }
}

std::optional<std::size_t> IdentifyFirst(const std::vector<FTR_DATA>& stored)
{
    boc.oType = BO_IDENTIFY;
    // Only the structures are copied, so pointers to them can go to the library without touching
    // the caller's vector. The template bytes stay where they are.
    std::vector<FTR_DATA> data = stored;
    std::vector<FTR_DATA_KEY> entries(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Each key holds the bytes of its position, read back from the matched records below.
        std::memcpy(entries[i].KeyValue, &i, sizeof i);
        entries[i].pData = &data[i];
    }
    const FTR_IDENTIFY_ARRAY candidates{std::uint32_t(entries.size()), entries.data()};
    std::vector<FTR_MATCHED_RECORD> records(entries.size());
    FTR_MATCHED_ARRAY matched{std::uint32_t(records.size()), records.data()};
    std::uint32_t matches = 0;
    const FTRAPI_RESULT result = ScannerLibrary::instance().identify(&candidates, &matches, &matched);
    if (result != FTR_RETCODE_OK) {
        wePrintError(result, 1);
        return std::nullopt;
    }
    std::optional<std::size_t> first;
    // Only records both counted as matches and held by the array are read. The smallest position
    // wins in whatever order they come, and value_or seeds it with the first. Example: matches at
    // 4 and then 1 give 1.
    for (std::uint32_t m = 0; m < std::min(matches, matched.TotalNumber); ++m) {
        std::size_t position = 0;
        std::memcpy(&position, records[m].KeyValue, sizeof position);
        first = std::min(first.value_or(position), position);
    }
    return first;
}

bool SetBaseTemplate(const FTR_DATA& data)
{
    const FTRAPI_RESULT result = ScannerLibrary::instance().setBaseTemplate(&data);
    if (result != FTR_RETCODE_OK) {
        wePrintError(result, 1);
        return false;
    }
    return true;
}

bool scannerConnected()
{
    // A buffer of one frame's size to receive the capture.
    std::vector<std::uint8_t> frame(std::size_t(FTRSIM_FRAME_WIDTH) * FTRSIM_FRAME_HEIGHT);
    return ScannerLibrary::instance().captureFrame(&boc, frame.data()) == FTR_RETCODE_OK;
}

void releaseData(FTR_DATA& data)
{
    // std::free ignores a null pointer, so releasing after a failure or a second time frees
    // nothing more.
    std::free(data.pData);
    data.pData = nullptr;
    data.dwSize = 0;
}
