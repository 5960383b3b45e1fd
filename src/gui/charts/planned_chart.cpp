/*
 * Builds a VPqaChart for one entry of a chart plan, with its title and the unit looked up by the
 * entry's measurement id, then adds each planned series with the recording's time labels.
 */
#include "planned_chart.h"

#include "charts/chart_plan.h"
#include "charts/sample_times.h"
#include "model/names.h"
#include "model/power_quality.h"
#include "pqa_chart.h"

QCPGraph* AddPlannedSeries(VPqaChart& chart, const VChartSeriesPlan& series, const VTimeLabels& labels)
{
    // series.values is dereferenced without a check; when the labels are empty, the series is
    // added without any.
    const VValues& values = *series.values;
    return labels.IsEmpty() ? chart.AddSeries(series.name, values.Data(), values.Count(), series.phase)
                            : chart.AddSeriesWithLabels(series.name, values.Data(), &labels, values.Count(), series.phase);
}

std::unique_ptr<VPqaChart> CreatePlannedChart(const VChartPlanEntry& entry, const VPowerQuality& recording,
                                              QWidget* parent, std::shared_ptr<const VSampleTimes> times)
{
    auto chart = std::make_unique<VPqaChart>(parent);
    chart->SetTitle(entry.Title());
    chart->SetUnit(VPqaNames::Instance().MeasureUnit(entry.measurementId));
    if (times)
        chart->SetSampleTimes(std::move(times));
    // Every series gets the same recording labels.
    for (const VChartSeriesPlan& series : entry.series)
        AddPlannedSeries(*chart, series, recording.TimeLabels());
    return chart;
}
