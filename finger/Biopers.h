#pragma once

#include "CancelOperation.h"
#include "Includes.h"

#include "ftrsim/ftrsim.h"

#include <optional>
#include <vector>

// Puts the scanner library into the system's configuration; clears bCancelOperation on success.
bool SetSDKDefaultSettings();
// The library's control callback: prompts, progress, frames, the fake-finger question, cancel.
void cbControl(void* context, std::uint32_t stateMask, FTR_RESPONSE* response, std::uint32_t signal,
               FTR_BITMAP* frame);
// Enrolls a finger. On success `data` holds the template in a buffer the caller then owns
// (release it with releaseData); on failure its size is 0 and no buffer is held. Returns the
// library's result.
FTRAPI_RESULT Enroll(FTR_DATA& data);
// Takes a sample and makes it the base template; buffer, failure and result as for Enroll.
FTRAPI_RESULT Identify(FTR_DATA& data);
// Compares the base template with the stored template in `data`; a match sets its size to 0.
// The buffer stays the caller's.
void IdentifyCheck(FTR_DATA& data);
// Compares the base template with every stored template in one call, so that the library asks
// of each match what so many chances for another finger call for; the position of the first that
// matches, none after reporting a failure. The buffers stay the caller's.
std::optional<std::size_t> IdentifyFirst(const std::vector<FTR_DATA>& stored);
// Makes the template in `data` the base for the following IdentifyCheck calls; false after
// reporting. The buffer stays the caller's.
bool SetBaseTemplate(const FTR_DATA& data);
// Whether the scanner answers now: one frame read from it without waiting for a finger.
bool scannerConnected();
// Frees a buffer that Enroll or Identify handed over.
void releaseData(FTR_DATA& data);
