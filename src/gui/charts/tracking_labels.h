#pragma once

#include <QColor>
#include <QString>
#include <climits>
#include <vector>

// One series' point at the tracking index, in screen pixels, with the size of its label text.
struct VTrackPoint {
    double value = 0.0;
    int x = 0;
    int y = 0;
    int textWidth = 0;
    int textHeight = 0;
};

// Edges as the chart draws them: right and bottom are one past the last pixel.
struct VTrackBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct VTrackLabel {
    VTrackBox marker;
    VTrackBox box;
    int labelY = 0; // the label's vertical centre after stacking
    int textLeft = 0;
    int textTop = 0;
};

// Charts never stack more labels than this.
constexpr int kMaxTrackedSeries = 64;

// Where the marker and the value label of each point go. Labels are ordered by value, largest
// first (ties keep their order), and pushed apart so that neighbours sit at least `spacing`
// pixels from each other; a label whose box would reach the plot's right edge goes left of its
// point, unless that would cross plotLeft; a box never reaches past either edge while the plot is
// wide enough. Labels that would leave the plot between plotTop and plotBottom move into it, so
// that none covers the chart's title or axes. Result i belongs to points[i]; points past
// kMaxTrackedSeries get none.
std::vector<VTrackLabel> LayoutTrackingLabels(const std::vector<VTrackPoint>& points, int spacing, int plotRight,
                                              int plotTop = INT_MIN / 2, int plotBottom = INT_MAX / 2,
                                              int plotLeft = INT_MIN / 2);

// "<time label or index><before>: <value with 3 decimals><after>", e.g. "17: 0.998".
QString TrackingLabelText(const QString& timeLabel, int index, const QString& before, double value,
                          const QString& after);

// Each of red, green and blue moved 35 % of the way to white, truncated.
QColor LightenedLabelColour(const QColor& seriesColour);
