#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Raw deflate (as ZIP stores it) of a byte stream on all cores, in the way parallel gzip tools
// do it: the stream is cut into chunks, each compressed on its own and ended with a full flush
// (the last one finished instead), so that the pieces joined in order are one deflate stream;
// the CRC-32 of the chunks is combined. Output comes in order through the sink given to Begin.
//
// Bytes go in through Reserve/Commit (the caller formats straight into the chunk) or Append.
// At most a few chunks are in flight, so memory stays a few megabytes whatever the size.
class VParallelDeflate {
public:
    using Sink = std::function<void(const std::uint8_t* data, std::size_t size)>;
    struct Totals {
        std::uint32_t crc = 0;
        std::uint64_t rawSize = 0;
        std::uint64_t compressedSize = 0;
    };

    // threads 0: one per core, two to eight.
    explicit VParallelDeflate(int level = 1, std::size_t chunkSize = std::size_t(512) << 10, int threads = 0);
    ~VParallelDeflate();
    VParallelDeflate(const VParallelDeflate&) = delete;
    VParallelDeflate& operator=(const VParallelDeflate&) = delete;

    static constexpr std::size_t kMaxReserve = 4096;

    // Starts a stream; the sink gets its compressed bytes (on the calling thread).
    void Begin(Sink sink);
    // Room for n (at most kMaxReserve) bytes; Commit(end) says how far they were filled.
    char* Reserve(std::size_t n)
    {
        if (used_ + n > chunkSize_)
            Submit(false);
        return reinterpret_cast<char*>(current_->in.data()) + used_;
    }
    void Commit(char* end) { used_ = std::size_t(reinterpret_cast<std::uint8_t*>(end) - current_->in.data()); }
    void Append(const void* data, std::size_t size);
    void Append(const std::string& text) { Append(text.data(), text.size()); }
    // Ends the stream: waits for the last chunks and gives the totals. Throws VError when
    // deflate failed.
    Totals End();

private:
    struct Job {
        std::vector<std::uint8_t> in;
        std::size_t inSize = 0;
        std::vector<std::uint8_t> out;
        std::size_t outSize = 0;
        std::uint32_t crc = 0;
        bool last = false;
        bool done = false;
        bool failed = false;
    };

    void Submit(bool last);
    void Drain(bool wait);
    std::unique_ptr<Job> FreshJob();
    void Work();
    static void Compress(void* stream, Job& job);

    int level_;
    std::size_t chunkSize_;
    std::size_t maxInFlight_;
    Sink sink_;
    std::unique_ptr<Job> current_;
    std::size_t used_ = 0;
    Totals totals_;
    bool failed_ = false;

    std::mutex mutex_;
    std::condition_variable workReady_;
    std::condition_variable jobDone_;
    std::deque<Job*> pending_;                  // not yet taken by a worker
    std::deque<std::unique_ptr<Job>> inFlight_; // in stream order
    std::vector<std::unique_ptr<Job>> spare_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};
