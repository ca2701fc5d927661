#pragma once

#include <QByteArray>

// Fixed numbers of the backup archive (.qbf) layout.
namespace ArchiveLayout {

// Bytes of a file carried by one chunk record; also the output space of its deflate stream.
inline constexpr int chunkSize = 16384;
// Room kept free below the size limit: one chunk record, the segment end and the continuation record.
inline constexpr int volumeMargin = 16484;
inline constexpr char segmentMark[4] = {'E', 'C', '2', '\0'};
inline constexpr char continuationPrefix[] = "NEXT:DISK";
// Volume numbers are written in three digits.
inline constexpr int lastVolume = 999;
// Longest title or name a reader accepts; real ones are a path.
inline constexpr int maxTextLength = 32768;

} // namespace ArchiveLayout
