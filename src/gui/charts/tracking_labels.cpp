#include "tracking_labels.h"

#include "model/number_format.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <numeric>
#include <utility>

std::vector<VTrackLabel> LayoutTrackingLabels(const std::vector<VTrackPoint>& points, int spacing, int plotRight,
                                              int plotTop, int plotBottom, int plotLeft)
{
    const std::size_t n = std::min<std::size_t>(points.size(), kMaxTrackedSeries);
    std::vector<VTrackLabel> labels(n);

    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // A bubble sort on purpose: equal values must keep the series order.
    for (std::size_t pass = 0; pass + 1 < n; ++pass)
        for (std::size_t k = 0; k + 1 < n - pass; ++k)
            if (points[order[k]].value < points[order[k + 1]].value)
                std::swap(order[k], order[k + 1]);

    // y[k]: label centre of the k-th largest value, pushed upwards off its neighbours below.
    std::vector<int> y(n);
    for (std::size_t k = 0; k < n; ++k)
        y[k] = points[order[k]].y;
    for (std::size_t k = n >= 2 ? n - 1 : 0; k-- > 0;)
        if (std::abs(y[k] - y[k + 1]) < spacing)
            y[k] = y[k + 1] - spacing;
    for (std::size_t k = n >= 3 ? n - 2 : 0; k-- > 0;)
        if (std::abs(y[k] - y[k + 2]) < spacing)
            y[k] = y[k + 2] - 2 * spacing;

    // Labels that would leave the plot move into it, pushing their neighbours along spacing
    // apart: up from the bottom edge first, then down from the top edge, so that when the plot is
    // too short the upper labels stay readable and the title uncovered.
    const auto half = [&](std::size_t k) { return points[order[k]].textHeight / 2 + 2; };
    bool moved = false;
    for (std::size_t k = n; k-- > 0;) {
        int want = plotBottom - half(k);
        if (moved)
            want = std::min(want, y[k + 1] - spacing);
        moved = y[k] > want;
        if (moved)
            y[k] = want;
    }
    moved = false;
    for (std::size_t k = 0; k < n; ++k) {
        int want = plotTop + half(k);
        if (moved)
            want = std::max(want, y[k - 1] + spacing);
        moved = y[k] < want;
        if (moved)
            y[k] = want;
    }

    for (std::size_t k = 0; k < n; ++k) {
        const VTrackPoint& point = points[order[k]];
        VTrackLabel& label = labels[order[k]];
        label.labelY = y[k];
        label.marker = {point.x - 3, point.y - 3, point.x + 3, point.y + 3};
        label.box.top = label.labelY - point.textHeight / 2 - 2;
        label.box.bottom = label.labelY + point.textHeight / 2 + 2;
        if (point.x > plotRight - point.textWidth - 50) {
            label.box.right = point.x - 5;
            label.box.left = point.x - 5 - point.textWidth - 4;
        } else {
            label.box.left = point.x + 5;
            label.box.right = point.x + 5 + point.textWidth + 4;
        }
        // Near the left edge (a narrow chart) the left side would cover the value axis.
        if (label.box.left < plotLeft) {
            label.box.left = point.x + 5;
            label.box.right = point.x + 5 + point.textWidth + 4;
        }
        if (label.box.right > plotRight) {
            const int width = label.box.right - label.box.left;
            label.box.right = plotRight;
            label.box.left = std::max(plotRight - width, plotLeft);
        }
        label.textLeft = label.box.left + 2;
        label.textTop = label.box.top + 2;
    }
    return labels;
}

QString TrackingLabelText(const QString& timeLabel, int index, const QString& before, double value,
                          const QString& after)
{
    const QString where = timeLabel.isEmpty() ? QString::number(index) : timeLabel;
    return where + before + QStringLiteral(": ") + FormatFixed(value, 3) + after;
}

QColor LightenedLabelColour(const QColor& seriesColour)
{
    const auto lighten = [](int c) { return int(c + 0.35 * (255 - c)); };
    return QColor(lighten(seriesColour.red()), lighten(seriesColour.green()), lighten(seriesColour.blue()));
}
