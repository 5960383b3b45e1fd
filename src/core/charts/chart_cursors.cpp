/*
 * Turns chart series into cursor readouts and CSV exports. RangeStatistics sums the finite values
 * between two indices, and SampleText names an index by its time, label or number. CursorReadout
 * builds the one- or two-cursor table from both, and VisibleRangeCsv and SaveVisibleRangeCsv write
 * a range of samples as semicolon-separated text. Series are read through raw pointers with
 * counts; an index outside a series or a non-finite value counts as missing.
 */
#include "chart_cursors.h"

#include "model/errors.h"
#include "model/number_format.h"
#include "model/time_labels.h"
#include "sample_times.h"
#include "time_ticks.h"

#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace {

// False for a null series, an index out of range, or a NaN or infinite value.
bool HasNumber(const VCursorSeries& series, int index)
{
    return series.values && index >= 0 && index < series.count && std::isfinite(series.values[index]);
}

QString ValueText(double value, const QString& unit)
{
    return unit.isEmpty() ? FormatFixed(value, 3) : FormatFixed(value, 3) + QLatin1Char(' ') + unit;
}

const QString kMissing = QStringLiteral("-");

} // namespace

// Example: values {1, NaN, 3, 5} with from 3 and to 0 are swapped to 0..3; the NaN is skipped,
// giving count 3, minimum 1, maximum 5 and mean 3. A null pointer, or count 0 (which clamps `to`
// to -1), yields count 0 with all values zero.
VRangeStatistics RangeStatistics(const double* values, int count, int from, int to)
{
    VRangeStatistics result;
    if (!values)
        return result;
    if (from > to)
        std::swap(from, to);
    from = std::max(from, 0);
    to = std::min(to, count - 1);
    double sum = 0.0;
    for (int i = from; i <= to; ++i) {
        const double v = values[i];
        if (!std::isfinite(v))
            continue;
        // The first finite value seeds the minimum and maximum, so the default zeros never take
        // part.
        if (result.count == 0) {
            result.minimum = result.maximum = v;
        } else {
            result.minimum = std::min(result.minimum, v);
            result.maximum = std::max(result.maximum, v);
        }
        sum += v;
        ++result.count;
    }
    if (result.count > 0)
        result.mean = sum / result.count;
    return result;
}

QString SampleText(int index, const VSampleTimes* times, const VTimeLabels* labels)
{
    // Times are preferred over labels. An index outside the times falls back to the labels, then
    // to "#index".
    if (times && index >= 0 && index < times->Count())
        return SampleTimeText(times->At(index));
    if (labels && index >= 0 && index < labels->Count())
        return labels->At(index);
    return QStringLiteral("#%1").arg(index);
}

VReadoutTable CursorReadout(const std::vector<VCursorSeries>& series, const QString& unit, int a, int b,
                            const VSampleTimes* times, const VTimeLabels* labels)
{
    VReadoutTable table;
    const auto value = [&](const VCursorSeries& s, int index) {
        return HasNumber(s, index) ? ValueText(s.values[index], unit) : kMissing;
    };
    // A negative b means only cursor A is set. Index a is not checked here; a missing sample
    // simply reads "-".
    if (b < 0) {
        table.header = {QString(), QStringLiteral("A")};
        table.rows.push_back({QStringLiteral("Time"), SampleText(a, times, labels)});
        for (const VCursorSeries& s : series)
            table.rows.push_back({s.name, value(s, a)});
        return table;
    }
    table.header = {QString(),           QStringLiteral("A"),   QStringLiteral("B"),  QStringLiteral("B - A"),
                    QStringLiteral("Mean"), QStringLiteral("Min"), QStringLiteral("Max")};
    QString delta;
    // Sample times are in days, so the difference is scaled to seconds; two samples half a day
    // apart give 43200 s. Without usable times, the gap is given in samples and can be negative
    // when b < a.
    if (times && a >= 0 && b >= 0 && a < times->Count() && b < times->Count())
        delta = DurationText((times->At(b) - times->At(a)) * 86'400.0);
    else
        delta = QStringLiteral("%1 samples").arg(b - a);
    table.rows.push_back({QStringLiteral("Time"), SampleText(a, times, labels), SampleText(b, times, labels), delta,
                          QString(), QString(), QString()});
    for (const VCursorSeries& s : series) {
        QStringList row{s.name, value(s, a), value(s, b)};
        // The difference needs numbers at both cursors, otherwise it reads "-".
        row << (HasNumber(s, a) && HasNumber(s, b) ? ValueText(s.values[b] - s.values[a], unit) : kMissing);
        // The statistics cover both cursors and everything between them, in either order; an
        // all-missing range shows "-" three times.
        const VRangeStatistics stats = RangeStatistics(s.values, s.count, a, b);
        if (stats.count > 0)
            row << ValueText(stats.mean, unit) << ValueText(stats.minimum, unit) << ValueText(stats.maximum, unit);
        else
            row << kMissing << kMissing << kMissing;
        table.rows.push_back(row);
    }
    return table;
}

QByteArray VisibleRangeCsv(const std::vector<VCursorSeries>& series, const QString& unit, int from, int to,
                           const VSampleTimes* times, const VTimeLabels* labels)
{
    if (from > to)
        std::swap(from, to);
    // The range is clamped to the longest series, so shorter series leave empty fields on the
    // later lines.
    int count = 0;
    for (const VCursorSeries& s : series)
        count = std::max(count, s.values ? s.count : 0);
    from = std::max(from, 0);
    to = std::min(to, count - 1);
    QString text = QStringLiteral("Time");
    for (const VCursorSeries& s : series)
        text += QLatin1Char(';') + (unit.isEmpty() ? s.name : s.name + QStringLiteral(" (") + unit + QLatin1Char(')'));
    text += QStringLiteral("\r\n");
    // The text is encoded as UTF-8, heading first and then line by line.
    QByteArray out = text.toUtf8();
    for (int i = from; i <= to; ++i) {
        QString line = SampleText(i, times, labels);
        for (const VCursorSeries& s : series) {
            line += QLatin1Char(';');
            if (HasNumber(s, i))
                line += FormatFixed(s.values[i], 6, QLatin1Char('.'));
        }
        line += QStringLiteral("\r\n");
        out += line.toUtf8();
    }
    return out;
}

void SaveVisibleRangeCsv(const QString& fileName, const std::vector<VCursorSeries>& series, const QString& unit,
                         int from, int to, const VSampleTimes* times, const VTimeLabels* labels)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file untouched.
    QSaveFile file(fileName);
    const QByteArray data = VisibleRangeCsv(series, unit, from, to, times, labels);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw VError(QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
}

// Returns -1 for empty times or text that does not parse as a sample time; otherwise it returns
// NearestIndex for the parsed day value.
int EventSampleIndex(const QString& eventDateText, const VSampleTimes& times)
{
    double days = 0.0;
    if (times.IsEmpty() || !ParseSampleTime(eventDateText, days))
        return -1;
    return times.NearestIndex(days);
}
