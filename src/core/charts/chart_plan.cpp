/*
 * Builds the chart tree for a recording: one node per measurement and, under it, a Trend chart for
 * each statistic the filter mask enables. Each chart holds one series per phase that passes the
 * mask. DefaultFilterMask derives a starting mask from what the recording holds, Build applies a
 * mask, and Charts flattens the tree into pointers into the plan.
 */
#include "chart_plan.h"

#include "model/names.h"
#include "model/power_quality.h"

namespace {

struct StatisticBranch {
    VStatistic statistic;
    int maskBit;
    const char* text;
};
// Order of the statistic nodes under "Trend".
constexpr StatisticBranch kBranches[] = {
    {VStatistic::Maximum, kFilterMaximum, "MAX"},
    {VStatistic::Average, kFilterAverage, "AVG"},
    {VStatistic::Minimum, kFilterMinimum, "MIN"},
};

} // namespace

QString VChartPlanEntry::Title() const
{
    return measurementName + QStringLiteral(", Trend, ") + statisticText;
}

bool VChartPlan::PhasePasses(int phase, int filterMask)
{
    // Phases 0 to 3 each need their own bit. Phase 4 passes when any of those four bits is set;
    // for example, a mask with only L2 passes phase 4 but not phase 0.
    static constexpr int kPhaseBits[] = {kFilterL1, kFilterL2, kFilterL3, kFilterNeutral,
                                         kFilterL1 | kFilterL2 | kFilterL3 | kFilterNeutral};
    return phase >= 0 && phase < 5 && (kPhaseBits[phase] & filterMask) != 0;
}

int VChartPlan::DefaultFilterMask(const VPowerQuality& recording)
{
    // Grouping by statistic is always on; the other bits are added only when the recording has
    // matching content.
    int mask = kFilterGroupByStatistic;
    for (int m = 0; m < recording.MeasurementCount(); ++m) {
        const VMeasurement& measurement = recording.Measurement(m);
        if (VChartCapability::Has(measurement.Id(), VChartCapability::Trend))
            mask |= kFilterTrends;
        for (int p = 0; p < measurement.PhaseCount(); ++p) {
            const VPhase& phase = measurement.PhaseAt(p);
            if (!phase.Average().IsEmpty())
                mask |= kFilterAverage;
            if (!phase.Minimum().IsEmpty())
                mask |= kFilterMinimum;
            if (!phase.Maximum().IsEmpty())
                mask |= kFilterMaximum;
            // A phase box is checked and enabled when the phase is present at all.
            if (phase.Number() >= 0 && phase.Number() <= 3)
                mask |= 1 << phase.Number();
        }
    }
    return mask;
}

VChartPlan VChartPlan::Build(const VPowerQuality& recording, int filterMask)
{
    const VPqaNames& names = VPqaNames::Instance();
    const int namingKind = recording.SystemInfo().namingKind;
    VChartPlan plan;
    plan.measurements_.reserve(std::size_t(recording.MeasurementCount()));
    for (int m = 0; m < recording.MeasurementCount(); ++m) {
        const VMeasurement& measurement = recording.Measurement(m);
        // Every measurement gets a node, even when trends are filtered out and it ends up with no
        // charts.
        VChartPlanMeasurement& node = plan.measurements_.emplace_back();
        node.measurementId = measurement.Id();
        node.name = names.MeasureName(measurement.Id());
        if (!(filterMask & kFilterTrends))
            continue;
        // Statistic branches are visited in kBranches order, so a node's charts appear as MAX,
        // AVG, MIN.
        for (const StatisticBranch& branch : kBranches) {
            if (!(filterMask & branch.maskBit))
                continue;
            VChartPlanEntry chart;
            chart.measurementId = node.measurementId;
            chart.statistic = branch.statistic;
            chart.measurementName = node.name;
            chart.statisticText = QString::fromLatin1(branch.text);
            bool anyData = false;
            for (int p = 0; p < measurement.PhaseCount(); ++p) {
                const VPhase& phase = measurement.PhaseAt(p);
                if (!PhasePasses(phase.Number(), filterMask))
                    continue;
                const VValues* values = phase.Series(branch.statistic);
                anyData = anyData || !values->IsEmpty();
                chart.series.push_back({phase.Number(), names.PhaseName(phase.Number(), namingKind), values});
            }
            // A statistic no passing phase has data for gets no chart; a chart keeps its empty
            // phases so that ticking it shows which phases were recorded without data.
            if (anyData)
                node.charts.push_back(std::move(chart));
        }
    }
    return plan;
}

// The pointers point into this plan's nodes and stay usable only while the plan lives and its
// measurements are not changed.
std::vector<const VChartPlanEntry*> VChartPlan::Charts() const
{
    std::vector<const VChartPlanEntry*> charts;
    for (const VChartPlanMeasurement& measurement : measurements_)
        for (const VChartPlanEntry& chart : measurement.charts)
            charts.push_back(&chart);
    return charts;
}
