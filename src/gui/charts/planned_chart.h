#pragma once

#include <memory>

class QCPGraph;
class QWidget;
class VPqaChart;
class VPowerQuality;
class VTimeLabels;
struct VChartPlanEntry;
struct VChartSeriesPlan;

// Draws one series of the chart plan on `chart`, with the recording's time labels when it has any.
QCPGraph* AddPlannedSeries(VPqaChart& chart, const VChartSeriesPlan& series, const VTimeLabels& labels);

// A chart with the title and every series of `entry`.
std::unique_ptr<VPqaChart> CreatePlannedChart(const VChartPlanEntry& entry, const VPowerQuality& recording,
                                              QWidget* parent);
