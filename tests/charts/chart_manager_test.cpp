/*
 * Tests how VPqaChartManager lays charts out in the chart area and links charts on the tracking
 * list. Layout sizes charts in a grid from the client size and grows the area when the rows do not
 * fit. In LinkedChartsTest, mouse moves over a listed chart set a shared tracking index, and zooms
 * and unzooms on a listed chart are mirrored to the other listed charts. A chart not on the list
 * tracks and zooms on its own, removal also drops a chart from the list, and a chart with no
 * points ignores the mouse.
 */
#include "chart_fixtures.h"

#include <gtest/gtest.h>

using namespace charts_test;

namespace {

// charts is the number of charts to add. rowHeight and areaHeight are the expected row height and
// chart-area height. bounds holds the expected geometry of each chart in order.
struct LayoutCase {
    int charts;
    int rowHeight;
    int areaHeight;
    std::vector<QRect> bounds;
};

TEST(ChartLayout, GridForOneToFiveCharts)
{
    // An odd client size shows that every division truncates.
    constexpr int W = 801, H = 601;
    const std::vector<LayoutCase> cases = {
        {1, 601, 601, {QRect(0, 0, 801, 601)}},
        {2, 300, 601, {QRect(0, 0, 801, 300), QRect(0, 300, 801, 300)}},
        {3, 300, 601, {QRect(0, 0, 400, 300), QRect(400, 0, 400, 300), QRect(0, 300, 400, 300)}},
        {4, 300, 601, {QRect(0, 0, 400, 300), QRect(400, 0, 400, 300), QRect(0, 300, 400, 300), QRect(400, 300, 400, 300)}},
        {5, 300, 900,
         {QRect(0, 0, 400, 300), QRect(400, 0, 400, 300), QRect(0, 300, 400, 300), QRect(400, 300, 400, 300),
          QRect(0, 600, 400, 300)}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.charts << " charts");
        // A fresh page for each case, so no charts carry over between cases.
        TrendsPage page;
        for (int i = 0; i < c.charts; ++i) {
            auto chart = std::make_unique<VPqaChart>(&page.chartArea);
            chart->SetTitle(QString::number(i));
            page.manager.AddChart(std::move(chart));
        }
        page.manager.SetClientSize(W, H);
        page.manager.Layout();
        EXPECT_EQ(page.manager.RowHeight(), c.rowHeight);
        EXPECT_EQ(page.chartArea.height(), c.areaHeight);
        for (int i = 0; i < c.charts; ++i)
            EXPECT_EQ(page.manager.ChartAt(i)->Widget()->geometry(), c.bounds[std::size_t(i)]) << "chart " << i;
    }
}

TEST(ChartLayout, ChartAreaShrinksBackWhenTheLastChartGoes)
{
    TrendsPage page;
    std::vector<VPqaChart*> charts;
    for (int i = 0; i < 6; ++i)
        charts.push_back(page.manager.AddChart(std::make_unique<VPqaChart>(&page.chartArea)));
    page.manager.SetClientSize(800, 600);
    page.manager.Layout();
    // Six charts in two columns need three rows of 300, which is taller than the 600-pixel client.
    EXPECT_EQ(page.chartArea.height(), 900);
    for (VPqaChart* chart : charts)
        page.manager.RemoveChart(chart);
    page.manager.Layout();
    // With no charts left, the area returns to the client height and keeps no minimum height.
    EXPECT_EQ(page.chartArea.height(), 600);
    EXPECT_EQ(page.chartArea.minimumHeight(), 0);
}

// Three charts of 1000 samples side by side at the same size; A and B are listed for tracking.
class LinkedChartsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<double> values(1000);
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = double(i % 50);
        for (const char* title : {"A", "B", "C"}) {
            auto chart = std::make_unique<VPqaChart>(&page.chartArea);
            chart->SetTitle(QString::fromLatin1(title));
            chart->AddSeries(QStringLiteral("L1"), values.data(), int(values.size()));
            charts.push_back(page.manager.AddChart(std::move(chart)));
        }
        // A 1200 x 800 client holds the three charts in two columns and two rows.
        page.manager.SetClientSize(1200, 800);
        page.manager.Layout();
        // The area is shown and each plot replotted so the axis rects have real geometry before
        // PlotPoint and IndexAtPixel read them.
        page.chartArea.show();
        for (VPqaChart* chart : charts)
            chart->Plot()->replot();
        page.manager.AddToTracking(charts[0]);
        page.manager.AddToTracking(charts[1]);
    }
    QCPRange Range(int chart) const { return charts[std::size_t(chart)]->Plot()->xAxis->range(); }
    QPoint PlotPoint(int chart, double fraction) const
    {
        const QRect area = charts[std::size_t(chart)]->Plot()->axisRect()->rect();
        // fraction runs from 0 at the axis rect's left edge to 1 at its right edge, at the rect's
        // vertical centre.
        return QPoint(area.left() + int(fraction * area.width()), area.center().y());
    }
    QWidget* Plot(int chart) const { return charts[std::size_t(chart)]->Plot(); }

    TrendsPage page;
    std::vector<VPqaChart*> charts;
};

