/*
 * Reads an archive volume as little-endian ints, byte runs and length-prefixed texts, through a
 * buffer refilled from the file in blocks of up to a megabyte. m_position counts the bytes handed
 * out. m_bufferStart is the file offset of m_buffer's first byte, so a read takes its bytes at
 * m_position - m_bufferStart. open resets both and must come before any read.
 */
#include "ArchiveVolumeReader.h"

#include "ArchiveLayout.h"

#include <QtEndian>

namespace {

// Volumes are read in large blocks: records are small and many.
constexpr qint64 blockSize = 1 << 20;

} // namespace

bool ArchiveVolumeReader::open(const QString& fileName, QString& error)
{
    m_file.close();
    m_file.setFileName(fileName);
    m_name = fileName;
    m_position = 0;
    m_bufferStart = 0;
    m_buffer.clear();
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        error = QStringLiteral("無法開啟 %1: %2").arg(fileName, m_file.errorString());
        return false;
    }
    m_size = m_file.size();
    return true;
}

// Makes the next count bytes available in the buffer; count never exceeds what remains.
bool ArchiveVolumeReader::fill(qint64 count, QString& error)
{
    const qint64 offset = m_position - m_bufferStart;
    // The requested bytes are already buffered, so nothing is read.
    if (offset + count <= m_buffer.size())
        return true;
    // Bytes before the position are dropped and the unread tail moves to the front, so the file
    // read appends after it. With 2 unread bytes, a request for 4 and 3000 bytes left, want is
    // min(max(4, 1 MiB), 3000) = 3000 and 2998 bytes are read.
    m_buffer.remove(0, offset);
    m_bufferStart = m_position;
    const qint64 want = std::min(std::max(count, blockSize), remaining());
    const qint64 have = m_buffer.size();
    m_buffer.resize(want);
    const qint64 got = m_file.read(m_buffer.data() + have, want - have);
    if (got != want - have) {
        error = QStringLiteral("無法讀取 %1: %2").arg(m_name, m_file.errorString());
        return false;
    }
    return true;
}

bool ArchiveVolumeReader::readBytes(qint64 count, QByteArray& bytes, QString& error)
{
    // Negative and past-the-end counts are refused here, before fill sizes the buffer, so a
    // damaged length never leads to a large allocation.
    if (count < 0 || count > remaining()) {
        error = QStringLiteral("%1 已損壞或不完整: 有記錄超出檔案結尾").arg(m_name);
        return false;
    }
    if (!fill(count, error))
        return false;
    bytes = m_buffer.mid(m_position - m_bufferStart, count);
    m_position += count;
    return true;
}

bool ArchiveVolumeReader::readInt(qint32& value, QString& error)
{
    QByteArray bytes;
    if (!readBytes(4, bytes, error))
        return false;
    value = qFromLittleEndian<qint32>(bytes.constData());
    return true;
}

bool ArchiveVolumeReader::readText(QByteArray& text, QString& error)
{
    qint32 length = 0;
    if (!readInt(length, error))
        return false;
    // The length is checked before readBytes, which allocates that many bytes.
    if (length < 0 || length > ArchiveLayout::maxTextLength) {
        error = QStringLiteral("%1 已損壞: 檔名長度不可能").arg(m_name);
        return false;
    }
    return readBytes(length, text, error);
}
