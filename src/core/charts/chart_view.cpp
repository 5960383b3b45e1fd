/*
 * Pure helpers for a trend chart's axes: clamping, zooming and panning a visible index range
 * inside the full one, turning wheel steps into zoom factors, and centring on an event.
 * ZoomKeyRange and EventKeyRange both end in ClampKeyRange, so the ranges they return lie inside
 * `full` and are at least the minimum span wide, or as wide as `full` when that is narrower.
 * VMinMaxIndex keeps only a pointer to the series plus per-block extremes, so the series must
 * outlive it and must not change after construction. Its Query joins partial scans at the two ends
 * with whole-block extremes in between.
 */
#include "chart_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

VKeyRange ClampKeyRange(VKeyRange wanted, VKeyRange full, double minimumSpan)
{
    if (wanted.upper < wanted.lower)
        std::swap(wanted.lower, wanted.upper);
    const double fullSize = full.Size();
    // The lower bound is min(minimumSpan, fullSize), so a full range narrower than the minimum
    // span is shown whole. A NaN wanted edge makes size NaN, and the whole range is returned.
    double size = std::clamp(wanted.Size(), std::min(minimumSpan, fullSize), fullSize);
    if (!std::isfinite(size))
        return full;
    const double centre = (wanted.lower + wanted.upper) / 2;
    VKeyRange result{centre - size / 2, centre + size / 2};
    // The size is kept while the range is shifted inside: in full 0..100, wanted -4..6 becomes
    // 0..10, and wanted 95..105 becomes 90..100.
    if (result.lower < full.lower)
        result = {full.lower, full.lower + size};
    if (result.upper > full.upper)
        result = {full.upper - size, full.upper};
    return result;
}

VKeyRange ZoomKeyRange(VKeyRange current, double anchor, double factor, VKeyRange full, double minimumSpan)
{
    // A zero, negative, NaN or infinite factor leaves the range as it is.
    if (!(factor > 0) || !std::isfinite(factor))
        return current;
    const double fullSize = full.Size();
    const double wantedSize = std::clamp(current.Size() * factor, std::min(minimumSpan, fullSize), fullSize);
    // The anchor keeps its share of the width on either side.
    const double share = current.Size() > 0 ? (anchor - current.lower) / current.Size() : 0.5;
    const VKeyRange scaled{anchor - share * wantedSize, anchor + (1 - share) * wantedSize};
    return ClampKeyRange(scaled, full, minimumSpan);
}

VKeyRange PanKeyRange(VKeyRange current, double delta, VKeyRange full)
{
    // The width is capped to the full range's width, so the two shifts below leave the range
    // inside `full`. Unlike ClampKeyRange, no minimum span is enforced here.
    const double size = std::min(current.Size(), full.Size());
    VKeyRange moved{current.lower + delta, current.lower + delta + size};
    if (moved.lower < full.lower)
        moved = {full.lower, full.lower + size};
    if (moved.upper > full.upper)
        moved = {full.upper - size, full.upper};
    return moved;
}

double WheelZoomFactor(int angleDelta)
{
    // An angleDelta of 120 gives 0.8, -120 gives 1.25 and 240 gives 0.64. A zero delta gives 1,
    // which leaves the range unchanged.
    return std::pow(0.8, angleDelta / 120.0);
}

VKeyRange EventKeyRange(int index, VKeyRange full, double halfWidth)
{
    return ClampKeyRange({index - halfWidth, index + halfWidth}, full);
}

// A null pointer or a negative count gives an empty index whose Query always returns false.
VMinMaxIndex::VMinMaxIndex(const double* values, int count) : values_(values), count_(values ? std::max(count, 0) : 0)
{
    // This is a ceiling division: 2500 values make 3 blocks, and the last one holds 452. A block
    // of only NaNs keeps +inf/-inf, which the min/max merge in Query passes over.
    const int blocks = (count_ + kBlock - 1) / kBlock;
    blocks_.resize(std::size_t(blocks));
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (int b = 0; b < blocks; ++b) {
        double minimum = inf, maximum = -inf;
        const int end = std::min(count_, (b + 1) * kBlock);
        for (int i = b * kBlock; i < end; ++i) {
            const double v = values_[i];
            // NaN fails both comparisons and is skipped.
            if (v < minimum)
                minimum = v;
            if (v > maximum)
                maximum = v;
        }
        blocks_[std::size_t(b)] = {minimum, maximum};
    }
}

bool VMinMaxIndex::Query(int from, int to, double& minimum, double& maximum) const
{
    if (from > to)
        std::swap(from, to);
    from = std::max(from, 0);
    to = std::min(to, count_ - 1);
    constexpr double inf = std::numeric_limits<double>::infinity();
    double lo = inf, hi = -inf;
    const auto scan = [&](int a, int b) {
        for (int i = a; i <= b; ++i) {
            const double v = values_[i];
            if (v < lo)
                lo = v;
            if (v > hi)
                hi = v;
        }
    };
    if (from <= to) {
        // firstFull is the first block starting at or after `from`, and lastFull is the last block
        // ending at or before `to`. Example: from 1000 to 3100 gives firstFull 1 and lastFull 2,
        // so 1000..1023 and 3072..3100 are scanned and blocks 1 and 2 are read from the table.
        const int firstFull = (from + kBlock - 1) / kBlock;
        const int lastFull = (to + 1) / kBlock - 1;
        // No whole block lies inside, for example 10..500, so the range is scanned directly.
        if (firstFull > lastFull) {
            scan(from, to);
        } else {
            scan(from, firstFull * kBlock - 1);
            for (int b = firstFull; b <= lastFull; ++b) {
                lo = std::min(lo, blocks_[std::size_t(b)].first);
                hi = std::max(hi, blocks_[std::size_t(b)].second);
            }
            scan((lastFull + 1) * kBlock, to);
        }
    }
    // lo stays above hi only when the clamped range is empty or holds nothing but NaNs.
    if (lo > hi)
        return false;
    minimum = lo;
    maximum = hi;
    return true;
}

bool NeedsOwnAxis(double phaseMinimum, double phaseMaximum, double otherMinimum, double otherMaximum)
{
    const double lower = std::min(phaseMinimum, otherMinimum);
    const double upper = std::max(phaseMaximum, otherMaximum);
    const double span = upper - lower;
    // A zero or non-finite span (all four values equal, or infinite inputs) never asks for an own
    // axis.
    if (!(span > 0) || !std::isfinite(span))
        return false;
    // covered is the length of the union of the two ranges. Example: phases 120..130 and neutral
    // 0..2 give span 130, overlap 0 and covered 12, which is below 65, so the neutral gets its own
    // axis.
    const double overlap = std::max(0.0, std::min(phaseMaximum, otherMaximum) - std::max(phaseMinimum, otherMinimum));
    const double covered = (phaseMaximum - phaseMinimum) + (otherMaximum - otherMinimum) - overlap;
    return covered < 0.5 * span;
}
