/*
 * Checks how the chart tree view maps a recording and a filter mask onto tree nodes, and what
 * clicking those nodes does to charts and check states. TrendsPage bundles the tree widget, the
 * view, the chart manager and the tracking list. Each test first calls Rebuild, which fills the
 * tree, and only then looks up nodes by their path of texts. It then toggles nodes and compares
 * node states, chart titles in creation order, and series names with hand-worked expectations.
 * Charts exist only while some node under their statistic node is checked, and the ancestors'
 * states follow their children.
 */
#include "chart_fixtures.h"

#include "charts/sample_times.h"

#include <gtest/gtest.h>

using namespace charts_test;

namespace {

const QString kVoltage = QStringLiteral("Voltage RMS");
// Chart titles join measurement, chart kind and statistic with ", ". The manager is searched by
// these exact strings.
const QString kMaxTitle = QStringLiteral("Voltage RMS, Trend, MAX");
const QString kAvgTitle = QStringLiteral("Voltage RMS, Trend, AVG");

// Voltage RMS: L1, L2, L3 and N with maxima and averages, no minima; Current RMS: averages only.
std::unique_ptr<VPowerQuality> VoltageAndCurrent()
{
    // Voltage RMS is added first, so it becomes top-level item 0 and Measurement(0) of the
    // recording; later tests rely on both.
    return RecordingBuilder()
        .Ramps(kVoltageRms, {0, 1, 2, 3}, {VStatistic::Maximum, VStatistic::Average})
        .Ramps(kCurrentRms, {0, 1, 2}, {VStatistic::Average})
        .Build();
}

// Each test gets a fresh recording from SetUp and a fresh page. The view only holds a raw pointer
// into the recording. Because recording is declared before page, the page is destroyed before the
// recording it points into.
class ChartTreeTest : public ::testing::Test {
protected:
    void SetUp() override { recording = VoltageAndCurrent(); }
    // The mask selects which statistics, phases and chart kinds get nodes. Rebuilding replaces the
    // whole tree.
    void Rebuild(int mask) { page.view.Rebuild(recording.get(), mask); }
    void Click(const QStringList& path)
    {
        QTreeWidgetItem* node = page.Node(path);
        // A fatal assertion in a void helper returns only from Click. The test goes on, with the
        // missing path recorded in the failure text.
        ASSERT_NE(node, nullptr) << path.join(QLatin1Char('/')).toStdString();
        page.view.Toggle(node);
    }

    std::unique_ptr<VPowerQuality> recording;
    TrendsPage page;
};

// Without the trends bit, each measurement keeps its top-level node in recording order but gets no
// children, so there is nothing under it to check.
TEST_F(ChartTreeTest, MaskWithoutTrendsLeavesBareMeasurementNodes)
{
    Rebuild(kEverything & ~kFilterTrends);
    ASSERT_EQ(page.tree.topLevelItemCount(), 2);
    EXPECT_EQ(page.tree.topLevelItem(0)->text(0), kVoltage);
    EXPECT_EQ(page.tree.topLevelItem(1)->text(0), QStringLiteral("Current RMS"));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(page.tree.topLevelItem(i)->childCount(), 0);
        EXPECT_EQ(VPqaChartTreeView::StateIndex(page.tree.topLevelItem(i)), VPqaChartTreeView::kUnchecked);
    }
}

TEST_F(ChartTreeTest, TreeShapeFollowsStatisticsAndPhaseFilter)
{
    // Neutral filtered out, minima asked for but absent.
    Rebuild(kEverything & ~kFilterNeutral);
    QTreeWidgetItem* trend = page.Node({kVoltage, "Trend"});
    ASSERT_NE(trend, nullptr);
    ASSERT_EQ(trend->childCount(), 2);
    EXPECT_EQ(trend->child(0)->text(0), "MAX");
    EXPECT_EQ(trend->child(1)->text(0), "AVG");
    // Detail exposes the metadata stored on a node: its kind, statistic, measurement and chart
    // kind.
    const VTreeViewItemDetail* max = VPqaChartTreeView::Detail(trend->child(0));
    EXPECT_TRUE(max->IsKind(VTreeViewItemDetail::kStatisticNode));
    EXPECT_TRUE(max->IsStatistic(VStatistic::Maximum));
    EXPECT_TRUE(max->IsMeasurement(kVoltageRms));
    EXPECT_TRUE(max->IsChartKind(VTreeViewItemDetail::kTrendChart));
    QStringList phases;
    for (int i = 0; i < trend->child(0)->childCount(); ++i)
        phases << trend->child(0)->child(i)->text(0);
    EXPECT_EQ(phases, QStringList({"L1", "L2", "L3"}));
    // The phase node points at the recording's own storage: measurement 0, phase index 1 (L2),
    // Maximum. The pointer comparison proves no copy is made.
    EXPECT_EQ(VPqaChartTreeView::Detail(page.Node({kVoltage, "Trend", "MAX", "L2"}))->Values(),
              &recording->Measurement(0).PhaseAt(1).Maximum());
    // Without the Maximum bit the MAX branch goes.
    Rebuild(kEverything & ~kFilterMaximum);
    EXPECT_EQ(page.Node({kVoltage, "Trend", "MAX"}), nullptr);
    EXPECT_NE(page.Node({kVoltage, "Trend", "AVG"}), nullptr);
}

