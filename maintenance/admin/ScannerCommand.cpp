/*
 * Reports the scanner library, its version and the device it describes. With --capture it also
 * saves one fingerprint frame as PGM. For the capture, keepFingerFrame is set as the library's
 * control callback with a CapturedFrame as its context, and takeSample calls it while sampling.
 * The callback keeps the first frame delivered after the touch signal, and success is judged by
 * that frame, not by the sample's result.
 */
#include "ScannerCommand.h"

#include "AdminArguments.h"
#include "AdminOutput.h"

#include "GreyImage.h"
#include "finger/ScannerLibrary.h"

#include <cstring>

namespace {

// Keeps the frame shown after the finger touched the sensor.
struct CapturedFrame
{
    // Set by the touch signal; frames that come before it are ignored.
    bool touched = false;
    engine::GreyImage frame;
};

void keepFingerFrame(void* context, std::uint32_t stateMask, FTR_RESPONSE*, std::uint32_t signal,
                     FTR_BITMAP* bitmap)
{
    auto* captured = static_cast<CapturedFrame*>(context);
    // The signal is tested first, so a call that carries both the touch signal and a frame only
    // marks the touch and keeps no frame.
    if ((stateMask & FTR_STATE_SIGNAL_PROVIDED) && signal == FTR_SIGNAL_TOUCH_SENSOR) {
        captured->touched = true;
    } else if ((stateMask & FTR_STATE_FRAME_PROVIDED) && captured->touched && bitmap &&
               bitmap->Bitmap.pData && captured->frame.pixels.empty()) {
        captured->frame = engine::GreyImage(int(bitmap->Width), int(bitmap->Height));
        // The copy is limited to the smaller of the delivered size and the image size. A 320 x 480
        // frame with dwSize 153600 fills exactly, a shorter buffer leaves the rest as constructed,
        // and a longer one is cut.
        std::memcpy(captured->frame.pixels.data(), bitmap->Bitmap.pData,
                    std::min<std::size_t>(bitmap->Bitmap.dwSize, captured->frame.pixels.size()));
    }
}

int capture(const ScannerLibrary& library, const QString& fileName)
{
    CapturedFrame captured;
    const FTRAPI_RESULT source = library.setParam(FTR_PARAM_CB_FRAME_SOURCE, FSD_FUTRONIC_USB);
    const FTRAPI_RESULT callback =
        library.setParam(FTR_PARAM_CB_CONTROL, reinterpret_cast<FTR_PARAM_VALUE>(&keepFingerFrame));
    if (source != FTR_RETCODE_OK || callback != FTR_RETCODE_OK) {
        AdminOutput::complain(QStringLiteral("未能連接指模機."));
        return 1;
    }
    AdminOutput::say(QStringLiteral("請把手指放在指模機上 …"));
    std::vector<std::uint8_t> buffer(FTRSIM_MAX_TEMPLATE_SIZE);
    FTR_DATA sample{std::uint32_t(buffer.size()), buffer.data()};
    const FTRAPI_RESULT taken = library.takeSample(&captured, FTR_PURPOSE_IDENTIFY, &sample);
    // Only a missing frame counts as failure. A frame taken when the sample found too few minutiae
    // is still saved, with that noted after the size.
    if (captured.frame.pixels.empty()) {
        AdminOutput::complain(QStringLiteral("沒有取得指模影像 (結果 %1).").arg(taken));
        return 1;
    }
    std::string error;
    if (!captured.frame.savePgm(fileName.toStdString(), &error)) {
        AdminOutput::complain(QStringLiteral("無法寫入 %1: %2").arg(fileName, QString::fromStdString(error)));
        return 1;
    }
    AdminOutput::say(
        QStringLiteral("已存入 %1 (%2 x %3)%4")
            .arg(fileName)
            .arg(captured.frame.width)
            .arg(captured.frame.height)
            .arg(taken == FTR_RETCODE_OK ? QString() : QStringLiteral(", 但找不到足夠的細節點")));
    return 0;
}

} // namespace

int ScannerCommand::run(const AdminArguments& arguments)
{
    const ScannerLibrary& library = ScannerLibrary::instance();
    if (!library.isLoaded()) {
        AdminOutput::complain(QStringLiteral("無法載入掃描器程式庫: ") + library.errorText());
        return 1;
    }
    AdminOutput::say(
        QStringLiteral("掃描器程式庫: %1 (版本 %2)").arg(library.filePath(), library.versionText()));
    const QString device = library.deviceDescription();
    AdminOutput::say(QStringLiteral("裝置: ") +
                     (device.isEmpty() ? QStringLiteral("(程式庫沒有說明)") : device));
    // Without --capture only the description lines are printed, and the status is 0.
    if (arguments.has(QStringLiteral("--capture"))) {
        return capture(library, arguments.value(QStringLiteral("--capture")));
    }
    return 0;
}
