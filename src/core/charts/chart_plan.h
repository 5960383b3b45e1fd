#pragma once

#include "filter_mask.h"
#include "model/statistic.h"

#include <QString>
#include <vector>

class VPowerQuality;
class VValues;

// One line of a trend chart: the series of one phase for the chart's statistic. The values are
// the recording's; the plan does not outlive it.
struct VChartSeriesPlan {
    int phase = 0;
    QString name; // the phase's name in the recording's naming kind ("L1", "L12", "N")
    const VValues* values = nullptr;
};

// One trend chart: one measurement and statistic, one series per phase that the filter lets pass.
struct VChartPlanEntry {
    int measurementId = 0;
    VStatistic statistic = VStatistic::Unknown;
    QString measurementName;
    QString statisticText; // "MAX", "AVG", "MIN"
    std::vector<VChartSeriesPlan> series;

    // "Voltage RMS, Trend, MAX": the path of the chart's node in the measurement tree.
    QString Title() const;
};

// A measurement of the recording with the charts it offers; `charts` is empty when the filter
// hides trends or every series of the measurement.
struct VChartPlanMeasurement {
    int measurementId = 0;
    QString name;
    std::vector<VChartPlanEntry> charts; // in the tree's order: MAX, AVG, MIN
};

// Which trend charts a recording offers under a filter mask, and what each of them draws. The
// measurement tree shows it, the chart images of an export render it.
class VChartPlan {
public:
    static VChartPlan Build(const VPowerQuality& recording, int filterMask);

    const std::vector<VChartPlanMeasurement>& Measurements() const { return measurements_; }
    // Every chart of every measurement, in tree order.
    std::vector<const VChartPlanEntry*> Charts() const;

    // Phases 0-3 pass with their own bit, phase 4 (System) with any of them, others never.
    static bool PhasePasses(int phase, int filterMask);
    // The mask of the filter panel as the recording view first sets it up for `recording`.
    static int DefaultFilterMask(const VPowerQuality& recording);

private:
    std::vector<VChartPlanMeasurement> measurements_;
};