// Clicking a measurement checks its whole subtree. It builds one chart per statistic node, with
// one series per phase node that passed the filter, so N is absent here.
TEST_F(ChartTreeTest, CheckingMeasurementCreatesChartPerStatisticAndSeriesPerPassingPhase)
{
    Rebuild(kEverything & ~kFilterNeutral);
    Click({kVoltage});
    EXPECT_EQ(page.Titles(), QStringList({kMaxTitle, kAvgTitle}));
    EXPECT_EQ(page.SeriesNames(kMaxTitle), QStringList({"L1", "L2", "L3"}));
    EXPECT_EQ(page.SeriesNames(kAvgTitle), QStringList({"L1", "L2", "L3"}));
    // The first series of the MAX chart holds 10 points.
    EXPECT_EQ(page.manager.FindByTitle(kMaxTitle)->PointCount(0), 10);
    for (const QStringList& path : {QStringList{kVoltage}, {kVoltage, "Trend"}, {kVoltage, "Trend", "AVG", "L3"}})
        EXPECT_EQ(page.State(path), VPqaChartTreeView::kChecked);
    // The other measurement is untouched by the click.
    EXPECT_EQ(page.State({"Current RMS"}), VPqaChartTreeView::kUnchecked);
}

// Checking one phase creates only its statistic's chart, with a single series, and leaves the
// parent partly checked.
TEST_F(ChartTreeTest, UncheckingOnlyCheckedPhaseRemovesItsChart)
{
    Rebuild(kEverything);
    Click({kVoltage, "Trend", "MAX", "L2"});
    ASSERT_EQ(page.Titles(), QStringList({kMaxTitle}));
    EXPECT_EQ(page.SeriesNames(kMaxTitle), QStringList({"L2"}));
    EXPECT_EQ(page.State({kVoltage, "Trend", "MAX"}), VPqaChartTreeView::kPartlyChecked);
    // The chart is tracked first, so the test can show that destroying it also drops its tracking
    // entry.
    page.manager.AddToTracking(page.manager.FindByTitle(kMaxTitle));

    Click({kVoltage, "Trend", "MAX", "L2"});
    EXPECT_TRUE(page.Titles().isEmpty());
    EXPECT_TRUE(page.TrackedTitles().isEmpty());
    // The statistic node forgets its chart pointer once the chart is destroyed.
    EXPECT_EQ(VPqaChartTreeView::Detail(page.Node({kVoltage, "Trend", "MAX"}))->Chart(), nullptr);
    for (const QStringList& path : {QStringList{kVoltage}, {kVoltage, "Trend"}, {kVoltage, "Trend", "MAX"}})
        EXPECT_EQ(page.State(path), VPqaChartTreeView::kUnchecked);
}

// States of measurement, "Trend", "MAX", "AVG" and "MAX"/"L1" after each click, and the charts.
struct ClickStep {
    QStringList path;
    int measurement, trend, max, avg, maxL1;
    QStringList charts;
    int maxSeries;
};

