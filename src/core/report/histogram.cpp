/*
 * Divides a series' range into inner bins across a limit band and outer bins beyond it, counts
 * every sample into them and renders the counts as CSV. VHistogram::Build works out the layout,
 * has VBins::Build lay out the edges, then feeds each sample to VBins::Add. The histogram only
 * points at its VValues, which must stay alive while it is used.
 */
#include "histogram.h"

#include "model/errors.h"
#include "model/number_format.h"
#include "model/values.h"

#include <QSaveFile>
#include <algorithm>
#include <cmath>

void VBins::Build(int n, int lowerOuterCount, int upperOuterCount, double top, double bottom)
{
    const double step = (top - bottom) / n;
    double edge = bottom;
    for (int i = 0; i < n; ++i) {
        const double low = edge;
        edge = edge + step;
        VBin bin(low, edge);
        bin.SetOuter(i < lowerOuterCount || i >= n - upperOuterCount);
        bins_.push_back(bin);
    }
}

const VBin* VBins::Find(double x) const
{
    for (const VBin& bin : bins_)
        if (bin.Contains(x))
            return &bin;
    return nullptr;
}

void VBins::Add(double x)
{
    // Bins are half-open, so a value on a shared edge goes to the upper bin; a value below the
    // first edge, or at or above the last, is counted nowhere, not even in total_.
    for (VBin& bin : bins_)
        if (bin.Contains(x)) {
            bin.Increment();
            ++total_;
            return;
        }
}

int VBins::InnerCount() const
{
    int sum = 0;
    for (const VBin& bin : bins_)
        if (!bin.Outer())
            sum += bin.Count();
    return sum;
}

int VBins::OuterCount() const
{
    int sum = 0;
    for (const VBin& bin : bins_)
        if (bin.Outer())
            sum += bin.Count();
    return sum;
}

int VBins::MaxCount() const
{
    int most = 0;
    for (const VBin& bin : bins_)
        most = std::max(most, bin.Count());
    return most;
}

double VHistogram::GetMinimum() const
{
    // Returns -1 when no series is set or the series is empty.
    return values_ && values_->Minimum() ? values_->Minimum()->Value() : -1.0;
}

double VHistogram::GetMaximum() const
{
    return values_ && values_->Maximum() ? values_->Maximum()->Value() : -1.0;
}

VHistogramProblem VHistogram::Build(int n, double lowerLimit, double upperLimit)
{
    if (!values_ || values_->IsEmpty())
        return VHistogramProblem::NoSamples;
    const double min = values_->Minimum()->Value();
    const double max = values_->Maximum()->Value();
    // A negative limit falls back to the series' extreme, while 0 is a real limit.
    const double L = lowerLimit >= 0 ? lowerLimit : min;
    const double U = upperLimit >= 0 ? upperLimit : max;
    const double inner = U - L;
    if (inner == 0.0)
        return VHistogramProblem::EqualLimits;
    // NaN or infinite limits also end here, since their comparisons fail.
    if (!(inner > 0.0) || !std::isfinite(inner))
        return VHistogramProblem::InvertedLimits;
    const double lowWidth = min < L ? L - min : 0.0;
    const double highWidth = max > U ? max - U : 0.0;
    const double total = inner + lowWidth + highWidth;
    // Each outer side gets its share of n - 4 bins by width, plus two. For example, with n = 20,
    // min 0, max 10 and limits 2 and 8, each side gets ceil(2 * 16 / 10) + 2 = 6, which leaves 8
    // inner bins of width 0.75 running from -2.5 to 12.5.
    const int lowerOuterCount = int(std::ceil(lowWidth * (n - 4) / total)) + 2;
    const int upperOuterCount = int(std::ceil(highWidth * (n - 4) / total)) + 2 + (max == U ? 1 : 0);
    const int innerBins = n - lowerOuterCount - upperOuterCount;
    if (innerBins <= 0)
        return VHistogramProblem::NoInnerBins;
    const double w = inner / innerBins;
    const double bottom = L - lowerOuterCount * w;
    const double top = U + upperOuterCount * w;
    bins_.Build(n, lowerOuterCount, upperOuterCount, top, bottom);

    // The average is taken over every sample, including ones that no bin took.
    double sum = 0.0;
    const double* samples = values_->Data();
    for (int i = 0; i < values_->Count(); ++i) {
        bins_.Add(samples[i]);
        sum += samples[i];
    }
    average_ = sum / values_->Count();
    return VHistogramProblem::None;
}

QByteArray VHistogram::CsvText() const
{
    const QChar dot = QLatin1Char('.');
    QString text = QStringLiteral("band,count,limit\r\n");
    const int most = bins_.MaxCount();
    for (int i = 0; i < bins_.Count(); ++i) {
        const VBin& bin = bins_.GetBin(i);
        const bool previousOuter = i > 0 && bins_.GetBin(i - 1).Outer();
        const int count = bin.Outer() && bin.Count() == 0 ? -1 : bin.Count();
        text += FormatFixed(bin.Low(), 3, dot) + QLatin1Char(',') + QString::number(count) + QLatin1Char(',');
        // The limit column holds the maximum count where an outer run starts, including at the
        // first bin, and 0 where an inner run follows outer bins; other rows leave it empty.
        if (bin.Outer() && !previousOuter)
            text += QString::number(most);
        else if (!bin.Outer() && previousOuter)
            text += QLatin1Char('0');
        text += QStringLiteral("\r\n");
    }
    if (bins_.Count() > 0)
        text += FormatFixed(bins_.Last().High(), 3, dot) + QStringLiteral(",-1,0\r\n");
    return text.toLatin1();
}

void VHistogram::WriteCsv(const QString& path) const
{
    const QByteArray bytes = CsvText();
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, and a short write also counts as a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw VError(QStringLiteral("%1: %2").arg(path, file.errorString()));
}
