/*
 * Converts between QDateTime and the 32-bit DOS form in local time. Dates outside the
 * representable years are clamped when packing, and fields that do not form a valid date and time
 * are rejected when unpacking.
 */
#include "DosDateTime.h"

namespace DosDateTime {

quint32 pack(const QDateTime& time)
{
    const QDateTime local = time.toLocalTime();
    const QDate first(1980, 1, 1);
    const QDate last(2107, 12, 31);
    QDate date = local.date();
    QTime clock = local.time();
    // Earlier days become the first second and later days the last even second, so the year field
    // always fits its seven bits.
    if (date < first) {
        date = first;
        clock = QTime(0, 0);
    } else if (date > last) {
        date = last;
        clock = QTime(23, 59, 58);
    }
    // Example: 15:30:45 packs as (15<<11)|(30<<5)|22 = 30720+960+22 = 31702. The odd second is
    // lost, so unpacking gives 15:30:44.
    const quint32 packedDate = quint32(((date.year() - 1980) << 9) | (date.month() << 5) | date.day());
    const quint32 packedTime = quint32((clock.hour() << 11) | (clock.minute() << 5) | (clock.second() / 2));
    return (packedDate << 16) | packedTime;
}

QDateTime unpack(quint32 packed)
{
    const quint32 date = packed >> 16;
    const quint32 time = packed & 0xFFFF;
    const QDate day(int(date >> 9) + 1980, int((date >> 5) & 15), int(date & 31));
    const QTime clock(int(time >> 11), int((time >> 5) & 63), int(time & 31) * 2);
    // Month 0, day 0, an hour of 24 or more, a minute of 60 or more, and seconds of 60 or 62 all
    // fail here.
    if (!day.isValid() || !clock.isValid())
        return {};
    return QDateTime(day, clock);
}

} // namespace DosDateTime
