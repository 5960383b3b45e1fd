#include "chart_tree_view.h"

#include "chart_manager.h"
#include "model/names.h"
#include "model/power_quality.h"
#include "pqa_chart.h"
#include "tree_item_detail.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <functional>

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

QTreeWidgetItem* FindChild(QTreeWidgetItem* parent, const std::function<bool(const VTreeViewItemDetail&)>& match)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        const VTreeViewItemDetail* detail = VTreeViewItem::DetailOf(parent->child(i));
        if (detail && match(*detail))
            return parent->child(i);
    }
    return nullptr;
}

} // namespace

VPqaChartTreeView::VPqaChartTreeView(QTreeWidget* tree, VPqaChartManager* chartManager, QWidget* chartParent,
                                     QObject* parent)
    : QObject(parent), tree_(tree), chartParent_(chartParent), chartManager_(chartManager)
{
    if (tree_)
        tree_->viewport()->installEventFilter(this);
}

int VPqaChartTreeView::StateIndex(const QTreeWidgetItem* item)
{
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
    item->setCheckState(0, state == kChecked         ? Qt::Checked
                           : state == kPartlyChecked ? Qt::PartiallyChecked
                                                     : Qt::Unchecked);
}

VTreeViewItemDetail* VPqaChartTreeView::Detail(QTreeWidgetItem* item)
{
    return VTreeViewItem::DetailOf(item);
}

bool VPqaChartTreeView::PhasePasses(int phase, int filterMask)
{
    static constexpr int kPhaseBits[] = {kFilterL1, kFilterL2, kFilterL3, kFilterNeutral,
                                         kFilterL1 | kFilterL2 | kFilterL3 | kFilterNeutral};
    return phase >= 0 && phase < 5 && (kPhaseBits[phase] & filterMask) != 0;
}

int VPqaChartTreeView::DefaultFilterMask(const VPowerQuality& recording)
{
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

void VPqaChartTreeView::Rebuild(const VPowerQuality* recording, int filterMask)
{
    if (!recording || !tree_)
        return;
    recording_ = recording;
    tree_->setUpdatesEnabled(false);
    tree_->clear();
    chartManager_->Clear();

    const VPqaNames& names = VPqaNames::Instance();
    const int namingKind = recording->SystemInfo().namingKind;
    for (int m = 0; m < recording->MeasurementCount(); ++m) {
        const VMeasurement& measurement = recording->Measurement(m);
        const int id = measurement.Id();

        QTreeWidgetItem* measurementNode = nullptr;
        for (int i = 0; i < tree_->topLevelItemCount() && !measurementNode; ++i) {
            const VTreeViewItemDetail* detail = Detail(tree_->topLevelItem(i));
            if (detail && detail->IsMeasurement(id))
                measurementNode = tree_->topLevelItem(i);
        }
        if (!measurementNode) {
            auto* node = new VTreeViewItem(VTreeViewItemDetail::kMeasurementNode, names.MeasureName(id));
            node->Detail().SetMeasurementId(id);
            tree_->addTopLevelItem(node);
            measurementNode = node;
        }
        if (!(filterMask & kFilterTrends))
            continue;

        for (const StatisticBranch& branch : kBranches) {
            if (!(filterMask & branch.maskBit))
                continue;
            bool present = false;
            for (int p = 0; p < measurement.PhaseCount() && !present; ++p) {
                const VPhase& phase = measurement.PhaseAt(p);
                present = PhasePasses(phase.Number(), filterMask) && !phase.Series(branch.statistic)->IsEmpty();
            }
            if (!present)
                continue;

            QTreeWidgetItem* trendNode = FindChild(measurementNode, [](const VTreeViewItemDetail& d) {
                return d.IsKind(VTreeViewItemDetail::kChartKindNode) && d.IsChartKind(VTreeViewItemDetail::kTrendChart);
            });
            if (!trendNode) {
                auto* node = new VTreeViewItem(VTreeViewItemDetail::kChartKindNode, QStringLiteral("Trend"));
                node->Detail().SetMeasurementId(id);
                node->Detail().SetChartKind(VTreeViewItemDetail::kTrendChart);
                measurementNode->addChild(node);
                trendNode = node;
            }
            QTreeWidgetItem* statisticNode = FindChild(trendNode, [&](const VTreeViewItemDetail& d) {
                return d.IsKind(VTreeViewItemDetail::kStatisticNode) && d.IsStatistic(branch.statistic);
            });
            if (!statisticNode) {
                auto* node = new VTreeViewItem(VTreeViewItemDetail::kStatisticNode, QString::fromLatin1(branch.text));
                node->Detail().SetMeasurementId(id);
                node->Detail().SetChartKind(VTreeViewItemDetail::kTrendChart);
                node->Detail().SetStatistic(branch.statistic);
                trendNode->addChild(node);
                statisticNode = node;
            }
            for (int p = 0; p < measurement.PhaseCount(); ++p) {
                const VPhase& phase = measurement.PhaseAt(p);
                if (!PhasePasses(phase.Number(), filterMask))
                    continue;
                QTreeWidgetItem* phaseNode = FindChild(statisticNode, [&](const VTreeViewItemDetail& d) {
                    return d.IsKind(VTreeViewItemDetail::kPhaseNode) && d.IsPhase(phase.Number());
                });
                if (!phaseNode) {
                    auto* node = new VTreeViewItem(VTreeViewItemDetail::kPhaseNode,
                                                   names.PhaseName(phase.Number(), namingKind));
                    node->Detail().SetPhaseNumber(phase.Number());
                    statisticNode->addChild(node);
                    phaseNode = node;
                }
                Detail(phaseNode)->SetValues(phase.Series(branch.statistic));
            }
        }
    }
    tree_->setUpdatesEnabled(true);
}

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
    if (!item || !Detail(item) || !CheckBoxRect(item).contains(pos))
        return false;
    Toggle(item);
    return true;
}

