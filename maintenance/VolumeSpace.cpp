/*
 * Measures how much space is free where a backup goes and turns that into a volume size limit that
 * fits TBackupFile's 32-bit size field.
 */
#include "VolumeSpace.h"

#include "TBackupFile.h"

#include <QStorageInfo>

#include <algorithm>
#include <limits>

qint64 VolumeSpace::freeBytes(const QString& folder)
{
    const QStorageInfo storage(folder);
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

qint32 VolumeSpace::maxSize(qint64 freeBytes)
{
    constexpr qint64 largest = std::numeric_limits<qint32>::max();
    if (freeBytes < 0)
        return qint32(largest);
    // For example, with 5000 free bytes, 3976 is raised to smallestMaxSize if that is larger.
    return qint32(std::clamp<qint64>(freeBytes - 1024, TBackupFile::smallestMaxSize(), largest));
}
