/*
 * Passes one frame at the library's frame size to the registered display.
 */
#include "Showimage.h"

#include "ScannerDisplay.h"

#include "ftrsim/ftrsim.h"

void UpdateImage(const std::uint8_t* bytes)
{
    if (MessageLabel && bytes) {
        MessageLabel->showFrame(bytes, FTRSIM_FRAME_WIDTH, FTRSIM_FRAME_HEIGHT);
    }
}
