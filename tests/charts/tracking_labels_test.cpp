/*
 * Checks tracking-label layout, label text and colour, peak drawing under adaptive sampling, and
 * the sample-based axis ticker. LayoutTrackingLabels takes one point per series (value, pixel x
 * and y, text width and height), a vertical spacing and the plot edges. It returns labels with a
 * box, text origin, marker and labelY, which the tests compare with traced numbers. The rendering
 * test paints a million-sample chart into an image and probes pixels. The ticker tests check
 * StepFor and that generated ticks fall on whole samples with their time-label texts.
 */
#include "charts/pqa_chart.h"
#include "charts/sample_ticker.h"
#include "charts/tracking_labels.h"

#include <QImage>
#include "model/time_labels.h"
#include <gtest/gtest.h>

namespace {

// The default 60 by 13 text size is what the box arithmetic in the tests below assumes.
VTrackPoint Point(double value, int x, int y, int width = 60, int height = 13)
{
    return VTrackPoint{value, x, y, width, height};
}

// Label Ys come back in input order, so each expectation is per input series, not sorted.
std::vector<int> LabelYs(const std::vector<VTrackLabel>& labels)
{
    std::vector<int> ys;
    for (const VTrackLabel& label : labels)
        ys.push_back(label.labelY);
    return ys;
}

struct StackCase {
    const char* name;
    std::vector<VTrackPoint> points;
    std::vector<int> labelYs;
};

// With points 5.0 at y=205 and 5.1 at y=200, the gap of 5 is under 16. The larger value moves to
// 205-16=189, and the smaller stays at 205. Equal values stack upward from the last, so the first
// series ends highest. A gap of exactly 16 leaves both alone.
TEST(TrackingLabels, LabelsStackSpacingApartInValueOrder)
{
    constexpr int kSpacing = 16;
    const std::vector<StackCase> cases = {
        {"two equal values", {Point(5, 100, 200), Point(5, 100, 200)}, {184, 200}},
        {"three equal values", {Point(5, 100, 200), Point(5, 100, 200), Point(5, 100, 200)}, {168, 184, 200}},
        // The larger value's label moves up, whichever series it is.
        {"close values, larger second", {Point(5.0, 100, 205), Point(5.1, 100, 200)}, {205, 189}},
        {"far apart values stay", {Point(1, 100, 300), Point(3, 100, 100), Point(2, 100, 200)}, {300, 100, 200}},
        {"exactly spacing apart stays", {Point(2, 100, 184), Point(1, 100, 200)}, {184, 200}},
        {"single series", {Point(1, 100, 50)}, {50}},
        {"no series", {}, {}},
    };
    for (const StackCase& c : cases)
        EXPECT_EQ(LabelYs(LayoutTrackingLabels(c.points, kSpacing, 1000)), c.labelYs) << c.name;
}

// With width 60, a box is 64 wide, with 2 pixels of padding on each side. At x=390, 390 <=
// 500-60-50, so the box starts at 395. At x=391 the box ends at 386, left of the point.
TEST(TrackingLabels, BoxGoesLeftOfPointsNearTheRightEdge)
{
    const int plotRight = 500;
    // Right of the point while x <= plotRight - width - 50.
    const auto labels = LayoutTrackingLabels({Point(1, 390, 100, 60, 13), Point(2, 391, 300, 60, 13)}, 16, plotRight);
    EXPECT_EQ(labels[0].box.left, 395);
    EXPECT_EQ(labels[0].box.right, 395 + 64);
    EXPECT_EQ(labels[1].box.right, 386);
    EXPECT_EQ(labels[1].box.left, 386 - 64);
    // Halves truncate: 13 / 2 = 6.
    EXPECT_EQ(labels[0].box.top, 100 - 6 - 2);
    EXPECT_EQ(labels[0].box.bottom, 100 + 6 + 2);
    EXPECT_EQ(labels[0].textLeft, labels[0].box.left + 2);
    EXPECT_EQ(labels[0].textTop, labels[0].box.top + 2);
    // The marker stays on the point even when the label moves.
    EXPECT_EQ(labels[1].marker.left, 391 - 3);
    EXPECT_EQ(labels[1].marker.bottom, 300 + 3);
}

// The trailing arguments are the top, bottom and left plot edges, and INT_MIN/2 and INT_MAX/2 keep
// the vertical edges out of play. For width 120, a box is 124 wide. At x=160, a left-hand box
// would run 31..155 past the left edge at 100, so it goes right of the point and is pulled back to
// end at most at 250.
TEST(TrackingLabels, BoxesNeverCoverTheValueAxes)
{
    // A narrow plot from 100 to 250: a point near the right edge whose left-hand box would reach
    // past the left axis keeps its box right of the point, moved in from the right edge.
    const auto labels = LayoutTrackingLabels({Point(1, 160, 100, 120, 13)}, 16, 250, INT_MIN / 2, INT_MAX / 2, 100);
    EXPECT_GE(labels[0].box.left, 100);
    EXPECT_LE(labels[0].box.right, 250);
    EXPECT_EQ(labels[0].box.right - labels[0].box.left, 124) << "the box keeps its width";
    // Room on the left: unchanged.
    const auto roomy = LayoutTrackingLabels({Point(1, 240, 100, 60, 13)}, 16, 250, INT_MIN / 2, INT_MAX / 2, 100);
    // At x=240 with width 60, the left-hand box spans 171..235, which clears 100, so it stays put.
    EXPECT_EQ(roomy[0].box.right, 235);
}

// The top edge is 20 and the bottom edge 400. Three equal points at 30 would stack at -2, 14 and
// 30. The top label must sit at or below 20+8=28, so the stack shifts down to 28, 44, 60. A label
// at 398 is capped at 400-8=392.
TEST(TrackingLabels, LabelsStayInsideThePlot)
{
    // Height 13: a box reaches 8 above and below its centre.
    const std::vector<VTrackPoint> nearTop = {Point(5, 100, 30), Point(5, 100, 30), Point(5, 100, 30)};
    EXPECT_EQ(LabelYs(LayoutTrackingLabels(nearTop, 16, 1000, 20, 400)), (std::vector<int>{28, 44, 60}));
    const std::vector<VTrackPoint> nearBottom = {Point(5, 100, 398)};
    EXPECT_EQ(LabelYs(LayoutTrackingLabels(nearBottom, 16, 1000, 20, 400)), (std::vector<int>{392}));
    // A stack at the top and a lone label at the bottom each move in alone.
    const std::vector<VTrackPoint> spread = {Point(5, 100, 30), Point(5, 100, 30), Point(1, 100, 399)};
    EXPECT_EQ(LabelYs(LayoutTrackingLabels(spread, 16, 1000, 20, 400)), (std::vector<int>{28, 44, 392}));
    // Taller than the plot: the top label stays inside.
    const std::vector<VTrackPoint> tall = {Point(5, 100, 30), Point(5, 100, 30), Point(5, 100, 30)};
    // When the stack cannot fit, the top label keeps its place at the top edge.
    EXPECT_EQ(LabelYs(LayoutTrackingLabels(tall, 16, 1000, 20, 40)).front(), 28);
}

TEST(TrackingLabels, AtMostSixtyFourSeriesGetLabels)
{
    // Seventy points yield labels only up to kMaxTrackedSeries, and the rest are dropped.
    std::vector<VTrackPoint> points(70, Point(1, 10, 10));
    EXPECT_EQ(LayoutTrackingLabels(points, 16, 1000).size(), std::size_t(kMaxTrackedSeries));
}

// An empty time label falls back to the sample index. The value is printed with three decimals.
// The suffix follows the index, and the unit follows the value, each bringing its own leading
// space.
TEST(TrackingLabels, TextStartsWithTimeLabelOrIndex)
{
    EXPECT_EQ(TrackingLabelText(QString(), 17, QString(), 0.998, QString()), "17: 0.998");
    EXPECT_EQ(TrackingLabelText("12/05/2026 10:15:00", 17, QString(), 229.8744, QString()), "12/05/2026 10:15:00: 229.874");
    EXPECT_EQ(TrackingLabelText(QString(), 3, " L1", -1.5, " V"), "3 L1: -1.500 V");
}

TEST(TrackingLabels, FillIsTheSeriesColourLightened)
{
    // The expected numbers fit each channel moving 35% of the way to 255, with the fraction
    // dropped: 0 gives 89, and 100 gives 154.
    EXPECT_EQ(LightenedLabelColour(QColor(0, 0, 0)), QColor(89, 89, 89));
    EXPECT_EQ(LightenedLabelColour(QColor(255, 0, 100)), QColor(255, 89, 154));
    EXPECT_EQ(LightenedLabelColour(QColor(255, 255, 255)), QColor(255, 255, 255));
}

// Thousands of samples share a pixel column; a lone spike and a lone dip must still show.
TEST(ChartRendering, PeaksSurviveAdaptiveSampling)
{
    constexpr int kCount = 1'000'000;
    std::vector<double> values(kCount, 0.0);
    values[500'000] = 100.0;
    values[250'000] = -100.0;
    VPqaChart chart(nullptr);
    // Tracking labels are hidden, so only the graph line can darken pixels.
    chart.SetTrackingVisible(false);
    QCPGraph* graph = chart.AddSeries(QStringLiteral("L1"), values.data(), kCount);
    graph->setPen(QPen(Qt::black, 1));
    // The legend is hidden so it cannot cover a probed spot.
    chart.Plot()->legend->setVisible(false);

    QImage image(1200, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is read.
        QCPPainter painter(&image);
        chart.Plot()->toPainter(&painter, image.width(), image.height());
    }
    // The probe looks for any pixel with a grey level below 128 in a 5 by 5 window around the data
    // point's pixel.
    const auto darkNear = [&](double key, double value) {
        const int x = int(chart.Plot()->xAxis->coordToPixel(key));
        const int y = int(chart.Plot()->yAxis->coordToPixel(value));
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                if (image.rect().contains(x + dx, y + dy) && qGray(image.pixel(x + dx, y + dy)) < 128)
                    return true;
        return false;
    };
    EXPECT_TRUE(darkNear(500'000, 100.0));
    EXPECT_TRUE(darkNear(250'000, -100.0));
    // As a control, there is no spike at sample 750,000, so the probe must not find dark pixels
    // there.
    EXPECT_FALSE(darkNear(750'000, 100.0));
}

} // namespace

namespace {

struct StepCase {
    double range;
    int width;
    int pixelsPerTick;
    double step;
};

// The steps are in samples and never fall below 1. Most cases fit rounding range × pixelsPerTick /
// width up to the next 1, 2 or 5 step: for example, 999×45/1200 ≈ 37.5 gives 50, and 199×80/575 ≈
// 27.7 gives 50.
TEST(SampleTicker, StepsAreWholeSamplesOfOneTwoOrFive)
{
    const std::vector<StepCase> cases = {
        {999'999, 1200, 45, 50'000}, {999, 1200, 45, 50}, {10, 1000, 45, 1}, {0.5, 1000, 45, 1}, {199, 575, 80, 50},
        {100, 100, 1000, 50},
    };
    for (const StepCase& c : cases)
        EXPECT_EQ(VSampleTicker::StepFor(c.range, c.width, c.pixelsPerTick), c.step) << c.range << " over " << c.width;
}

TEST(SampleTicker, TimeLabelsNameTheirSamplesAndStayApart)
{
    VTimeLabels labels;
    for (int i = 0; i < 1000; ++i)
        labels.Append(QStringLiteral("label %1").arg(i));
    std::vector<double> values(1000, 1.0);
    VPqaChart chart(nullptr);
    chart.AddSeriesWithLabels(QStringLiteral("L1"), values.data(), &labels, 1000);
    // The layout has to run before coordToPixel and the axis range reflect the 1200-pixel width.
    chart.SetBounds(QRect(0, 0, 1200, 400));
    chart.Plot()->EnsureLayout();

    QCPAxis* axis = chart.Plot()->xAxis;
    QVector<double> ticks, subTicks;
    QVector<QString> texts;
    axis->ticker()->generate(axis->range(), QLocale::c(), QLatin1Char('g'), 6, ticks, &subTicks, &texts);
    ASSERT_GE(ticks.size(), 5);
    const double spacing = axis->coordToPixel(ticks[1]) - axis->coordToPixel(ticks[0]);
    // Neighbouring ticks are at least two label heights apart, so their texts do not overlap.
    EXPECT_GE(spacing, 2 * QFontMetrics(axis->tickLabelFont()).height());
    for (int i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i], std::round(ticks[i]));
        // Ticks that fall on a real sample show that sample's label; ticks outside 0..999 are not
        // checked.
        if (ticks[i] >= 0 && ticks[i] < 1000) {
            EXPECT_EQ(texts[i], labels.At(int(ticks[i])));
        }
    }
}

} // namespace