TEST_F(LinkedChartsTest, ListedChartsShareTheTrackingIndex)
{
    const QPoint at = PlotPoint(0, 0.25);
    const int expected = charts[0]->IndexAtPixel(at.x());
    ASSERT_GT(expected, 0);
    SendMouse(Plot(0), QEvent::MouseMove, at);
    EXPECT_EQ(page.manager.TrackIndex(), expected);
    EXPECT_EQ(charts[0]->TrackIndex(), expected);
    EXPECT_EQ(charts[1]->TrackIndex(), expected);
    // Chart C is not on the tracking list, so it keeps its initial index of 0.
    EXPECT_EQ(charts[2]->TrackIndex(), 0);

    // The unlisted chart moves alone.
    SendMouse(Plot(2), QEvent::MouseMove, PlotPoint(2, 0.75));
    EXPECT_GT(charts[2]->TrackIndex(), expected);
    EXPECT_EQ(charts[0]->TrackIndex(), expected);
    EXPECT_EQ(charts[1]->TrackIndex(), expected);

    // Positions left or right of the plot area clamp to its first and last sample.
    SendMouse(Plot(1), QEvent::MouseMove, QPoint(0, 10));
    EXPECT_EQ(charts[0]->TrackIndex(), 0);
    SendMouse(Plot(1), QEvent::MouseMove, QPoint(Plot(1)->width() - 1, 10));
    EXPECT_EQ(charts[0]->TrackIndex(), 999);
}

TEST_F(LinkedChartsTest, TrackingMoveRepaintsOnlyTheTrackingLayer)
{
    int fullReplots = 0;
    QObject::connect(charts[0]->Plot(), &QCustomPlot::beforeReplot, [&fullReplots] { ++fullReplots; });
    SendMouse(Plot(0), QEvent::MouseMove, PlotPoint(0, 0.5));
    SendMouse(Plot(0), QEvent::MouseMove, PlotPoint(0, 0.6));
    // A move must not trigger a full replot. It repaints only the buffered tracking layer.
    EXPECT_EQ(fullReplots, 0);
    EXPECT_EQ(charts[0]->TrackingLayer()->mode(), QCPLayer::lmBuffered);
}

