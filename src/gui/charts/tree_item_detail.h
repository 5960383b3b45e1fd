#pragma once

#include "model/measurement.h"
#include "model/statistic.h"

#include <QPointer>
#include <QTreeWidgetItem>

class QCPGraph;
class VPqaChart;
class VValues;
struct VChartPlanEntry;

// The record behind one node of the measurement tree.
class VTreeViewItemDetail {
public:
    enum Kind : int { kMeasurementNode = 1, kChartKindNode = 3, kStatisticNode = 4, kPhaseNode = 5 };
    static constexpr int kTrendChart = 1;

    explicit VTreeViewItemDetail(int kind) : kind_(kind) {}

    int Kind() const { return kind_; }
    int MeasurementId() const { return measurementId_; }
    void SetMeasurementId(int id) { measurementId_ = id; }
    int ChartKind() const { return chartKind_; }
    void SetChartKind(int chartKind) { chartKind_ = chartKind; }
    int PhaseNumber() const { return phaseNumber_; }
    void SetPhaseNumber(int phase) { phaseNumber_ = phase; }
    VStatistic Statistic() const { return statistic_; }
    void SetStatistic(VStatistic statistic) { statistic_ = statistic; }
    // Statistic nodes: their chart (owned by the chart manager). Cleared when the chart goes.
    VPqaChart* Chart() const;
    void SetChart(VPqaChart* chart);
    // Phase nodes: their series (owned by its chart) and the values it shows (the recording's).
    QCPGraph* Series() const;
    void SetSeries(QCPGraph* series);
    const VValues* Values() const { return values_; }
    void SetValues(const VValues* values) { values_ = values; }
    // Statistic nodes: the chart of the tree's plan that the node stands for.
    const VChartPlanEntry* Plan() const { return plan_; }
    void SetPlan(const VChartPlanEntry* plan) { plan_ = plan; }

    bool IsKind(int kind) const { return kind_ == kind; }
    bool IsMeasurement(int id) const { return measurementId_ == id; }
    bool IsChartKind(int chartKind) const { return chartKind_ == chartKind; }
    bool IsPhase(int phase) const { return phaseNumber_ == phase; }
    bool IsStatistic(VStatistic statistic) const { return statistic_ == statistic; }

private:
    int kind_;
    int measurementId_ = 0;
    int chartKind_ = 5;
    int phaseNumber_ = kPhaseUnknown;
    VStatistic statistic_ = VStatistic::Unknown;
    QPointer<VPqaChart> chart_;
    QPointer<QCPGraph> series_;
    const VValues* values_ = nullptr;
    const VChartPlanEntry* plan_ = nullptr;
};

// A tree node that owns its detail.
class VTreeViewItem : public QTreeWidgetItem {
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 41;

    VTreeViewItem(int kind, const QString& text);
    VTreeViewItemDetail& Detail() { return detail_; }
    const VTreeViewItemDetail& Detail() const { return detail_; }

    // The detail of a node of the measurement tree, or nullptr for any other item.
    static VTreeViewItemDetail* DetailOf(QTreeWidgetItem* item);

private:
    VTreeViewItemDetail detail_;
};
