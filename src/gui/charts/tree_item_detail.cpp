/*
 * Gives each measurement-tree node a detail record; chart and series sit in QPointer, so their
 * getters return nullptr once those objects are destroyed.
 */
#include "tree_item_detail.h"

#include "pqa_chart.h"

VPqaChart* VTreeViewItemDetail::Chart() const
{
    return chart_.data();
}

void VTreeViewItemDetail::SetChart(VPqaChart* chart)
{
    chart_ = chart;
}

QCPGraph* VTreeViewItemDetail::Series() const
{
    return series_.data();
}

void VTreeViewItemDetail::SetSeries(QCPGraph* series)
{
    series_ = series;
}

VTreeViewItem::VTreeViewItem(int kind, const QString& text) : QTreeWidgetItem(kType), detail_(kind)
{
    setText(0, text);
    // Checkable on purpose without Qt::ItemIsUserCheckable: the tree applies its own click rule.
    setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    setCheckState(0, Qt::Unchecked);
}

VTreeViewItemDetail* VTreeViewItem::DetailOf(QTreeWidgetItem* item)
{
    // A null item, or an item of any other type, gets nullptr, so the downcast is applied only to
    // items whose type is kType.
    return item && item->type() == kType ? &static_cast<VTreeViewItem*>(item)->detail_ : nullptr;
}