// The steps build on each other. Step 0 checks MAX and its three phases while AVG stays unchecked,
// so Trend and the measurement are partly checked. Step 2 drops L1, leaving MAX partial with 2
// series. Step 4 makes a new MAX chart after AVG, so the titles read AVG then MAX. Step 6 checks
// the measurement too, because Trend is its only child under this mask.
TEST_F(ChartTreeTest, AncestorStatesFollowMixedClicks)
{
    Rebuild(kEverything & ~kFilterNeutral);
    // Short aliases keep the table rows readable.
    constexpr int U = VPqaChartTreeView::kUnchecked, P = VPqaChartTreeView::kPartlyChecked, C = VPqaChartTreeView::kChecked;
    const std::vector<ClickStep> steps = {
        {{kVoltage, "Trend", "MAX"}, P, P, C, U, C, {kMaxTitle}, 3},
        {{kVoltage, "Trend", "AVG"}, C, C, C, C, C, {kMaxTitle, kAvgTitle}, 3},
        {{kVoltage, "Trend", "MAX", "L1"}, P, P, P, C, U, {kMaxTitle, kAvgTitle}, 2},
        // A partly checked node is unchecked by a click, with its whole subtree.
        {{kVoltage, "Trend", "MAX"}, P, P, U, C, U, {kAvgTitle}, 0},
        {{kVoltage, "Trend", "MAX", "L1"}, P, P, P, C, C, {kAvgTitle, kMaxTitle}, 1},
        {{kVoltage}, U, U, U, U, U, {}, 0},
        {{kVoltage, "Trend"}, C, C, C, C, C, {kMaxTitle, kAvgTitle}, 3},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const ClickStep& step = steps[i];
        // Every failure inside the loop reports the step index and clicked path.
        SCOPED_TRACE(testing::Message() << "step " << i << ": " << step.path.join('/').toStdString());
        Click(step.path);
        EXPECT_EQ(page.State({kVoltage}), step.measurement);
        EXPECT_EQ(page.State({kVoltage, "Trend"}), step.trend);
        EXPECT_EQ(page.State({kVoltage, "Trend", "MAX"}), step.max);
        EXPECT_EQ(page.State({kVoltage, "Trend", "AVG"}), step.avg);
        EXPECT_EQ(page.State({kVoltage, "Trend", "MAX", "L1"}), step.maxL1);
        EXPECT_EQ(page.Titles(), step.charts);
        EXPECT_EQ(page.SeriesNames(kMaxTitle).size(), step.maxSeries);
    }
}

// Phase index 4 appears as "System" and passes only when kFilterNeutral is set. With no phase bit
// at all, Frequency gets no Trend node.
TEST(PhaseFilter, SystemPhaseNodeAppearsUnderNeutralOnlyMask)
{
    auto recording = RecordingBuilder().Ramps(kFrequency, {4}, {VStatistic::Average}).Build();
    TrendsPage page;
    page.view.Rebuild(recording.get(), kFilterNeutral | kFilterAverage |
                                           kFilterTrends);
    EXPECT_NE(page.Node({"Frequency", "Trend", "AVG", "System"}), nullptr);
    page.view.Rebuild(recording.get(), kFilterAverage | kFilterTrends);
    EXPECT_EQ(page.Node({"Frequency", "Trend"}), nullptr);
}

// Rebuilding destroys every chart in the manager, but the tracking list keeps its title entries.
TEST_F(ChartTreeTest, RebuildDestroysChartsButKeepsTrackingList)
{
    Rebuild(kEverything);
    Click({kVoltage});
    // Tracking a measurement node lists each chart beneath it, in the order MAX, AVG.
    page.view.AddToTracking(page.Node({kVoltage}));
    ASSERT_EQ(page.TrackedTitles(), QStringList({kMaxTitle, kAvgTitle}));
    Rebuild(kEverything);
    EXPECT_EQ(page.manager.ChartCount(), 0);
    EXPECT_EQ(page.TrackedTitles(), QStringList({kMaxTitle, kAvgTitle}));
}

