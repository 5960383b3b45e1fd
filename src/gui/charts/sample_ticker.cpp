/*
 * VSampleTicker places and labels ticks on a sample-index axis. The step comes from StepFor, given
 * the axis width and the width of the widest expected label, and sub-ticks from getSubTickCount.
 * When at least two sample times are known, generate instead asks ChooseTimeTicks for date-time
 * ticks and maps each back to a sample index. Otherwise getTickLabel shows a whole tick as its
 * text label or its index.
 */
#include "sample_ticker.h"

#include "charts/sample_times.h"
#include "charts/time_ticks.h"
#include "model/time_labels.h"

#include <QFontMetrics>
#include <cmath>

double VSampleTicker::StepFor(double rangeSize, int pixelWidth, int pixelsPerTick)
{
    // At least two ticks fit, whatever the widths. E.g. a range of 730 samples, 500 pixels and 90
    // pixels a tick give 5 ticks, a raw step of 146 and magnitude 100.
    const int ticks = std::max(2, pixelWidth / std::max(1, pixelsPerTick));
    const double raw = std::max(1.0, rangeSize / ticks);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    // The first 1, 2 or 5 times the magnitude that reaches the raw step wins: 146 gives 200.
    for (double mantissa : {1.0, 2.0, 5.0, 10.0})
        if (mantissa * magnitude >= raw)
            return mantissa * magnitude;
    return 10.0 * magnitude;
}

int VSampleTicker::PixelsPerTick() const
{
    const QFontMetrics metrics(axis_->tickLabelFont());
    // Every label lies flat; the widest line is a date or a whole time stamp.
    if (times_ && !times_->IsEmpty())
        return metrics.horizontalAdvance(QStringLiteral("00/00/0000")) + 16;
    if (labels_ && !labels_->IsEmpty())
        return metrics.horizontalAdvance(labels_->At(0)) + 16;
    return metrics.horizontalAdvance(QStringLiteral("0000000")) + 16;
}

int VSampleTicker::AxisWidth() const
{
    // The width never falls below 100 pixels, so the tick count stays bounded when nothing is laid
    // out yet.
    int width = axis_->axisRect() ? axis_->axisRect()->width() : 0;
    // Before the first layout the axis rect is empty; the viewport is a fair guess.
    if (width <= 0 && axis_->parentPlot())
        width = axis_->parentPlot()->viewport().width();
    return std::max(width, 100);
}

double VSampleTicker::getTickStep(const QCPRange& range)
{
    return StepFor(range.size(), AxisWidth(), PixelsPerTick());
}

void VSampleTicker::generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
                             QVector<double>& ticks, QVector<double>* subTicks, QVector<QString>* tickLabels)
{
    if (!times_ || times_->Count() < 2) {
        QCPAxisTicker::generate(range, locale, formatChar, precision, ticks, subTicks, tickLabels);
        return;
    }
    const VTimeTickPlan plan =
        ChooseTimeTicks(times_->TimeAt(range.lower), times_->TimeAt(range.upper), AxisWidth(), PixelsPerTick());
    // Sub-tick and label vectors are cleared and sub-ticks are not refilled, so date-time axes
    // draw no sub-ticks.
    ticks.clear();
    if (subTicks)
        subTicks->clear();
    if (tickLabels)
        tickLabels->clear();
    for (const VTimeTick& tick : plan.ticks) {
        ticks.push_back(times_->IndexAt(tick.days));
        if (tickLabels)
            tickLabels->push_back(tick.label);
    }
}

int VSampleTicker::getSubTickCount(double tickStep)
{
    // Sub-ticks only where they fall on whole samples.
    const int step = int(tickStep);
    if (step <= 1)
        return 0;
    if (step == 2)
        return 1;
    // A step of 5 or 10 gets four sub-ticks; 10 puts one every 2 samples.
    return step % 5 == 0 ? 4 : 1;
}

QString VSampleTicker::getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision)
{
    const double rounded = std::round(tick);
    // A text label is used only for a tick within 1e-6 of a whole index inside the label list.
    if (labels_ && rounded >= 0 && rounded < labels_->Count() && std::abs(tick - rounded) < 1e-6)
        return labels_->At(int(rounded));
    if (std::abs(tick - rounded) < 1e-6)
        return QString::number(qint64(rounded));
    return QCPAxisTicker::getTickLabel(tick, locale, formatChar, precision);
}
