// Feeds arbitrary bytes to the archive reader as a one-volume archive: it must fail or succeed
// cleanly, never crash or allocate without bound.
#include "maintenance/TBackupFile.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString name = QDir::temp().filePath(QStringLiteral("fuzz-%1.qbf").arg(::getpid()));
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    TBackupFile archive;
    archive.setThreadCount(1);
    archive.OnNeedDisk = [](int) { return false; };
    archive.Verify(name);
    return 0;
}
