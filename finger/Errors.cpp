/*
 * Turns scanner library result codes into English text and sends it, along with prompts, to the
 * registered display. Codes above the device base index the device table; all other codes index
 * the general table. A code past the end of either table gets the device table's unknown-code
 * text. wePrintError picks a captioned message box or the label with a beep by mode.
 */
#include "Errors.h"

#include "ScannerDisplay.h"

#include "ftrsim/ftrsim.h"

namespace {

const char* const TabErr[] = {"No errors",
                              "Unknown error code",
                              "No memory",
                              "Invalid argument function call",
                              "Repetition use some object (service)",
                              "Sample is not correspond purpose",
                              "Internal SDK error",
                              "Unable to capture",
                              "Operation canceled by User",
                              "Number of retries is overflow",
                              "",
                              "Source sampling is inconsistent"};

const char* const TabDev[] = {"Unknown error code",
                              "Frame source not set",
                              "Device not connected",
                              "Device failure",
                              "Empty frame was returned",
                              "Fake finger was detected",
                              "Incompatible hardware detected",
                              "Upgrade the device firmware"};

} // namespace

ScannerDisplay* MessageLabel = nullptr;

QString weGetErrorText(std::uint32_t code)
{
    // The test is strict, so a code equal to the base is looked up in the general table.
    if (code > FTR_RETCODE_DEVICE_BASE) {
        // For example, base + 3 gives index 3, "Device failure".
        const std::uint32_t index = code - FTR_RETCODE_DEVICE_BASE;
        return QString::fromLatin1(index < std::size(TabDev) ? TabDev[index] : TabDev[0]);
    }
    // An out-of-range general code borrows the unknown-code text of the device table.
    return QString::fromLatin1(code < std::size(TabErr) ? TabErr[code] : TabDev[0]);
}

void wePrintError(std::uint32_t code, int mode)
{
    if (!MessageLabel) {
        return;
    }
    if (mode == 0) {
        // The caption uses the same split as the lookup, so device codes and library codes are
        // told apart in the box.
        MessageLabel->showInformation(weGetErrorText(code), code > FTR_RETCODE_DEVICE_BASE
                                                                ? QStringLiteral("Device return code")
                                                                : QStringLiteral("SDK return code"));
        return;
    }
    MessageLabel->showText(weGetErrorText(code));
    MessageLabel->warningBeep();
}

void PrintTextMsg(const QString& text)
{
    if (MessageLabel) {
        MessageLabel->showText(text);
    }
}