TEST_F(LinkedChartsTest, HorizontalZoomIsMirroredOnceToListedChartsOnly)
{
    int zoomsOfA = 0;
    QObject::connect(charts[0], &VPqaChart::zoomed, [&zoomsOfA] { ++zoomsOfA; });
    // The 40-pixel vertical offset gives the drag a height, so it is a rectangle rather than a
    // flat line.
    const QPoint from = PlotPoint(0, 0.2), to = PlotPoint(0, 0.4) + QPoint(0, 40);
    QCPAxis* axis = charts[0]->Plot()->xAxis;
    const QCPRange expected(axis->pixelToCoord(from.x()), axis->pixelToCoord(to.x()));
    const QCPRange unzoomedC = Range(2);

    Drag(Plot(0), from, to);
    // Chart A emits zoomed once, not again when the mirror comes back to it.
    EXPECT_EQ(zoomsOfA, 1);
    EXPECT_DOUBLE_EQ(Range(0).lower, expected.lower);
    EXPECT_DOUBLE_EQ(Range(0).upper, expected.upper);
    EXPECT_DOUBLE_EQ(Range(1).lower, expected.lower);
    EXPECT_DOUBLE_EQ(Range(1).upper, expected.upper);
    EXPECT_EQ(Range(2), unzoomedC);
    // The user's rectangle zooms the value axis too; the mirror is horizontal only.
    EXPECT_NE(charts[0]->Plot()->yAxis->range(), charts[1]->Plot()->yAxis->range());
    EXPECT_TRUE(charts[0]->Notify());
    EXPECT_TRUE(charts[1]->Notify());

    // Dragging right to left undoes the zoom of both.
    Drag(Plot(1), to, from);
    // All three charts share the same data, so the unzoomed C's range is the full range that A and
    // B should return to.
    EXPECT_EQ(Range(0), unzoomedC);
    EXPECT_EQ(Range(1), unzoomedC);
}

TEST_F(LinkedChartsTest, DoubleClickUnzoomsListedChartsAndUnlistedChartsZoomAlone)
{
    Drag(Plot(2), PlotPoint(2, 0.1), PlotPoint(2, 0.3));
    EXPECT_TRUE(charts[2]->IsZoomed());
    EXPECT_FALSE(charts[0]->IsZoomed());
    EXPECT_FALSE(charts[1]->IsZoomed());

    Drag(Plot(0), PlotPoint(0, 0.5), PlotPoint(0, 0.9));
    ASSERT_TRUE(charts[1]->IsZoomed());
    // A double-click on either listed chart unzooms both listed charts. The unlisted chart C keeps
    // its own zoom.
    SendMouse(Plot(1), QEvent::MouseButtonDblClick, PlotPoint(1, 0.5));
    EXPECT_FALSE(charts[0]->IsZoomed());
    EXPECT_FALSE(charts[1]->IsZoomed());
    EXPECT_TRUE(charts[2]->IsZoomed());

    // A click is not a zoom.
    Drag(Plot(0), PlotPoint(0, 0.5), PlotPoint(0, 0.5) + QPoint(1, 0));
    EXPECT_FALSE(charts[0]->IsZoomed());
}

TEST_F(LinkedChartsTest, RemovingAChartDropsItFromTheTrackingList)
{
    page.manager.RemoveChart(charts[0]);
    EXPECT_EQ(page.TrackedTitles(), QStringList({"B"}));
    EXPECT_EQ(page.manager.FindByTitle("A"), nullptr);
    // Removing null is ignored, and the two remaining charts stay.
    page.manager.RemoveChart(nullptr);
    EXPECT_EQ(page.manager.ChartCount(), 2);
}

TEST(ChartTracking, ChartWithEmptySeriesIgnoresTheMouse)
{
    TrendsPage page;
    auto chart = std::make_unique<VPqaChart>(&page.chartArea);
    chart->AddSeries(QStringLiteral("L1"), nullptr, 0);
    // Sets the index by hand first. With no points, the mouse move must leave it at 7.
    chart->SetTrackIndex(7);
    VPqaChart* raw = page.manager.AddChart(std::move(chart));
    page.manager.SetClientSize(400, 300);
    page.manager.Layout();
    SendMouse(raw->Plot(), QEvent::MouseMove, QPoint(200, 150));
    EXPECT_EQ(raw->TrackIndex(), 7);
    EXPECT_FALSE(raw->HasPoints());
}

} // namespace
