#include "ArchiveVolumeWriter.h"

#include <QtEndian>

#include <cstdio>
#include <unistd.h>

bool ArchiveVolumeWriter::create(const QString& fileName, QString& error)
{
    m_name = fileName;
    m_length = 0;
    m_file = std::make_unique<QTemporaryFile>(fileName + QStringLiteral(".XXXXXX"));
    if (!m_file->open()) {
        error = QStringLiteral("cannot create %1: %2").arg(fileName, m_file->errorString());
        return false;
    }
    return true;
}

bool ArchiveVolumeWriter::writeRaw(const char* data, qint64 size, QString& error)
{
    if (m_file->write(data, size) != size) {
        error = QStringLiteral("cannot write %1: %2").arg(m_name, m_file->errorString());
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
    const bool written = m_file->flush() && ::fsync(int(m_file->handle())) == 0;
    m_file->close();
    if (!written)
        error = QStringLiteral("cannot write %1: %2").arg(m_name, m_file->errorString());
    return written;
}

bool ArchiveVolumeWriter::commit(QString& error)
{
    const QByteArray from = QFile::encodeName(m_file->fileName());
    if (std::rename(from.constData(), QFile::encodeName(m_name).constData()) != 0) {
        error = QStringLiteral("cannot rename %1 into place").arg(m_name);
        return false;
    }
    m_file->setAutoRemove(false);
    return true;
}
