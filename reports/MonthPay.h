#pragma once

#include "store/POsition.h"
#include "store/Work.h"

#include <cstdint>

// A month's pay: the salary with whole blocks of early arrival and staying late rewarded and
// whole blocks of lateness and early leaving punished, at the position's rates.
class MonthPay
{
public:
    struct Minutes
    {
        std::int64_t late = 0;
        std::int64_t early = 0;      // arrived early
        std::int64_t earlyLeave = 0; // left early
        std::int64_t lateLeave = 0;  // stayed late

        void add(const Work& work);
    };

    static std::int64_t compute(std::int32_t salary, const POsition& position, const Minutes& minutes);

private:
    static std::int64_t blocks(std::int64_t minutes, std::int16_t blockSize);
};
