#include "Includes.h"

#include <cstdlib>

BioOperationContext boc;

const char* const M2PArray[M2PNUM] = {"  2", " 18", " 38", " 60", " 76", "113", "126", "156", "169",
                                      "196", "207", "232", "242", "270", "278", "303", "321", "340",
                                      "360", "381", "400", "420", "440", "460", "480", "Max"};

long measureValue(const char* text)
{
    return std::strtol(text, nullptr, 10);
}
