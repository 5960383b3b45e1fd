/*
 * Counts export units and calls the progress callback in batches, throwing VCancelled when it asks
 * to stop.
 */
#include "export_progress.h"

#include "model/errors.h"

#include <algorithm>

void VProgressTracker::Advance(qint64 units)
{
    done_ += units;
    sinceReport_ += units;
    if (sinceReport_ >= kReportEvery || (sinceReport_ % kClockEvery == 0 && Clock::now() - lastReport_ >= kReportInterval))
        Report();
}

void VProgressTracker::Report()
{
    sinceReport_ = 0;
    lastReport_ = Clock::now();
    // done is capped at total.
    if (callback_ && !callback_(std::min(done_, total_), total_))
        throw VCancelled();
}
