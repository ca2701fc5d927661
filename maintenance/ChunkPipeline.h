#pragma once

#include "ChunkCodec.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Runs chunk compressions or expansions on worker threads and hands the results back in the
// order the chunks were submitted. Each chunk is an independent zlib stream, so the results are
// the same as one thread would make. With one thread the work is done inline at submission.
class ChunkPipeline
{
public:
    enum class Direction
    {
        Compress,
        Expand
    };

    struct Result
    {
        ArchiveChunk chunk; // compressing: the record's payload
        QByteArray data;    // expanding: the chunk's bytes; compressing: the input
        QString error;      // empty on success
    };

    ChunkPipeline(Direction direction, int level, int threads);
    ~ChunkPipeline();
    ChunkPipeline(const ChunkPipeline&) = delete;
    ChunkPipeline& operator=(const ChunkPipeline&) = delete;

    // Compressing: input is the chunk's bytes. Expanding: input is the stored chunk.
    void submit(ArchiveChunk input);
    // The oldest submitted chunk's result, waiting for it; only when pending() > 0.
    Result take();
    int pending() const { return int(m_queue.size()); }
    // Submitting more than this only makes the caller wait longer on take().
    int capacity() const { return m_capacity; }

private:
    struct Job
    {
        ArchiveChunk input;
        Result result;
        bool started = false;
        bool done = false;
    };

    void work();
    Result run(ChunkCodec& codec, const ArchiveChunk& input) const;

    Direction m_direction;
    int m_capacity;
    ChunkCodec m_inlineCodec;
    std::deque<std::unique_ptr<Job>> m_queue;
    std::mutex m_mutex;
    std::condition_variable m_jobReady;
    std::condition_variable m_jobDone;
    bool m_stopping = false;
    int m_level;
    std::vector<std::thread> m_workers;
};
