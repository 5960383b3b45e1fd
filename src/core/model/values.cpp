#include "values.h"

#include "errors.h"
#include "number_format.h"

#include <algorithm>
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

double VValues::Percentile(int percent) const
{
    // Selecting with a tolerance comparison would not be a strict weak ordering; the exact
    // ordering gives the same value wherever samples are not clustered closer than 0.0001.
    const double position = std::trunc(double(Count()) * double(percent) * 0.01 + 0.5) - 1.0;
    if (!(position >= 0.0) || position >= double(Count()))
        throw VRangeError(QStringLiteral("Values - Index out of bounds... :("));
    const auto index = std::size_t(position);
    std::vector<double> copy(Data(), Data() + values_.size());
    std::nth_element(copy.begin(), copy.begin() + std::ptrdiff_t(index), copy.end());
    return copy[index];
}
