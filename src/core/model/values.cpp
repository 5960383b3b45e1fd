#include "values.h"

#include "errors.h"
#include "number_format.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>

QString VValue::ToString(int precision) const
{
    return FormatFixed(value_, precision);
}

bool VValues::AddSamples(const float* samples, int count)
{
    if (count <= 0 || samples == nullptr)
        return false;
    values_.reserve(values_.size() + std::size_t(count));
    for (int i = 0; i < count; ++i)
        Append(double(samples[i]));
    return true;
}

void VValues::Reserve(int count)
{
    if (count > 0)
        values_.reserve(std::size_t(count));
}

double* VValues::AppendUnwritten(std::size_t count)
{
    const std::size_t start = values_.size();
    values_.resize(start + count);
    return reinterpret_cast<double*>(values_.data()) + start;
}

void VValues::Truncate(std::size_t count)
{
    if (count < values_.size())
        values_.resize(count);
}

void VValues::SetExtremes(int minimumIndex, int maximumIndex)
{
    if (values_.empty()) {
        minIndex_ = maxIndex_ = -1;
        return;
    }
    if (minimumIndex < 0 || minimumIndex >= Count() || maximumIndex < 0 || maximumIndex >= Count())
        throw VRangeError(QStringLiteral("Values - Index out of bounds... :("));
    minIndex_ = minimumIndex;
    maxIndex_ = maximumIndex;
}

const VValue& VValues::Item(int index) const
{
    if (index < 0 || index >= Count())
        throw VRangeError(QStringLiteral("Values - Index out of bounds... :("));
    return values_[std::size_t(index)];
}

void VValues::CopyTo(double* target) const
{
    std::copy_n(Data(), values_.size(), target);
}

QStringList VValues::ToStrings(const QString& unit) const
{
    QStringList lines;
    lines.reserve(Count());
    const QChar point = DisplayDecimalPoint();
    for (const VValue& value : values_) {
        QString line = FormatFixed(value.Value(), 3, point);
        if (!unit.isEmpty())
            line += QLatin1Char(' ') + unit;
        lines.append(line);
    }
    return lines;
}

namespace {

// Maps a double to an unsigned key with the same order (NaN never enters a series).
inline std::uint64_t OrderKey(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return (bits >> 63) ? ~bits : bits | (std::uint64_t(1) << 63);
}

// The k-th smallest value (0-based) by radix selection on the order keys: each pass counts one
// 16-bit digit of the keys that share the digits chosen so far, so the series is only read,
// never copied or reordered, until the candidates are few.
double SelectKth(const double* data, std::size_t count, std::size_t k)
{
    constexpr int kDigitBits = 16;
    constexpr std::size_t kBuckets = std::size_t(1) << kDigitBits;
    constexpr std::size_t kFewEnough = 1 << 16;
    std::vector<std::uint32_t> histogram(kBuckets);
    std::uint64_t prefix = 0;
    int prefixBits = 0;
    std::size_t candidates = count;

    while (prefixBits < 64 && candidates > kFewEnough) {
        std::fill(histogram.begin(), histogram.end(), 0);
        const int shift = 64 - prefixBits - kDigitBits;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t key = OrderKey(data[i]);
            if (prefixBits == 0 || (key >> (64 - prefixBits)) == prefix)
                ++histogram[(key >> shift) & (kBuckets - 1)];
        }
        std::size_t bucket = 0;
        while (k >= histogram[bucket]) {
            k -= histogram[bucket];
            ++bucket;
        }
        prefix = (prefix << kDigitBits) | bucket;
        prefixBits += kDigitBits;
        candidates = histogram[bucket];
    }

    std::vector<double> chosen;
    chosen.reserve(candidates);
    for (std::size_t i = 0; i < count; ++i)
        if (prefixBits == 0 || (OrderKey(data[i]) >> (64 - prefixBits)) == prefix)
            chosen.push_back(data[i]);
    std::nth_element(chosen.begin(), chosen.begin() + std::ptrdiff_t(k), chosen.end());
    return chosen[k];
}

// Sampling selection: a sorted sample brackets the k-th value, one pass counts what lies below
// the bracket and gathers what lies inside it. Returns false when the bracket missed (then the
// radix selection answers).
bool SelectBySample(const double* data, std::size_t count, std::size_t k, double& result)
{
    constexpr std::size_t kSample = 65536;
    if (count < 16 * kSample)
        return false;
    std::vector<double> sample(kSample);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (double& value : sample) {
        state = state * 6364136223846793005ull + 1442695040888963407ull; // deterministic LCG
        value = data[(state >> 33) % count];
    }
    std::sort(sample.begin(), sample.end());
    const double rank = double(k) / double(count) * double(kSample);
    const double spread = 4.0 * std::sqrt(double(kSample));
    const auto lowIndex = std::size_t(std::clamp(rank - spread, 0.0, double(kSample - 1)));
    const auto highIndex = std::size_t(std::clamp(rank + spread, 0.0, double(kSample - 1)));
    const double low = sample[lowIndex];
    const double high = sample[highIndex];

    std::size_t below = 0;
    std::vector<double> inside;
    inside.reserve(count / kSample * (highIndex - lowIndex + 1) * 2);
    const std::size_t limit = count / 4;
    for (std::size_t i = 0; i < count; ++i) {
        const double value = data[i];
        if (value < low) {
            ++below;
        } else if (value <= high) {
            inside.push_back(value);
            if (inside.size() > limit) // heavy ties: the bracket does not narrow anything
                return false;
        }
    }
    if (k < below || k >= below + inside.size())
        return false;
    const auto at = inside.begin() + std::ptrdiff_t(k - below);
    std::nth_element(inside.begin(), at, inside.end());
    result = *at;
    return true;
}

} // namespace

double VValues::Percentile(int percent) const
{
    // Selecting with a tolerance comparison would not be a strict weak ordering; the exact
    // ordering gives the same value wherever samples are not clustered closer than 0.0001.
    const double position = std::trunc(double(Count()) * double(percent) * 0.01 + 0.5) - 1.0;
    if (!(position >= 0.0) || position >= double(Count()))
        throw VRangeError(QStringLiteral("Values - Index out of bounds... :("));
    const auto k = std::size_t(position);
    double result = 0.0;
    if (SelectBySample(Data(), values_.size(), k, result))
        return result;
    return SelectKth(Data(), values_.size(), k);
}
