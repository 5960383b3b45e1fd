#pragma once

#include "charts/chart_plan.h"

#include <QObject>
#include <QPointer>
#include <QRect>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class VPowerQuality;
class VPqaChartManager;
class VTreeViewItemDetail;

// The measurement tree of the Trends page: measurement > "Trend" > "MAX"/"AVG"/"MIN" > phase, as
// the recording's chart plan lists them. Its check boxes create and remove charts (statistic
// nodes) and series (phase nodes).
//
// The tree watches left-button releases on its viewport itself: a release on a node's check
// box toggles the node, lays the charts out again and emits chartsChanged().
class VPqaChartTreeView : public QObject {
    Q_OBJECT

public:
    // Tree state indexes, shown as unchecked, partly checked and checked boxes.
    enum State : int { kUnchecked = 1, kPartlyChecked = 2, kChecked = 3 };

    VPqaChartTreeView(QTreeWidget* tree, VPqaChartManager* chartManager, QWidget* chartParent,
                      QObject* parent = nullptr);

    QTreeWidget* Tree() const { return tree_; }
    const VPowerQuality* Recording() const { return recording_; }

    // Refills the tree for the recording and the filter mask; destroys every chart. The
    // recording is not owned and must outlive the charts (their x labels point into it).
    void Rebuild(const VPowerQuality* recording, int filterMask);

    // A release at `pos` (viewport coordinates): toggles the node when `pos` is on its check
    // box. Called by the tree's own event filter; returns true when a node toggled.
    bool MouseUp(const QPoint& pos);
    // The click rule: a node that is not unchecked gets unchecked, an unchecked one checked;
    // then the ancestors' states follow their children.
    void Toggle(QTreeWidgetItem* item);
    // Check: the node and its subtree become checked, creating missing charts and series.
    void Check(QTreeWidgetItem* item);
    // Uncheck: the node and its subtree become unchecked, dropping their charts and series.
    void Uncheck(QTreeWidgetItem* item);

    // The double-click rule of the tree: a measurement node stands for its first child, a
    // chart-kind node lists the chart of each statistic child, a statistic node its own chart.
    void AddToTracking(QTreeWidgetItem* item);

    // The check box of a node, in viewport coordinates.
    QRect CheckBoxRect(QTreeWidgetItem* item) const;

    static int StateIndex(const QTreeWidgetItem* item);
    static VTreeViewItemDetail* Detail(QTreeWidgetItem* item);
    // What the tree shows: the charts the recording offers under the last filter mask.
    const VChartPlan& Plan() const { return plan_; }

Q_SIGNALS:
    // Charts were created or removed by a click; the manager has laid them out again.
    void chartsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void SetState(QTreeWidgetItem* item, int state);
    void CheckSubtree(QTreeWidgetItem* item);
    void UncheckSubtree(QTreeWidgetItem* item);
    void Ensure(QTreeWidgetItem* item);
    void Drop(QTreeWidgetItem* item);
    void CreateChart(QTreeWidgetItem* statisticItem);
    void CreateSeries(QTreeWidgetItem* phaseItem);
    static void UpdateAncestors(QTreeWidgetItem* item);

    QPointer<QTreeWidget> tree_;
    QPointer<QWidget> chartParent_;
    VPqaChartManager* chartManager_;
    const VPowerQuality* recording_ = nullptr;
    VChartPlan plan_;
};
