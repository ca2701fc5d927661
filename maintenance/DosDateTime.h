#pragma once

#include <QDateTime>

// The packed DOS date-time of archive entries: date in the high 16 bits, time in the low 16 bits,
// local time, two-second steps, years 1980 to 2107.
namespace DosDateTime {

// Times outside the representable years are clamped to its first or last second.
quint32 pack(const QDateTime& time);
// An invalid QDateTime when the fields do not form a date and time.
QDateTime unpack(quint32 packed);

} // namespace DosDateTime
