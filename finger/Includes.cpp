#include "Includes.h"

#include <cstdlib>

BioOperationContext boc;

// The false match rate each measure stands for, 10^(-4 measure / 207), on the scale the scanner library
// calibrated on impostor comparisons of real and synthetic fingers. The scale starts at 10%: 2, 18
// and 38, which ask for more, get that.
//    60: 6.9%     76: 3.4%    113: 0.66%   126: 0.37%   156: 0.097%  169: 0.054%  196: 1.6e-4
//   207: 1e-4    232: 3.3e-5  242: 2.1e-5  270: 6.1e-6  278: 4.2e-6  303: 1.4e-6  321: 6.3e-7
//   340: 2.7e-7  360: 1.1e-7  381: 4.3e-8  400: 1.9e-8  420: 7.7e-9  440: 3.1e-9  460: 1.3e-9
//   480: 5.3e-10  ("Max" reads as 0, which the library refuses.)
// Measured on the 331,200 impostor comparisons the scale was fitted on (FVC2000 DB1-DB4, FVC2002
// DB1, 100 synthetic fingers), no false match of the real fingers at 207 or above:
//    60: 6.9%     76: 3.2%    113: 0.61%   126: 0.35%   156: 0.098%  169: 0.053%  196: 1.4e-4
//   207: 9.4e-5  232: 3.3e-5  242: 2.7e-5  270: 2.1e-5  278: 1.5e-5  303: 6.0e-6  321: 6.0e-6
//   340: 3.0e-6  360: 3.0e-6  381 and above: none
const char* const M2PArray[M2PNUM] = {"  2", " 18", " 38", " 60", " 76", "113", "126", "156", "169",
                                      "196", "207", "232", "242", "270", "278", "303", "321", "340",
                                      "360", "381", "400", "420", "440", "460", "480", "Max"};

long measureValue(const char* text)
{
    return std::strtol(text, nullptr, 10);
}
