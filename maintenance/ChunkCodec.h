#pragma once

#include <QByteArray>
#include <QString>

#include <zlib.h>

// One chunk record's payload: a complete zlib stream, or the chunk as is when that did not fit.
struct ArchiveChunk
{
    QByteArray bytes;
    bool raw = false;
};

// Compresses and expands single chunks, reusing its zlib streams between chunks.
// Not shared between threads: each worker owns one.
class ChunkCodec
{
public:
    explicit ChunkCodec(int level);
    ~ChunkCodec();
    ChunkCodec(const ChunkCodec&) = delete;
    ChunkCodec& operator=(const ChunkCodec&) = delete;

    // False with an error text on a zlib failure.
    bool compress(const QByteArray& data, ArchiveChunk& chunk, QString& error);
    // False with an error text when the stored chunk is not a sound stream of at most one chunk.
    bool expand(const ArchiveChunk& chunk, QByteArray& data, QString& error);

private:
    bool startDeflate(QString& error);
    bool startInflate(QString& error);

    int m_level;
    z_stream m_deflate{};
    z_stream m_inflate{};
    bool m_deflateReady = false;
    bool m_inflateReady = false;
};
