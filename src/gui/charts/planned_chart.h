#pragma once

#include <memory>

class QCPGraph;
class QWidget;
class VPqaChart;
class VPowerQuality;
class VSampleTimes;
class VTimeLabels;
struct VChartPlanEntry;
struct VChartSeriesPlan;

// Draws one series of the chart plan on `chart`, with the recording's time labels when it has any.
QCPGraph* AddPlannedSeries(VPqaChart& chart, const VChartSeriesPlan& series, const VTimeLabels& labels);

// A chart with the title, unit and every series of `entry`, on a date-time axis when `times` are
// given.
std::unique_ptr<VPqaChart> CreatePlannedChart(const VChartPlanEntry& entry, const VPowerQuality& recording,
                                              QWidget* parent, std::shared_ptr<const VSampleTimes> times = nullptr);
