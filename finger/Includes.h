#pragma once

#include <cstdint>

// What the scanner library is doing, as the control callback sees it.
enum BioOperation : std::uint32_t
{
    BO_CAPTURE = 0,
    BO_ENROLL = 1,
    BO_VERIFY = 2,
    BO_IDENTIFY = 3
};

// The operation context handed to every library operation and back to the callback.
struct BioOperationContext
{
    std::uint32_t oType = BO_CAPTURE;
};

extern BioOperationContext boc;

// Values of the matching-strictness measure, as the settings list shows them.
constexpr int M2PNUM = 26;
constexpr int M2PDEFITEM = 10;
extern const char* const M2PArray[M2PNUM];

// The number a measure text stands for: a decimal after leading blanks; 0 when it is none.
long measureValue(const char* text);
