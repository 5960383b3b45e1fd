#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// A visible range of sample indexes on a chart's time axis.
struct VKeyRange {
    double lower = 0.0;
    double upper = 1.0;
    double Size() const { return upper - lower; }
    bool operator==(const VKeyRange&) const = default;
};

// Zooming never shows less than this many sample steps, nor more than the whole recording.
inline constexpr double kMinimumVisibleSteps = 10.0;

// `wanted` moved and shrunk into `full`, kept at least `minimumSpan` wide (or `full` when that
// is narrower).
VKeyRange ClampKeyRange(VKeyRange wanted, VKeyRange full, double minimumSpan = kMinimumVisibleSteps);
// Scales the range by `factor` (< 1 zooms in) keeping `anchor` (the key under the pointer) at
// the same place on screen, then clamps.
VKeyRange ZoomKeyRange(VKeyRange current, double anchor, double factor, VKeyRange full,
                       double minimumSpan = kMinimumVisibleSteps);
// Shifts the range by `delta` keys without leaving `full` (the width stays).
VKeyRange PanKeyRange(VKeyRange current, double delta, VKeyRange full);
// The factor of one wheel step: 120 eighths of a degree forward zoom in by 0.8, backward out
// by 1 / 0.8; other deltas scale likewise.
double WheelZoomFactor(int angleDelta);
// The range shown around an event at sample `index`: `halfWidth` samples each side, clamped.
VKeyRange EventKeyRange(int index, VKeyRange full, double halfWidth);

// Worst-case minimum and maximum of any index range of a series in about sqrt-time: per block of
// samples its minimum and maximum, so that fitting the value axis after a zoom step does not
// walk millions of samples. NaNs are skipped.
class VMinMaxIndex {
public:
    static constexpr int kBlock = 1024;

    VMinMaxIndex() = default;
    VMinMaxIndex(const double* values, int count);

    // Minimum and maximum of values[from .. to] (inclusive, clamped to the series); false when
    // the range holds no number.
    bool Query(int from, int to, double& minimum, double& maximum) const;
    int Count() const { return count_; }

private:
    const double* values_ = nullptr;
    int count_ = 0;
    std::vector<std::pair<double, double>> blocks_;
};

// Whether the neutral's line needs an axis of its own: when the phases' and the neutral's value
// ranges, together, cover less than half of the span they make up (127 V phases next to a 1 V
// neutral), one of them would be drawn as a flat line.
bool NeedsOwnAxis(double phaseMinimum, double phaseMaximum, double otherMinimum, double otherMaximum);
