#pragma once

#include <QtGlobal>
#include <chrono>
#include <functional>

// Progress of long work: done of total units. Returning false asks to stop; the work then
// throws VCancelled.
using VExportProgressCallback = std::function<bool(qint64 done, qint64 total)>;

// Counts the units of one export against their total and asks the callback now and then:
// every kReportEvery units or kReportInterval, whichever comes first, so that a cancel is
// noticed within a fraction of a second however long a unit takes (every unit would cost more
// than the work on a million-row table).
class VProgressTracker {
public:
    VProgressTracker() = default;
    VProgressTracker(VExportProgressCallback callback, qint64 total) : callback_(std::move(callback)), total_(total) {}

    // Throws VCancelled when the callback asks to stop.
    void Advance(qint64 units = 1);
    // Reports the current count at once (at the start and end of a step).
    void Report();
    qint64 Done() const { return done_; }
    qint64 Total() const { return total_; }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr qint64 kReportEvery = 4096;
    static constexpr qint64 kClockEvery = 16; // units between looks at the clock
    static constexpr Clock::duration kReportInterval = std::chrono::milliseconds(50);
    VExportProgressCallback callback_;
    qint64 total_ = 0;
    qint64 done_ = 0;
    qint64 sinceReport_ = 0;
    Clock::time_point lastReport_ = Clock::now();
};
