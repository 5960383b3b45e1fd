/*
 * Tests how VChartPlan turns a recording and a filter mask into a list of charts. It checks which
 * phases pass the mask, which charts exist and in what order, what each filter removes, and the
 * default mask read from the data. The recording built here holds voltage RMS averages on L1, L2
 * and N, voltage maxima on L2 only and a frequency average, four samples each, so the expected
 * titles follow directly from it.
 */
#include "charts/chart_plan.h"
#include "model/ids.h"
#include "model/measurement.h"
#include "model/power_quality.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Masks that let every phase or every statistic through; kFilterTrends is added separately,
// because without it no chart is planned.
constexpr int kAllPhases = kFilterL1 | kFilterL2 | kFilterL3 | kFilterNeutral;
constexpr int kAllStatistics = kFilterAverage | kFilterMinimum | kFilterMaximum;

// Adds count samples of 1.0 for one measurement, phase and statistic; only the presence of data
// matters to the plan.
void AddSeries(VPowerQuality& recording, int id, int phase, VStatistic statistic, int count)
{
    std::vector<float> values(std::size_t(count), 1.0f);
    recording.AddStatisticSamples(id, phase, values.data(), count, statistic);
}

// Voltage RMS on L1, L2 and N with averages, maxima only on L2; frequency on the system phase.
std::unique_ptr<VPowerQuality> Recording()
{
    auto recording = std::make_unique<VPowerQuality>();
    recording->SystemInfo().namingKind = 1;
    for (int phase : {kPhaseL1, kPhaseL2, kPhaseNeutral})
        AddSeries(*recording, MeasureId::kVoltageRms, phase, VStatistic::Average, 4);
    AddSeries(*recording, MeasureId::kVoltageRms, kPhaseL2, VStatistic::Maximum, 4);
    AddSeries(*recording, MeasureId::kFrequency, kPhaseSystem, VStatistic::Average, 4);
    return recording;
}

std::vector<QString> Titles(const VChartPlan& plan)
{
    std::vector<QString> titles;
    for (const VChartPlanEntry* chart : plan.Charts())
        titles.push_back(chart->Title());
    return titles;
}

std::vector<QString> SeriesNames(const VChartPlanEntry& chart)
{
    std::vector<QString> names;
    for (const VChartSeriesPlan& series : chart.series)
        names.push_back(series.name);
    return names;
}

} // namespace

TEST(ChartPlan, SystemPhasePassesWithAnyLineOrNeutralBit)
{
    struct Case {
        int phase;
        int mask;
        bool passes;
    };
    // Phases 0 to 3 pass only when their own bit is set, so phase 3 fails with 0x7. Phase 4 passes
    // with any one of the four low bits but not with higher bits alone. Phases 5, -1 and 6 fail
    // even with 0xFFF.
    const Case cases[] = {
        {0, 0x1, true},  {0, 0x2, false}, {1, 0x2, true},  {2, 0x4, true},  {3, 0x8, true},   {3, 0x7, false},
        {4, 0x1, true},  {4, 0x2, true},  {4, 0x4, true},  {4, 0x8, true},  {4, 0xFF0, false}, {5, 0xFFF, false},
        {-1, 0xFFF, false}, {6, 0xFFF, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VChartPlan::PhasePasses(c.phase, c.mask), c.passes) << "phase " << c.phase << " mask " << c.mask;
}

TEST(ChartPlan, OneChartPerStatisticWithDataInTreeOrder)
{
    const auto recording = Recording();
    // Voltage RMS comes before frequency, and within voltage the MAX chart comes before AVG. There
    // is no MIN chart, because the recording holds no minima.
    const VChartPlan plan = VChartPlan::Build(*recording, VChartPlan::DefaultFilterMask(*recording));
    EXPECT_EQ(Titles(plan), (std::vector<QString>{"Voltage RMS, Trend, MAX", "Voltage RMS, Trend, AVG",
                                                  "Frequency, Trend, AVG"}));
    // The MAX chart keeps the phases without maxima, so that ticking it shows them as empty.
    const VChartPlanEntry& maxima = *plan.Charts().front();
    EXPECT_EQ(SeriesNames(maxima), (std::vector<QString>{"L1", "L2", "N"}));
    // L1 has no maxima, so its series in the MAX chart is empty, while L2's holds its four
    // samples.
    EXPECT_TRUE(maxima.series.front().values->IsEmpty());
    EXPECT_EQ(maxima.series[1].values->Count(), 4);
}

TEST(ChartPlan, FiltersHidePhasesStatisticsAndTrends)
{
    const auto recording = Recording();
    struct Case {
        const char* what;
        int mask;
        std::vector<QString> titles;
    };
    const Case cases[] = {
        {"no trends", kAllPhases | kAllStatistics, {}},
        {"averages only", kAllPhases | kFilterAverage | kFilterTrends, {"Voltage RMS, Trend, AVG", "Frequency, Trend, AVG"}},
        // L2 alone still has maxima; the system phase passes with any phase bit.
        {"L2 only", kFilterL2 | kAllStatistics | kFilterTrends,
         {"Voltage RMS, Trend, MAX", "Voltage RMS, Trend, AVG", "Frequency, Trend, AVG"}},
        // Without L2 no phase that passes has maxima, so there is no MAX chart.
        {"L1 only", kFilterL1 | kAllStatistics | kFilterTrends, {"Voltage RMS, Trend, AVG", "Frequency, Trend, AVG"}},
        {"no phase", kAllStatistics | kFilterTrends, {}},
    };
    // Without kFilterTrends, or with no phase bit, no chart is planned, yet both measurements stay
    // listed.
    for (const Case& c : cases) {
        const VChartPlan plan = VChartPlan::Build(*recording, c.mask);
        EXPECT_EQ(Titles(plan), c.titles) << c.what;
        // Every measurement stays listed, with or without charts.
        EXPECT_EQ(plan.Measurements().size(), 2u) << c.what;
    }
}

TEST(ChartPlan, DefaultMaskFollowsWhatTheRecordingHolds)
{
    const auto recording = Recording();
    // The default groups by statistic and turns on trends, the statistics present (average and
    // maximum) and the phases present (L1, L2 and N). An empty recording gets the grouping bit
    // only.
    EXPECT_EQ(VChartPlan::DefaultFilterMask(*recording),
              kFilterGroupByStatistic | kFilterTrends | kFilterAverage | kFilterMaximum | kFilterL1 | kFilterL2 |
                  kFilterNeutral);
    EXPECT_EQ(VChartPlan::DefaultFilterMask(VPowerQuality()), kFilterGroupByStatistic);
}
