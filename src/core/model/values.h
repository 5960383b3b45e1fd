#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <memory>
#include <utility>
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

// The standard allocator, except that growing a series by a count leaves the new samples
// unwritten: a bulk writer fills them, so their memory is touched once, by the writer.
template <typename T>
struct VUnwrittenAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = VUnwrittenAllocator<U>;
    };
    VUnwrittenAllocator() = default;
    template <typename U>
    VUnwrittenAllocator(const VUnwrittenAllocator<U>&) noexcept
    {
    }
    template <typename U>
    void construct(U*) noexcept
    {
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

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
    // grows the series by `count` samples left unwritten and returns where they start. The
    // caller writes every one it keeps (never NaN), cuts the series back with Truncate to what it
    // wrote, and ends with SetExtremes: the positions of the first smallest and the first
    // largest sample, which it noted while writing.
    double* AppendUnwritten(std::size_t count);
    void Truncate(std::size_t count);
    void SetExtremes(int minimumIndex, int maximumIndex);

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
    std::vector<VValue, VUnwrittenAllocator<VValue>> values_;
    std::ptrdiff_t minIndex_ = -1;
    std::ptrdiff_t maxIndex_ = -1;
};
