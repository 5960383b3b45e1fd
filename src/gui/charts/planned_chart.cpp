#include "planned_chart.h"

#include "charts/chart_plan.h"
#include "model/power_quality.h"
#include "pqa_chart.h"

QCPGraph* AddPlannedSeries(VPqaChart& chart, const VChartSeriesPlan& series, const VTimeLabels& labels)
{
    const VValues& values = *series.values;
    return labels.IsEmpty() ? chart.AddSeries(series.name, values.Data(), values.Count())
                            : chart.AddSeriesWithLabels(series.name, values.Data(), &labels, values.Count());
}

std::unique_ptr<VPqaChart> CreatePlannedChart(const VChartPlanEntry& entry, const VPowerQuality& recording,
                                              QWidget* parent)
{
    auto chart = std::make_unique<VPqaChart>(parent);
    chart->SetTitle(entry.Title());
    for (const VChartSeriesPlan& series : entry.series)
        AddPlannedSeries(*chart, series, recording.TimeLabels());
    return chart;
}
