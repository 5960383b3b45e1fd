#include "parallel_deflate.h"

#include "model/errors.h"

#include <QString>
#include <algorithm>
#include <cstring>
#include <zlib.h>

VParallelDeflate::VParallelDeflate(int level, std::size_t chunkSize, int threads)
    : level_(level), chunkSize_(std::max(chunkSize, 2 * kMaxReserve))
{
    // Beyond a few workers the single thread that makes the bytes is the limit, and each one
    // costs its chunks' memory.
    if (threads <= 0)
        threads = int(std::clamp(std::thread::hardware_concurrency(), 2u, 8u));
    // Enough that every worker has one chunk and the next waits, no more: memory stays small.
    maxInFlight_ = std::size_t(threads) + 2;
    for (int i = 0; i < threads; ++i)
        workers_.emplace_back([this] { Work(); });
}

VParallelDeflate::~VParallelDeflate()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        pending_.clear();
    }
    workReady_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

std::unique_ptr<VParallelDeflate::Job> VParallelDeflate::FreshJob()
{
    std::unique_ptr<Job> job;
    if (!spare_.empty()) {
        job = std::move(spare_.back());
        spare_.pop_back();
    } else {
        job = std::make_unique<Job>();
        job->in.resize(chunkSize_);
        // A flush marker and the final block on top of what deflate may need for the chunk.
        job->out.resize(deflateBound(nullptr, uLong(chunkSize_)) + 64);
    }
    job->inSize = job->outSize = 0;
    job->crc = 0;
    job->last = job->done = job->failed = false;
    return job;
}

void VParallelDeflate::Begin(Sink sink)
{
    sink_ = std::move(sink);
    totals_ = {};
    failed_ = false;
    used_ = 0;
    current_ = FreshJob();
}

void VParallelDeflate::Append(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        if (used_ == chunkSize_)
            Submit(false);
        const std::size_t piece = std::min(size, chunkSize_ - used_);
        std::memcpy(current_->in.data() + used_, bytes, piece);
        used_ += piece;
        bytes += piece;
        size -= piece;
    }
}

void VParallelDeflate::Submit(bool last)
{
    current_->inSize = used_;
    current_->last = last;
    totals_.rawSize += used_;
    Drain(false);
    while (inFlight_.size() >= maxInFlight_)
        Drain(true);
    {
        const std::lock_guard lock(mutex_);
        pending_.push_back(current_.get());
        inFlight_.push_back(std::move(current_));
    }
    workReady_.notify_one();
    used_ = 0;
    if (!last)
        current_ = FreshJob();
}

// Hands the finished chunks at the front to the sink, in order; with wait, at least one.
void VParallelDeflate::Drain(bool wait)
{
    for (;;) {
        std::unique_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            if (inFlight_.empty())
                return;
            if (!inFlight_.front()->done) {
                if (!wait)
                    return;
                jobDone_.wait(lock, [this] { return inFlight_.front()->done; });
            }
            job = std::move(inFlight_.front());
            inFlight_.pop_front();
        }
        wait = false;
        if (job->failed)
            failed_ = true;
        if (!failed_) {
            sink_(job->out.data(), job->outSize);
            totals_.compressedSize += job->outSize;
            totals_.crc = std::uint32_t(crc32_combine(totals_.crc, job->crc, z_off_t(job->inSize)));
        }
        spare_.push_back(std::move(job));
    }
}

VParallelDeflate::Totals VParallelDeflate::End()
{
    Submit(true);
    while (!inFlight_.empty())
        Drain(true);
    if (failed_)
        throw VError(QStringLiteral("The data could not be compressed."));
    return totals_;
}

void VParallelDeflate::Compress(void* state, Job& job)
{
    auto* stream = static_cast<z_stream*>(state);
    job.crc = std::uint32_t(crc32(0, job.in.data(), uInt(job.inSize)));
    if (deflateReset(stream) != Z_OK) {
        job.failed = true;
        return;
    }
    stream->next_in = job.in.data();
    stream->avail_in = uInt(job.inSize);
    stream->next_out = job.out.data();
    stream->avail_out = uInt(job.out.size());
    // A full flush ends the chunk on a byte boundary with nothing carried over, so the next
    // chunk's blocks can follow it; only the last chunk ends the stream.
    const int result = deflate(stream, job.last ? Z_FINISH : Z_FULL_FLUSH);
    const bool complete = job.last ? result == Z_STREAM_END : result == Z_OK && stream->avail_in == 0 && stream->avail_out > 0;
    job.failed = !complete;
    job.outSize = job.out.size() - stream->avail_out;
}

void VParallelDeflate::Work()
{
    z_stream stream{};
    // Negative window bits: raw deflate, without the zlib header and trailer.
    const bool ready = deflateInit2(&stream, level_, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    for (;;) {
        Job* job = nullptr;
        {
            std::unique_lock lock(mutex_);
            workReady_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            if (stopping_)
                break;
            job = pending_.front();
            pending_.pop_front();
        }
        if (ready)
            Compress(&stream, *job);
        else
            job->failed = true;
        {
            const std::lock_guard lock(mutex_);
            job->done = true;
        }
        jobDone_.notify_all();
    }
    if (ready)
        deflateEnd(&stream);
}