TEST_F(ChartTreeTest, DoubleClickRuleListsExistingChartsOnce)
{
    Rebuild(kEverything);
    // Only MAX has a chart; the "Trend" node lists it and skips AVG.
    Click({kVoltage, "Trend", "MAX"});
    page.view.AddToTracking(page.Node({kVoltage, "Trend"}));
    EXPECT_EQ(page.TrackedTitles(), QStringList({kMaxTitle}));
    Click({kVoltage, "Trend", "AVG"});
    // The measurement node stands for "Trend": MAX is listed already, AVG is added.
    page.view.AddToTracking(page.Node({kVoltage}));
    EXPECT_EQ(page.TrackedTitles(), QStringList({kMaxTitle, kAvgTitle}));
    // Phase nodes list nothing; a statistic node its own chart.
    page.trackingList.clear();
    page.view.AddToTracking(page.Node({kVoltage, "Trend", "AVG", "L1"}));
    EXPECT_TRUE(page.TrackedTitles().isEmpty());
    page.view.AddToTracking(page.Node({kVoltage, "Trend", "AVG"}));
    EXPECT_EQ(page.TrackedTitles(), QStringList({kAvgTitle}));

    // Removing an entry leaves the chart; an entry without a chart stays.
    page.trackingList.addItem(QStringLiteral("No such chart"));
    // Item 1 is the entry with no matching chart, so the call reports false and keeps it. Item 0
    // is the AVG title, so its entry goes and the chart stays.
    EXPECT_FALSE(page.manager.RemoveTrackingItem(page.trackingList.item(1)));
    EXPECT_TRUE(page.manager.RemoveTrackingItem(page.trackingList.item(0)));
    EXPECT_EQ(page.TrackedTitles(), QStringList({"No such chart"}));
    EXPECT_NE(page.manager.FindByTitle(kAvgTitle), nullptr);
}

// Real mouse events go through the viewport: a press and release on the text must not toggle,
// while one on the check box toggles once and emits chartsChanged once.
TEST_F(ChartTreeTest, ReleaseOnCheckBoxTogglesAndReleaseOnTextDoesNot)
{
    Rebuild(kEverything);
    // The widget must be shown, sized and expanded so the MAX row has an on-screen rectangle to
    // click.
    page.tree.resize(300, 400);
    page.tree.show();
    page.tree.expandAll();
    int changed = 0;
    QObject::connect(&page.view, &VPqaChartTreeView::chartsChanged, [&changed] { ++changed; });
    QTreeWidgetItem* max = page.Node({kVoltage, "Trend", "MAX"});
    const QRect box = page.view.CheckBoxRect(max);
    ASSERT_TRUE(box.isValid());
    // This guards that the box centre hits MAX, so a miss cannot pass for the click rule.
    ASSERT_EQ(page.tree.itemAt(box.center()), max);

    // The point lies 30 pixels right of the box on the same row, which is still the MAX item but
    // not its box.
    const QPoint onText(box.right() + 30, box.center().y());
    SendMouse(page.tree.viewport(), QEvent::MouseButtonPress, onText);
    SendMouse(page.tree.viewport(), QEvent::MouseButtonRelease, onText);
    EXPECT_EQ(page.State({kVoltage, "Trend", "MAX"}), VPqaChartTreeView::kUnchecked);
    EXPECT_EQ(changed, 0);

    SendMouse(page.tree.viewport(), QEvent::MouseButtonPress, box.center());
    SendMouse(page.tree.viewport(), QEvent::MouseButtonRelease, box.center());
    EXPECT_EQ(page.State({kVoltage, "Trend", "MAX"}), VPqaChartTreeView::kChecked);
    EXPECT_EQ(page.Titles(), QStringList({kMaxTitle}));
    EXPECT_EQ(changed, 1);
}

// The same recording is built without and then with 10 time labels, and the chart must follow the
// recording in each case.
TEST(ChartTreeLabels, SeriesGetTimeLabelsWhenTheRecordingHasThem)
{
    for (bool withLabels : {false, true}) {
        RecordingBuilder builder;
        builder.Ramps(kVoltageRms, {0}, {VStatistic::Average});
        if (withLabels)
            builder.TimeLabels(10);
        auto recording = builder.Build();
        TrendsPage page;
        page.view.Rebuild(recording.get(), kEverything);
        page.view.Toggle(page.Node({kVoltage}));
        const VPqaChart* chart = page.manager.FindByTitle(QStringLiteral("Voltage RMS, Trend, AVG"));
        ASSERT_NE(chart, nullptr);
        // The series borrows the recording's label list when there is one, and has none otherwise.
        EXPECT_EQ(chart->SeriesLabels(0), withLabels ? &recording->TimeLabels() : nullptr);
        // Time stamps become a date-time axis whose labels lie flat.
        EXPECT_EQ(chart->Plot()->xAxis->tickLabelRotation(), 0);
        // Sample times exist only with labels, and then count 10.
        EXPECT_EQ(chart->SampleTimes() ? chart->SampleTimes()->Count() : 0, withLabels ? 10 : 0);
        EXPECT_EQ(chart->Unit(), QStringLiteral("Vrms"));
    }
}

} // namespace
