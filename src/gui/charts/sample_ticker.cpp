#include "sample_ticker.h"

#include "model/time_labels.h"

#include <QFontMetrics>
#include <cmath>

double VSampleTicker::StepFor(double rangeSize, int pixelWidth, int pixelsPerTick)
{
    const int ticks = std::max(2, pixelWidth / std::max(1, pixelsPerTick));
    const double raw = std::max(1.0, rangeSize / ticks);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double mantissa : {1.0, 2.0, 5.0, 10.0})
        if (mantissa * magnitude >= raw)
            return mantissa * magnitude;
    return 10.0 * magnitude;
}

int VSampleTicker::PixelsPerTick() const
{
    const QFontMetrics metrics(axis_->tickLabelFont());
    // Time stamps stand upright, one text line wide; indexes lie flat and need their width.
    if (labels_ && !labels_->IsEmpty())
        return 3 * metrics.height();
    return metrics.horizontalAdvance(QStringLiteral("0000000")) + 16;
}

double VSampleTicker::getTickStep(const QCPRange& range)
{
    int width = axis_->axisRect() ? axis_->axisRect()->width() : 0;
    // Before the first layout the axis rect is empty; the viewport is a fair guess.
    if (width <= 0 && axis_->parentPlot())
        width = axis_->parentPlot()->viewport().width();
    return StepFor(range.size(), std::max(width, 100), PixelsPerTick());
}

int VSampleTicker::getSubTickCount(double tickStep)
{
    // Sub-ticks only where they fall on whole samples.
    const int step = int(tickStep);
    if (step <= 1)
        return 0;
    if (step == 2)
        return 1;
    return step % 5 == 0 ? 4 : 1;
}

QString VSampleTicker::getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision)
{
    const double rounded = std::round(tick);
    if (labels_ && rounded >= 0 && rounded < labels_->Count() && std::abs(tick - rounded) < 1e-6)
        return labels_->At(int(rounded));
    if (std::abs(tick - rounded) < 1e-6)
        return QString::number(qint64(rounded));
    return QCPAxisTicker::getTickLabel(tick, locale, formatChar, precision);
}
