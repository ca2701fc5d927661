#pragma once

#include <QString>

// How large one volume of a manual backup may grow on the disk it goes to.
class VolumeSpace
{
public:
    // Bytes this user may still write into the folder; -1 when that cannot be told.
    static qint64 freeBytes(const QString& folder);
    // The disk's free space less 1024 bytes, at most what a volume's size field holds. An unknown
    // free space sets no limit of its own; a nearly full disk still gets the smallest working
    // limit, so that the run fails on the full disk instead of writing without any limit.
    static qint32 maxSize(qint64 freeBytes);
};
