#include "ArchiveVolumeWriter.h"

#include <QtEndian>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// The system's reason for a failed call, which the caller cleared errno before: Qt reports some
// failures, such as a full disk met while its buffer is written out, as "Unknown error".
QString reason(const QFileDevice& file, int savedErrno)
{
    if (savedErrno != 0)
        return QString::fromLocal8Bit(std::strerror(savedErrno));
    return file.errorString();
}

} // namespace

bool ArchiveVolumeWriter::create(const QString& fileName, QString& error)
{
    m_name = fileName;
    m_length = 0;
    m_file = std::make_unique<QTemporaryFile>(fileName + QStringLiteral(".XXXXXX"));
    errno = 0;
    if (!m_file->open()) {
        error = QStringLiteral("無法建立 %1: %2").arg(fileName, reason(*m_file, errno));
        return false;
    }
    return true;
}

bool ArchiveVolumeWriter::writeRaw(const char* data, qint64 size, QString& error)
{
    errno = 0;
    if (m_file->write(data, size) != size) {
        error = QStringLiteral("無法寫入 %1: %2").arg(m_name, reason(*m_file, errno));
        return false;
    }
    m_length += size;
    return true;
}

bool ArchiveVolumeWriter::writeInt(qint32 value, QString& error)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return writeRaw(bytes, 4, error);
}

bool ArchiveVolumeWriter::writeBytes(const QByteArray& bytes, QString& error)
{
    return writeRaw(bytes.constData(), bytes.size(), error);
}

bool ArchiveVolumeWriter::writeText(const QByteArray& text, QString& error)
{
    return writeInt(qint32(text.size()), error) && writeBytes(text, error);
}

bool ArchiveVolumeWriter::finish(QString& error)
{
    errno = 0;
    const bool written = m_file->flush() && ::fsync(int(m_file->handle())) == 0;
    const int savedErrno = errno;
    if (!written)
        error = QStringLiteral("無法寫入 %1: %2").arg(m_name, reason(*m_file, savedErrno));
    m_file->close();
    return written;
}

bool ArchiveVolumeWriter::commit(QString& error)
{
    const QByteArray from = QFile::encodeName(m_file->fileName());
    if (std::rename(from.constData(), QFile::encodeName(m_name).constData()) != 0) {
        error =
            QStringLiteral("無法把 %1 放到位: %2").arg(m_name, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_file->setAutoRemove(false);
    return true;
}
