/*
 * Minutes::add splits each record's signed minutes into four non-negative totals. compute then
 * applies those totals to the salary in whole blocks, using the position's block sizes and rates.
 */
#include "MonthPay.h"

void MonthPay::Minutes::add(const Work& work)
{
    // Positive means late. Zero or negative is negated into early, so 0 adds nothing and -7 adds
    // 7.
    if (work.lateEnter > 0) {
        late += work.lateEnter;
    } else {
        early -= work.lateEnter;
    }
    // The same split applies to leaving: positive means left early, and zero or negative means
    // stayed late.
    if (work.lateLeave > 0) {
        earlyLeave += work.lateLeave;
    } else {
        lateLeave -= work.lateLeave;
    }
}

std::int64_t MonthPay::compute(std::int32_t salary, const POsition& position, const Minutes& minutes)
{
    std::int64_t pay = salary;
    pay += blocks(minutes.early, position.earlyEnter) * position.earlyEnterAward;
    pay += blocks(minutes.lateLeave, position.lateLeave) * position.lateLeaveAward;
    pay -= blocks(minutes.earlyLeave, position.earlyLeave) * position.earlyLeavePunish;
    pay -= blocks(minutes.late, position.lateEnter) * position.lateEnterPunish;
    return pay;
}

// Whole blocks in 32-bit division toward zero; a block size of 0 gives none.
std::int64_t MonthPay::blocks(std::int64_t minutes, std::int16_t blockSize)
{
    // Both values are cut to 32 bits before dividing. For example, 95 minutes in 30-minute blocks
    // give 3.
    return blockSize == 0 ? 0 : std::int32_t(minutes) / std::int32_t(blockSize);
}
