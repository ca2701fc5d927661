/*
 * Keeps a queue of jobs in submission order. With more than one thread, each worker takes the
 * first unstarted job, runs it outside the lock with its own codec, and marks it done; take()
 * waits only for the job at the front. With one thread or fewer, submit() runs the job at once on
 * the inline codec and queues it already done. The destructor sets m_stopping under the lock,
 * wakes every worker and joins them.
 */
#include "ChunkPipeline.h"

#include <algorithm>

namespace {

// Enough chunks in flight to keep every worker busy while the caller reads or writes.
constexpr int chunksPerWorker = 4;

} // namespace

// Three threads give a capacity of 12 chunks in flight. Zero or negative thread counts are treated
// as one, giving 4 chunks.
ChunkPipeline::ChunkPipeline(Direction direction, int level, int threads)
    : m_direction(direction), m_capacity(std::max(1, threads) * chunksPerWorker), m_inlineCodec(level),
      m_level(level)
{
    if (threads > 1) {
        for (int i = 0; i < threads; ++i)
            m_workers.emplace_back([this] { work(); });
    }
}

ChunkPipeline::~ChunkPipeline()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_jobReady.notify_all();
    for (auto& worker : m_workers)
        worker.join();
}

ChunkPipeline::Result ChunkPipeline::run(ChunkCodec& codec, const ArchiveChunk& input) const
{
    Result result;
    if (m_direction == Direction::Compress) {
        result.data = input.bytes;
        codec.compress(input.bytes, result.chunk, result.error);
    } else {
        codec.expand(input, result.data, result.error);
    }
    return result;
}

void ChunkPipeline::submit(ArchiveChunk input)
{
    auto job = std::make_unique<Job>();
    // Without workers, the result is ready before submit() returns, so take() never waits.
    if (m_workers.empty()) {
        job->result = run(m_inlineCodec, input);
        job->done = true;
        m_queue.push_back(std::move(job));
        return;
    }
    job->input = std::move(input);
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(job));
    }
    m_jobReady.notify_one();
}

ChunkPipeline::Result ChunkPipeline::take()
{
    std::unique_lock lock(m_mutex);
    // take() waits on the front job rather than any job, so results come back in submission order
    // even when later jobs finish first.
    m_jobDone.wait(lock, [this] { return m_queue.front()->done; });
    std::unique_ptr<Job> job = std::move(m_queue.front());
    m_queue.pop_front();
    return std::move(job->result);
}

void ChunkPipeline::work()
{
    // Each worker has a codec of its own, because one ChunkCodec must not be shared between
    // threads.
    ChunkCodec codec(m_level);
    std::unique_lock lock(m_mutex);
    for (;;) {
        Job* job = nullptr;
        m_jobReady.wait(lock, [&] {
            auto waiting = std::find_if(m_queue.begin(), m_queue.end(),
                                        [](const std::unique_ptr<Job>& j) { return !j->started; });
            job = waiting == m_queue.end() ? nullptr : waiting->get();
            return m_stopping || job != nullptr;
        });
        // Stopping takes precedence: a worker returns even while unstarted jobs remain in the
        // queue.
        if (m_stopping)
            return;
        job->started = true;
        // The lock is released during the codec work so that other workers and take() can proceed.
        // The Job stays valid meanwhile, because take() pops it only after done is set.
        lock.unlock();
        Result result = run(codec, job->input);
        lock.lock();
        job->result = std::move(result);
        job->done = true;
        // notify_all is used because take() waits for one particular job, which the notified
        // thread may not be waiting on.
        m_jobDone.notify_all();
    }
}
