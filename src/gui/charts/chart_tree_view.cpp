/*
 * Builds the Trends check-box tree from the recording's chart plan and keeps the manager's charts
 * in step with the check states. Rebuild empties the tree and the charts, then creates
 * measurement, "Trend", statistic and phase nodes whose details carry the measurement id, chart
 * kind, statistic, plan entry, phase number and values. A left-button release on a check box runs
 * eventFilter, MouseUp, Toggle, then Check or Uncheck over the subtree, where Ensure and Drop
 * create or remove charts on statistic nodes and series on phase nodes, and finally
 * UpdateAncestors. After a toggle the manager lays the charts out again and chartsChanged is
 * emitted. A statistic node's detail holds its chart and a phase node's detail holds its series in
 * the parent's chart.
 */
#include "chart_tree_view.h"

#include "charts/sample_times.h"
#include "model/names.h"

#include "chart_manager.h"
#include "model/power_quality.h"
#include "planned_chart.h"
#include "pqa_chart.h"
#include "tree_item_detail.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>


VPqaChartTreeView::VPqaChartTreeView(QTreeWidget* tree, VPqaChartManager* chartManager, QWidget* chartParent,
                                     QObject* parent)
    : QObject(parent), tree_(tree), chartParent_(chartParent), chartManager_(chartManager)
{
    // Mouse events reach the tree's viewport, not the tree itself, so the filter sits there and
    // positions arrive in viewport coordinates.
    if (tree_)
        tree_->viewport()->installEventFilter(this);
}

int VPqaChartTreeView::StateIndex(const QTreeWidgetItem* item)
{
    // Maps the Qt check state to the State enum; any value other than checked or partly checked
    // counts as unchecked.
    switch (item->checkState(0)) {
    case Qt::Checked:
        return kChecked;
    case Qt::PartiallyChecked:
        return kPartlyChecked;
    case Qt::Unchecked:
        break;
    }
    return kUnchecked;
}

void VPqaChartTreeView::SetState(QTreeWidgetItem* item, int state)
{
    // Any state other than kChecked or kPartlyChecked, 0 included, sets the box unchecked.
    item->setCheckState(0, state == kChecked         ? Qt::Checked
                           : state == kPartlyChecked ? Qt::PartiallyChecked
                                                     : Qt::Unchecked);
}

VTreeViewItemDetail* VPqaChartTreeView::Detail(QTreeWidgetItem* item)
{
    // Every caller treats a null detail as a node without chart behaviour and skips it.
    return VTreeViewItem::DetailOf(item);
}

void VPqaChartTreeView::Rebuild(const VPowerQuality* recording, int filterMask)
{
    if (!recording || !tree_)
        return;
    // Only a different recording gets a new source, so rebuilding the same recording under another
    // mask keeps the manager's times. The lambda captures the raw pointer, which the recording's
    // required lifetime keeps valid.
    if (recording != recording_ && recording)
        chartManager_->SetSampleTimesSource([recording] {
            return VSampleTimes::FromRecording(*recording, recording->Measurements().MaxSampleCount());
        });
    recording_ = recording;
    // Painting is held off while every node is inserted and turned back on once the loop ends.
    tree_->setUpdatesEnabled(false);
    // Tree items go before the charts so that no detail is left pointing at a chart the manager
    // destroys next.
    tree_->clear();
    chartManager_->Clear();
    // The plan is replaced only after the old items are gone, because statistic nodes keep
    // pointers into plan_.
    plan_ = VChartPlan::Build(*recording, filterMask);

    for (const VChartPlanMeasurement& measurement : plan_.Measurements()) {
        auto* measurementNode = new VTreeViewItem(VTreeViewItemDetail::kMeasurementNode, measurement.name);
        measurementNode->Detail().SetMeasurementId(measurement.measurementId);
        tree_->addTopLevelItem(measurementNode);
        // A measurement with no charts stays as a childless top-level node.
        if (measurement.charts.empty())
            continue;
        auto* trendNode = new VTreeViewItem(VTreeViewItemDetail::kChartKindNode, QStringLiteral("Trend"));
        trendNode->Detail().SetMeasurementId(measurement.measurementId);
        trendNode->Detail().SetChartKind(VTreeViewItemDetail::kTrendChart);
        measurementNode->addChild(trendNode);
        for (const VChartPlanEntry& chart : measurement.charts) {
            auto* statisticNode = new VTreeViewItem(VTreeViewItemDetail::kStatisticNode, chart.statisticText);
            statisticNode->Detail().SetMeasurementId(measurement.measurementId);
            statisticNode->Detail().SetChartKind(VTreeViewItemDetail::kTrendChart);
            statisticNode->Detail().SetStatistic(chart.statistic);
            // Points into plan_, so it stays valid only until the next Rebuild replaces the plan.
            statisticNode->Detail().SetPlan(&chart);
            trendNode->addChild(statisticNode);
            for (const VChartSeriesPlan& series : chart.series) {
                auto* phaseNode = new VTreeViewItem(VTreeViewItemDetail::kPhaseNode, series.name);
                phaseNode->Detail().SetPhaseNumber(series.phase);
                // CreateSeries refuses a phase node that has no values.
                phaseNode->Detail().SetValues(series.values);
                statisticNode->addChild(phaseNode);
            }
        }
    }
    tree_->setUpdatesEnabled(true);
}

