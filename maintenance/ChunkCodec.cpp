/*
 * Wraps one zlib deflate stream and one inflate stream, each initialised on first use and reset
 * for every later chunk, so each chunk becomes a self-contained zlib stream. compress() tries to
 * fit the compressed chunk into chunkSize bytes and stores the raw bytes when it does not fit.
 * expand() copies raw chunks back and inflates the others, rejecting any stream that does not end
 * within chunkSize bytes of output or that leaves input unread. The destructor ends only the
 * streams that were actually initialised.
 */
#include "ChunkCodec.h"

#include "ArchiveLayout.h"

using ArchiveLayout::chunkSize;

namespace {

Bytef* bytesOf(const QByteArray& data)
{
    // zlib's input pointer is not const. The bytes are only read through it.
    return reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
}

QString zlibError(const char* what, int code)
{
    return QStringLiteral("zlib %1 失敗 (%2)").arg(QLatin1String(what)).arg(code);
}

} // namespace

ChunkCodec::ChunkCodec(int level) : m_level(level) {}

ChunkCodec::~ChunkCodec()
{
    if (m_deflateReady)
        deflateEnd(&m_deflate);
    if (m_inflateReady)
        inflateEnd(&m_inflate);
}

// A reset stream writes exactly what a freshly initialised one would.
bool ChunkCodec::startDeflate(QString& error)
{
    // The ready flag becomes true only after a successful init, so the destructor never ends a
    // stream that was never set up. Once set, the flag stays true even if a later reset fails.
    const int result = m_deflateReady ? deflateReset(&m_deflate) : deflateInit(&m_deflate, m_level);
    m_deflateReady = m_deflateReady || result == Z_OK;
    if (result != Z_OK)
        error = zlibError("deflate start", result);
    return result == Z_OK;
}

bool ChunkCodec::startInflate(QString& error)
{
    const int result = m_inflateReady ? inflateReset(&m_inflate) : inflateInit(&m_inflate);
    m_inflateReady = m_inflateReady || result == Z_OK;
    if (result != Z_OK)
        error = zlibError("inflate start", result);
    return result == Z_OK;
}

bool ChunkCodec::compress(const QByteArray& data, ArchiveChunk& chunk, QString& error)
{
    if (!startDeflate(error))
        return false;
    // Output is capped at one chunk, so a stored payload never takes more room than the chunk's
    // raw bytes would.
    chunk.bytes.resize(chunkSize);
    m_deflate.next_in = bytesOf(data);
    m_deflate.avail_in = uInt(data.size());
    m_deflate.next_out = reinterpret_cast<Bytef*>(chunk.bytes.data());
    m_deflate.avail_out = chunkSize;
    const int result = deflate(&m_deflate, Z_FINISH);
    if (result == Z_STREAM_END) {
        chunk.bytes.resize(chunkSize - int(m_deflate.avail_out));
        chunk.raw = false;
        return true;
    }
    // The output space filled before the stream could finish.
    if ((result == Z_OK || result == Z_BUF_ERROR) && m_deflate.avail_out == 0) {
        chunk.bytes = data;
        chunk.raw = true;
        return true;
    }
    error = zlibError("deflate", result);
    return false;
}

bool ChunkCodec::expand(const ArchiveChunk& chunk, QByteArray& data, QString& error)
{
    if (chunk.raw) {
        data = chunk.bytes;
        return true;
    }
    if (!startInflate(error))
        return false;
    data.resize(chunkSize);
    m_inflate.next_in = bytesOf(chunk.bytes);
    m_inflate.avail_in = uInt(chunk.bytes.size());
    m_inflate.next_out = reinterpret_cast<Bytef*>(data.data());
    m_inflate.avail_out = chunkSize;
    const int result = inflate(&m_inflate, Z_FINISH);
    // With Z_FINISH and the full chunk of output space, a sound payload ends in this one call. Any
    // other result, or input left after the stream's end, counts as damage.
    if (result != Z_STREAM_END || m_inflate.avail_in != 0) {
        error = QStringLiteral("壓縮資料塊已損壞");
        return false;
    }
    // Example: a payload that inflates to 1000 bytes leaves avail_out at chunkSize - 1000, so data
    // is cut back to 1000 bytes.
    data.resize(chunkSize - int(m_inflate.avail_out));
    return true;
}