bool VPqaChartTreeView::eventFilter(QObject* watched, QEvent* event)
{
    if (tree_ && watched == tree_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && MouseUp(mouse->position().toPoint())) {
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
    if (StateIndex(item) != kUnchecked)
        Uncheck(item);
    else
        Check(item);
    UpdateAncestors(item);
}

void VPqaChartTreeView::UpdateAncestors(QTreeWidgetItem* item)
{
    for (QTreeWidgetItem* ancestor = item->parent(); ancestor; ancestor = ancestor->parent()) {
        bool anyPartly = false, allChecked = true, allUnchecked = true;
        for (int i = 0; i < ancestor->childCount(); ++i) {
            const int state = StateIndex(ancestor->child(i));
            anyPartly = anyPartly || state == kPartlyChecked;
            allChecked = allChecked && state == kChecked;
            allUnchecked = allUnchecked && state == kUnchecked;
        }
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
    QStringList texts;
    for (QTreeWidgetItem* node = statisticItem; node; node = node->parent())
        texts.prepend(node->text(0));
    auto chart = std::make_unique<VPqaChart>(chartParent_.data());
    chart->SetTitle(texts.join(QStringLiteral(", ")));
    Detail(statisticItem)->SetChart(chartManager_->AddChart(std::move(chart)));
}

void VPqaChartTreeView::CreateSeries(QTreeWidgetItem* phaseItem)
{
    VTreeViewItemDetail* detail = Detail(phaseItem);
    VTreeViewItemDetail* parent = Detail(phaseItem->parent());
    if (!parent || !parent->IsKind(VTreeViewItemDetail::kStatisticNode) || !detail->Values() || !recording_)
        return;
    if (!parent->Chart())
        CreateChart(phaseItem->parent());
    VPqaChart* chart = parent->Chart();
    const VValues& values = *detail->Values();
    const VTimeLabels& labels = recording_->TimeLabels();
    QCPGraph* series = labels.IsEmpty()
                           ? chart->AddSeries(phaseItem->text(0), values.Data(), values.Count())
                           : chart->AddSeriesWithLabels(phaseItem->text(0), values.Data(), &labels, values.Count());
    detail->SetSeries(series);
}

void VPqaChartTreeView::AddToTracking(QTreeWidgetItem* item)
{
    const VTreeViewItemDetail* detail = Detail(item);
    if (!detail)
        return;
    if (detail->IsKind(VTreeViewItemDetail::kMeasurementNode)) {
        item = item->child(0);
        detail = Detail(item);
        if (!detail)
            return;
    }
    if (detail->IsKind(VTreeViewItemDetail::kChartKindNode)) {
        for (int i = 0; i < item->childCount(); ++i)
            if (const VTreeViewItemDetail* child = Detail(item->child(i)))
                chartManager_->AddToTracking(child->Chart());
    } else if (detail->IsKind(VTreeViewItemDetail::kStatisticNode)) {
        chartManager_->AddToTracking(detail->Chart());
    }
}
