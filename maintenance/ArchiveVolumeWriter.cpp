/*
 * Writes an archive volume through an AtomicFile, gathering records in a memory buffer that goes
 * to the file once it reaches 64 KiB. m_length counts every byte handed in, buffered or written.
 * The calls go create, then the writes, then finish to write out the rest of the buffer, then
 * commit. commit does not write out the buffer itself, so finish must come first.
 */
#include "ArchiveVolumeWriter.h"

#include "store/AtomicFile.h"

#include <QFile>
#include <QtEndian>

#include <sys/stat.h>

namespace {

// Records are a few bytes each; they reach the file in blocks of this size.
constexpr qsizetype bufferSize = 1 << 16;

QString reasonText(const std::string& reason)
{
    return QString::fromLocal8Bit(reason.c_str());
}

} // namespace

ArchiveVolumeWriter::ArchiveVolumeWriter() = default;
ArchiveVolumeWriter::~ArchiveVolumeWriter() = default;

bool ArchiveVolumeWriter::create(const QString& fileName, QString& error)
{
    m_name = fileName;
    m_length = 0;
    m_buffer.clear();
    m_file = std::make_unique<AtomicFile>(QFile::encodeName(fileName).toStdString());
    m_file->setMode(S_IRUSR | S_IWUSR); // archives hold the whole database
    std::string reason;
    if (!m_file->create(reason)) {
        error = QStringLiteral("無法建立 %1: %2").arg(fileName, reasonText(reason));
        return false;
    }
    return true;
}

bool ArchiveVolumeWriter::writeRaw(const char* data, qint64 size, QString& error)
{
    m_buffer.append(data, size);
    m_length += size;
    // The buffer is written out once it holds 65536 bytes or more; on a failed write it is kept,
    // and the error is returned.
    return m_buffer.size() < bufferSize || writeOut(error);
}

bool ArchiveVolumeWriter::writeOut(QString& error)
{
    std::string reason;
    if (!m_file->write(m_buffer.constData(), std::size_t(m_buffer.size()), reason)) {
        error = QStringLiteral("無法寫入 %1: %2").arg(m_name, reasonText(reason));
        return false;
    }
    m_buffer.clear();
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
    // The length word is the text's byte count, the same form ArchiveVolumeReader::readText reads
    // back.
    return writeInt(qint32(text.size()), error) && writeBytes(text, error);
}

bool ArchiveVolumeWriter::finish(QString& error)
{
    return writeOut(error);
}

bool ArchiveVolumeWriter::commit(QString& error)
{
    std::string reason;
    if (!m_file->commit(reason)) {
        error = QStringLiteral("無法把 %1 放到位: %2").arg(m_name, reasonText(reason));
        return false;
    }
    return true;
}