// Builds a style option for a single-cell row and asks the style where its check indicator sits; a
// null tree or item gives an empty rectangle, which contains no point.
QRect VPqaChartTreeView::CheckBoxRect(QTreeWidgetItem* item) const
{
    if (!tree_ || !item)
        return {};
    QStyleOptionViewItem option;
    option.initFrom(tree_->viewport());
    option.rect = tree_->visualItemRect(item);
    option.font = tree_->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.decorationSize = tree_->iconSize();
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.checkState = item->checkState(0);
    option.text = item->text(0);
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.viewItemPosition = QStyleOptionViewItem::OnlyOne;
    return tree_->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree_);
}

bool VPqaChartTreeView::MouseUp(const QPoint& pos)
{
    if (!tree_)
        return false;
    QTreeWidgetItem* item = tree_->itemAt(pos);
    // Releases off the box or on nodes without a detail toggle nothing.
    if (!item || !Detail(item) || !CheckBoxRect(item).contains(pos))
        return false;
    Toggle(item);
    return true;
}

bool VPqaChartTreeView::eventFilter(QObject* watched, QEvent* event)
{
    // Only left-button releases on the viewport are looked at; the base filter's result is
    // returned, so the tree still gets the release.
    if (tree_ && watched == tree_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && MouseUp(mouse->position().toPoint())) {
            // Layout and the signal follow only when a node toggled.
            chartManager_->Layout();
            Q_EMIT chartsChanged();
        }
    }
    return QObject::eventFilter(watched, event);
}

void VPqaChartTreeView::Toggle(QTreeWidgetItem* item)
{
    if (!Detail(item))
        return;
    // A partly checked node unchecks too: a statistic with one of three phases checked loses all
    // of them.
    if (StateIndex(item) != kUnchecked)
        Uncheck(item);
    else
        Check(item);
    UpdateAncestors(item);
}

void VPqaChartTreeView::UpdateAncestors(QTreeWidgetItem* item)
{
    // Each ancestor is recomputed from its direct children, going upward, so a parent sees the
    // state just set on the child below it.
    for (QTreeWidgetItem* ancestor = item->parent(); ancestor; ancestor = ancestor->parent()) {
        bool anyPartly = false, allChecked = true, allUnchecked = true;
        for (int i = 0; i < ancestor->childCount(); ++i) {
            const int state = StateIndex(ancestor->child(i));
            anyPartly = anyPartly || state == kPartlyChecked;
            allChecked = allChecked && state == kChecked;
            allUnchecked = allUnchecked && state == kUnchecked;
        }
        // Mixed children give partly checked: checked plus unchecked leaves both allChecked and
        // allUnchecked false.
        SetState(ancestor, anyPartly     ? kPartlyChecked
                           : allChecked   ? kChecked
                           : allUnchecked ? kUnchecked
                                          : kPartlyChecked);
    }
}

void VPqaChartTreeView::Check(QTreeWidgetItem* item)
{
    if (Detail(item))
        CheckSubtree(item);
}

// Pre-order, so a statistic node gets its chart before its phase children add series to it.
void VPqaChartTreeView::CheckSubtree(QTreeWidgetItem* item)
{
    SetState(item, kChecked);
    Ensure(item);
    for (int i = 0; i < item->childCount(); ++i)
        CheckSubtree(item->child(i));
}

void VPqaChartTreeView::Uncheck(QTreeWidgetItem* item)
{
    if (Detail(item))
        UncheckSubtree(item);
}

