#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <vector>

// One sample. Its position in its series is its sample index.
class VValue {
public:
    constexpr VValue() = default;
    constexpr explicit VValue(double value) : value_(value) {}
    constexpr double Value() const { return value_; }
    QString ToString(int precision) const;

private:
    double value_ = 0.0;
};
static_assert(sizeof(VValue) == sizeof(double), "series are stored as contiguous doubles");

// One time series: samples in order, with the positions of the first minimum and maximum.
class VValues {
public:
    int Count() const { return int(values_.size()); }
    bool IsEmpty() const { return values_.empty(); }

    // Appends one sample; NaN is stored as 0.0 so that no NaN ever enters a series.
    void Add(VValue value) { Append(value.Value()); }
    void Append(double value)
    {
        if (value != value)
            value = 0.0;
        const std::size_t index = values_.size();
        values_.push_back(VValue(value));
        if (maxIndex_ < 0 || value > values_[std::size_t(maxIndex_)].Value())
            maxIndex_ = std::ptrdiff_t(index);
        if (minIndex_ < 0 || value < values_[std::size_t(minIndex_)].Value())
            minIndex_ = std::ptrdiff_t(index);
    }
    // Appends `count` 32-bit float samples; returns true when count > 0.
    bool AddSamples(const float* samples, int count);
    void Reserve(int count);

    // Bulk filling for importers that write many samples at known places, from several threads:
    // grows the series by `count` zero samples and returns where they start. The caller writes
    // them (never NaN), may cut the series back with Truncate, and ends with RecomputeExtremes.
    double* AppendZeros(std::size_t count);
    void Truncate(std::size_t count);
    void RecomputeExtremes();

    const VValue& Item(int index) const;
    const VValue* Minimum() const { return minIndex_ < 0 ? nullptr : &values_[std::size_t(minIndex_)]; }
    const VValue* Maximum() const { return maxIndex_ < 0 ? nullptr : &values_[std::size_t(maxIndex_)]; }
    int MinimumIndex() const { return int(minIndex_); }
    int MaximumIndex() const { return int(maxIndex_); }

    // Contiguous access for charts, exports and statistics.
    const double* Data() const { return reinterpret_cast<const double*>(values_.data()); }
    void CopyTo(double* target) const;
    QStringList ToStrings(const QString& unit) const;

    // The order statistic at truncate(Count * percent / 100 + 0.5) - 1 of the ascending values.
    // The series keeps its sample order; the selection runs on a copy.
    double Percentile(int percent) const;

    std::size_t CapacityBytes() const { return values_.capacity() * sizeof(VValue); }

private:
    std::vector<VValue> values_;
    std::ptrdiff_t minIndex_ = -1;
    std::ptrdiff_t maxIndex_ = -1;
};
