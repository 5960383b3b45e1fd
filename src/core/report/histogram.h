#pragma once

#include <QString>
#include <vector>

class VValues;

// One bar: samples x with low <= x < high.
class VBin {
public:
    VBin(double low, double high) : low_(low), high_(high) {}
    bool Contains(double x) const { return low_ <= x && x < high_; }
    void Increment() { ++count_; }
    void SetOuter(bool outer) { outer_ = outer; }

    bool Outer() const { return outer_; }
    double Low() const { return low_; }
    double High() const { return high_; }
    int Count() const { return count_; }

private:
    bool outer_ = false;
    double low_;
    double high_;
    int count_ = 0;
};

class VBins {
public:
    // n bins from bottom to top; the first lowerOuterCount and the last upperOuterCount are outer.
    // Edges are accumulated (edge += step), so they carry the rounding of every step before.
    void Build(int n, int lowerOuterCount, int upperOuterCount, double top, double bottom);
    // Counts x in the first bin that holds it; a value in no bin is dropped.
    void Add(double x);
    const VBin* Find(double x) const;

    int Count() const { return int(bins_.size()); }
    const VBin& GetBin(int index) const { return bins_.at(std::size_t(index)); }
    const VBin& First() const { return bins_.front(); }
    const VBin& Last() const { return bins_.back(); }
    int Total() const { return total_; }
    int InnerCount() const;
    int OuterCount() const;
    int MaxCount() const;

private:
    std::vector<VBin> bins_;
    int total_ = 0;
};

// Why a histogram cannot be drawn for a series; None when it was built.
enum class VHistogramProblem { None, NoSamples, EqualLimits, InvertedLimits, NoInnerBins };

class VHistogram {
public:
    explicit VHistogram(int measurementId) : measurementId_(measurementId) {}

    void SetValues(const VValues* values) { values_ = values; }
    // Shares n bins between the band [lowerLimit, upperLimit) and the regions beyond it; a
    // negative limit means none on that side (the series' extreme takes its place). Nothing is
    // built, and the problem is returned, when the series is empty or the band leaves no bin.
    VHistogramProblem Build(int n, double lowerLimit, double upperLimit);

    const VBins& GetBins() const { return bins_; }
    double GetAverage() const { return average_; }
    double GetMinimum() const;
    double GetMaximum() const;
    int MeasurementId() const { return measurementId_; }

    // The data file the histogram template plots: "band,count,limit", one line per bin, a
    // closing line; "." decimals whatever the locale, CR LF lines. Throws VError on failure.
    void WriteCsv(const QString& path) const;
    QByteArray CsvText() const;

private:
    VBins bins_;
    const VValues* values_ = nullptr;
    int measurementId_;
    double average_ = 0.0;
};
