#pragma once

#include <QString>
#include <memory>
#include <vector>

class VPowerQuality;
class VTimeLabels;

// The date-time (days since 30 December 1899) of every sample index of a recording's trends,
// for a time axis and for placing events. Empty when the recording gives no times.
class VSampleTimes {
public:
    VSampleTimes() = default;
    explicit VSampleTimes(std::vector<double> days) : days_(std::move(days)) {}

    // Parsed from the time labels; without labels one interval of (end - start) / count per
    // sample from the start when the recording has both; otherwise empty. `count` is the longest series' sample count.
    static std::shared_ptr<const VSampleTimes> FromRecording(const VPowerQuality& recording, int count);
    // Every label read; empty when one does not read or the times run backwards.
    static VSampleTimes FromLabels(const VTimeLabels& labels);

    bool IsEmpty() const { return days_.empty(); }
    int Count() const { return int(days_.size()); }
    double At(int index) const { return days_[std::size_t(index)]; }
    // Linear between samples, extended past the ends by the neighbouring step.
    double TimeAt(double index) const;
    // The inverse of TimeAt: a fractional sample index.
    double IndexAt(double days) const;
    // The sample nearest to `days`, or -1 when `days` lies outside the recording by more than
    // one sample step (or there are no times).
    int NearestIndex(double days) const;

private:
    std::vector<double> days_;
};

// Reads "dd/MM/yyyy HH:mm:ss", "yyyy/MM/dd HH:mm:ss" ('/', '-' or '.' between date parts,
// optional ".zzz" milliseconds, time optional) quickly; other texts go through the slower
// readers of the model. False when nothing reads it.
bool ParseSampleTime(const QString& text, double& days);