// On a statistic node Drop removes the whole chart first; its phase children then find no parent
// chart and only clear their series pointers.
void VPqaChartTreeView::UncheckSubtree(QTreeWidgetItem* item)
{
    SetState(item, kUnchecked);
    Drop(item);
    for (int i = 0; i < item->childCount(); ++i)
        UncheckSubtree(item->child(i));
}

void VPqaChartTreeView::Ensure(QTreeWidgetItem* item)
{
    const VTreeViewItemDetail* detail = Detail(item);
    if (!detail)
        return;
    // Only statistic and phase nodes hold charts or series; other nodes just pass the check down.
    if (detail->IsKind(VTreeViewItemDetail::kStatisticNode) && !detail->Chart())
        CreateChart(item);
    else if (detail->IsKind(VTreeViewItemDetail::kPhaseNode) && !detail->Series())
        CreateSeries(item);
}

void VPqaChartTreeView::Drop(QTreeWidgetItem* item)
{
    VTreeViewItemDetail* detail = Detail(item);
    if (!detail)
        return;
    if (detail->IsKind(VTreeViewItemDetail::kStatisticNode) && detail->Chart()) {
        chartManager_->RemoveChart(detail->Chart());
        detail->SetChart(nullptr);
    } else if (detail->IsKind(VTreeViewItemDetail::kPhaseNode) && detail->Series()) {
        VTreeViewItemDetail* parent = Detail(item->parent());
        VPqaChart* chart = parent ? parent->Chart() : nullptr;
        if (chart) {
            chart->RemoveSeries(detail->Series());
            // Removing the last series removes the chart too, so no empty chart stays behind;
            // checking a phase later creates a new one.
            if (chart->SeriesCount() == 0) {
                chartManager_->RemoveChart(chart);
                parent->SetChart(nullptr);
            }
        }
        detail->SetSeries(nullptr);
    }
}

void VPqaChartTreeView::CreateChart(QTreeWidgetItem* statisticItem)
{
    VTreeViewItemDetail* detail = Detail(statisticItem);
    auto chart = std::make_unique<VPqaChart>(chartParent_.data());
    // The title is what the manager's tracking list matches, so it comes from the plan entry when
    // there is one, else from the node text.
    chart->SetTitle(detail->Plan() ? detail->Plan()->Title() : statisticItem->text(0));
    chart->SetUnit(VPqaNames::Instance().MeasureUnit(detail->MeasurementId()));
    // The manager owns the chart; the detail keeps the raw pointer AddChart returns.
    detail->SetChart(chartManager_->AddChart(std::move(chart)));
}

void VPqaChartTreeView::CreateSeries(QTreeWidgetItem* phaseItem)
{
    VTreeViewItemDetail* detail = Detail(phaseItem);
    VTreeViewItemDetail* parent = Detail(phaseItem->parent());
    // A phase node outside a statistic node, without values or without a recording gets no series.
    if (!parent || !parent->IsKind(VTreeViewItemDetail::kStatisticNode) || !detail->Values() || !recording_)
        return;
    if (!parent->Chart())
        CreateChart(phaseItem->parent());
    // The series takes the phase number, node text and values, with the recording's time labels as
    // its x labels.
    detail->SetSeries(AddPlannedSeries(*parent->Chart(), {detail->PhaseNumber(), phaseItem->text(0), detail->Values()},
                                       recording_->TimeLabels()));
}

void VPqaChartTreeView::AddToTracking(QTreeWidgetItem* item)
{
    const VTreeViewItemDetail* detail = Detail(item);
    if (!detail)
        return;
    if (detail->IsKind(VTreeViewItemDetail::kMeasurementNode)) {
        // A measurement node stands for its first child, the "Trend" node.
        item = item->child(0);
        detail = Detail(item);
        if (!detail)
            return;
    }
    if (detail->IsKind(VTreeViewItemDetail::kChartKindNode)) {
        // Each statistic child's chart pointer is handed over, null when that child has no chart.
        for (int i = 0; i < item->childCount(); ++i)
            if (const VTreeViewItemDetail* child = Detail(item->child(i)))
                chartManager_->AddToTracking(child->Chart());
    } else if (detail->IsKind(VTreeViewItemDetail::kStatisticNode)) {
        chartManager_->AddToTracking(detail->Chart());
    }
}
