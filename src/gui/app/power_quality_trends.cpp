// The Trends page of the recording view: filters, measurement tree, tracking list and charts.
#include "power_quality_form.h"

#include "charts/chart_manager.h"
#include "charts/event_jump.h"
#include "charts/pqa_chart.h"
#include "charts/sample_times.h"
#include "charts/chart_tree_view.h"
#include "collapsible_panel.h"
#include "gui_settings.h"
#include "model/names.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

// Builds the Trends page as a horizontal splitter: a scrolling side column of three collapsible
// panels (filters, measurements tree, tracking list) and a scroll area for the charts. The
// splitter has this form as parent. RestoreTrendsLayout runs last because it needs all three
// panels to exist, and because the saved state must be applied over the default sizes set just
// before it.
QWidget* TPowerQualityForm::BuildTrendsPage()
{
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("tabSheetTrends"));
    // Neither pane can be dragged down to zero width.
    splitter->setChildrenCollapsible(false);

    // The panels scroll rather than squash their content in a small window.
    auto* sideScroll = new QScrollArea(splitter);
    sideScroll->setObjectName(QStringLiteral("scrollBoxTrendsSide"));
    sideScroll->setWidgetResizable(true);
    sideScroll->setFrameShape(QFrame::NoFrame);
    // The width comes from the minimum set further down, so no horizontal bar is needed.
    sideScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* side = new QWidget(sideScroll);
    side->setObjectName(QStringLiteral("categoryPanelGroupTrends"));
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(4);

    // Filters
    categoryPanelFilter_ = new VCollapsiblePanel(QStringLiteral("Filters"), side);
    categoryPanelFilter_->setObjectName(QStringLiteral("categoryPanelFilter"));
    auto* filters = new QWidget(categoryPanelFilter_);
    auto* filterGrid = new QGridLayout(filters);
    filterGrid->setContentsMargins(8, 4, 8, 4);
    // Each row gives the filter bit, object name, caption and grid cell. The bit is both the key
    // FilterBox looks up and the bit GetFilterMask sets.
    const struct {
        int bit;
        const char* name;
        const char* caption;
        int row, column;
    } boxes[] = {
        {kFilterL1, "cboxIncludeL1", "L1/L12", 0, 0},           {kFilterL2, "cboxIncludeL2", "L2/L23", 1, 0},
        {kFilterL3, "cboxIncludeL3", "L3/L31", 2, 0},           {kFilterNeutral, "cboxIncludeNeutral", "Neutral", 3, 0},
        {kFilterAverage, "cboxIncludeAverage", "Average", 0, 1}, {kFilterMaximum, "cboxIncludeMaximum", "Maximum", 1, 1},
        {kFilterMinimum, "cboxIncludeMinimum", "Minimum", 2, 1}, {kFilterTrends, "cboxIncludeTrends", "Trends", 0, 2},
        {kFilterHistogram, "cboxIncludeHistogram", "Histogram", 1, 2}, {kFilterBars, "cboxIncludeBars", "Bars", 2, 2},
    };
    for (const auto& box : boxes) {
        auto* check = new QCheckBox(QString::fromLatin1(box.caption), filters);
        check->setObjectName(QString::fromLatin1(box.name));
        filterGrid->addWidget(check, box.row, box.column);
        // Kept in table order; FilterBox and GetFilterMask both walk this list.
        filterBoxes_.emplace_back(box.bit, check);
        // Only user clicks trigger this, since setChecked does not emit clicked; each click
        // rebuilds the measurement tree.
        connect(check, &QCheckBox::clicked, this, &TPowerQualityForm::someCheckBoxClicked);
    }
    // No measurement has the bar or histogram capability; the boxes stay hidden.
    FilterBox(kFilterHistogram)->setVisible(false);
    FilterBox(kFilterBars)->setVisible(false);
    // Both radio buttons share this parent, so Qt makes them exclusive; Statistical is the
    // starting choice.
    radioGroupToGroupBy_ = new QGroupBox(QStringLiteral("  Group by  "), filters);
    radioGroupToGroupBy_->setObjectName(QStringLiteral("radioGroupToGroupBy"));
    groupByPhase_ = new QRadioButton(QStringLiteral("Phase"), radioGroupToGroupBy_);
    groupByStatistic_ = new QRadioButton(QStringLiteral("Statistical"), radioGroupToGroupBy_);
    groupByStatistic_->setChecked(true);
    auto* radioLayout = new QHBoxLayout(radioGroupToGroupBy_);
    radioLayout->addWidget(groupByPhase_);
    radioLayout->addWidget(groupByStatistic_);
    connect(groupByPhase_, &QRadioButton::clicked, this, &TPowerQualityForm::someCheckBoxClicked);
    connect(groupByStatistic_, &QRadioButton::clicked, this, &TPowerQualityForm::someCheckBoxClicked);
    // Row 4, spanning all three columns under the check boxes.
    filterGrid->addWidget(radioGroupToGroupBy_, 4, 0, 1, 3);
    categoryPanelFilter_->SetContent(filters);
    // Starts collapsed; a stored state from RestoreTrendsLayout takes over when present.
    categoryPanelFilter_->SetCollapsed(true);

    // Measurements
    categoryPanelMeasurements_ = new VCollapsiblePanel(QStringLiteral("Measurements"), side);
    categoryPanelMeasurements_->setObjectName(QStringLiteral("categoryPanelMeasurements"));
    treeViewTrends_ = new QTreeWidget(categoryPanelMeasurements_);
    treeViewTrends_->setObjectName(QStringLiteral("treeViewTrends"));
    treeViewTrends_->setHeaderHidden(true);
    treeViewTrends_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    categoryPanelMeasurements_->SetContent(treeViewTrends_);

    // Tracking
    categoryPanelTracking_ = new VCollapsiblePanel(QStringLiteral("Tracking"), side);
    categoryPanelTracking_->setObjectName(QStringLiteral("categoryPanelTracking"));
    listBoxZoomTogether_ = new QListWidget(categoryPanelTracking_);
    listBoxZoomTogether_->setObjectName(QStringLiteral("listBoxZoomTogether"));
    listBoxZoomTogether_->setMinimumHeight(120);
    categoryPanelTracking_->SetContent(listBoxZoomTogether_);
    categoryPanelTracking_->SetCollapsed(true);

    sideLayout->addWidget(categoryPanelFilter_);
    // Stretch 1 gives the measurement tree any spare height; the other two panels keep their
    // natural size.
    sideLayout->addWidget(categoryPanelMeasurements_, 1);
    sideLayout->addWidget(categoryPanelTracking_);

    scrollBoxCharts_ = new QScrollArea(splitter);
    scrollBoxCharts_->setObjectName(QStringLiteral("scrollBoxCharts"));
    // The charts area keeps the size it is given instead of following the viewport, so it can grow
    // taller than the viewport and scroll.
    scrollBoxCharts_->setWidgetResizable(false);
    scrollBoxCharts_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent; setWidget hands it to the scroll area.
    panelChartsArea_ = new QWidget();
    panelChartsArea_->setObjectName(QStringLiteral("panelChartsArea"));
    scrollBoxCharts_->setWidget(panelChartsArea_);

    sideScroll->setWidget(side);
    // Leaves room for the side column's vertical scroll bar, so its content is not clipped when
    // the bar appears.
    sideScroll->setMinimumWidth(side->minimumSizeHint().width() + sideScroll->verticalScrollBar()->sizeHint().width());
    splitter->addWidget(sideScroll);
    splitter->addWidget(scrollBoxCharts_);
    splitter->setStretchFactor(1, 1);
    // Default widths in pixels, used only when no saved splitter state exists.
    splitter->setSizes({313, 800});
    RestoreTrendsLayout(splitter);
    return splitter;
}

namespace {

const QString kTrendsSplitterKey = QStringLiteral("RecordingView/trendsSplitter");

QString PanelKey(const QWidget* panel)
{
    // Gives keys such as "RecordingView/categoryPanelFilterCollapsed", so renaming a panel's
    // object name loses its stored state.
    return QStringLiteral("RecordingView/%1Collapsed").arg(panel->objectName());
}

} // namespace

// The next view opens as the user left the last one: splitter and folded panels.
void TPowerQualityForm::RestoreTrendsLayout(QSplitter* splitter)
{
    const VGuiSettings settings;
    // On first use nothing is stored and the defaults from BuildTrendsPage stay.
    if (settings.contains(kTrendsSplitterKey))
        splitter->restoreState(settings.value(kTrendsSplitterKey).toByteArray());
    // Remembered so SaveTrendsLayout has a splitter to save.
    trendsSplitter_ = splitter;
    for (VCollapsiblePanel* panel : {categoryPanelFilter_, categoryPanelMeasurements_, categoryPanelTracking_}) {
        const QString key = PanelKey(panel);
        if (settings.contains(key))
            panel->SetCollapsed(settings.value(key).toBool());
        // Each fold or unfold is stored at once; the key is captured by value because the loop
        // variable goes away.
        connect(panel, &VCollapsiblePanel::Toggled, this, [key](bool collapsed) { VGuiSettings().setValue(key, collapsed); });
    }
}

void TPowerQualityForm::SaveTrendsLayout() const
{
    // Does nothing before BuildTrendsPage has run, or while the Trends tab is hidden.
    if (trendsSplitter_ && pageControlContent_->isTabVisible(kTrends))
        VGuiSettings().setValue(kTrendsSplitterKey, trendsSplitter_->saveState());
}

// Linear search over the table's bits; an unknown bit gives nullptr, which callers in this file
// dereference, so they pass only bits from the table.
QCheckBox* TPowerQualityForm::FilterBox(int bit) const
{
    for (const auto& [boxBit, box] : filterBoxes_)
        if (boxBit == bit)
            return box;
    return nullptr;
}

void TPowerQualityForm::SetupTrendFilters()
{
    // someCheckBoxClicked returns at once while this is set.
    updatingFilters_ = true;
    bool trend = false, histogram = false, bars = false;
    bool hasMinimum = false, hasMaximum = false, hasAverage = false;
    // Indexes 0 to 3 stand for L1, L2, L3 and Neutral by phase number; other numbers are ignored.
    bool phases[4] = {};
    for (int m = 0; m < recording_->MeasurementCount(); ++m) {
        const VMeasurement& measurement = recording_->Measurement(m);
        trend |= VChartCapability::Has(measurement.Id(), VChartCapability::Trend);
        histogram |= VChartCapability::Has(measurement.Id(), VChartCapability::Histogram);
        bars |= VChartCapability::Has(measurement.Id(), VChartCapability::Bars);
        for (int p = 0; p < measurement.PhaseCount(); ++p) {
            const VPhase& phase = measurement.PhaseAt(p);
            hasMinimum |= !phase.Minimum().IsEmpty();
            hasMaximum |= !phase.Maximum().IsEmpty();
            hasAverage |= !phase.Average().IsEmpty();
            if (phase.Number() >= 0 && phase.Number() < 4)
                phases[phase.Number()] = true;
        }
    }
    // A box can be checked yet disabled. In a recording with only averages, Average is checked but
    // cannot be cleared, so at least one statistic stays selected.
    auto set = [this](int bit, bool checked, bool enabled) {
        QCheckBox* box = FilterBox(bit);
        box->setChecked(checked);
        box->setEnabled(enabled);
    };
    // With both boxes hidden, as BuildTrendsPage leaves them, this is false, and Trends stays
    // checked but cannot be turned off.
    const bool chartKindChoice = !FilterBox(kFilterHistogram)->isHidden() || !FilterBox(kFilterBars)->isHidden();
    set(kFilterMinimum, hasMinimum, hasMinimum);
    set(kFilterMaximum, hasMaximum, hasMaximum);
    set(kFilterAverage, hasAverage, hasAverage && (hasMinimum || hasMaximum));
    set(kFilterTrends, trend, trend && chartKindChoice);
    set(kFilterHistogram, histogram, histogram);
    set(kFilterBars, bars, bars);
    set(kFilterL1, phases[0], phases[0]);
    set(kFilterL2, phases[1], phases[1]);
    set(kFilterL3, phases[2], phases[2]);
    set(kFilterNeutral, phases[3], phases[3]);
    const VPqaNames& names = VPqaNames::Instance();
    const int kind = recording_->SystemInfo().namingKind;
    // Replaces the "L1/L12"-style captions with the recording's own phase names; the Neutral
    // caption stays as it is.
    FilterBox(kFilterL1)->setText(names.PhaseName(0, kind));
    FilterBox(kFilterL2)->setText(names.PhaseName(1, kind));
    FilterBox(kFilterL3)->setText(names.PhaseName(2, kind));
    updatingFilters_ = false;
}

int TPowerQualityForm::GetFilterMask() const
{
    int mask = 0;
    for (const auto& [bit, box] : filterBoxes_) {
        // Relies on every phase bit being numerically no larger than kFilterNeutral, and on every
        // other bit being larger.
        const bool phase = bit <= kFilterNeutral;
        // Phases count while usable; statistics and chart kinds while shown, even when disabled.
        // A box's own state only: the panel is disabled while the tree is rebuilt.
        const bool usable = box->isEnabledTo(box->parentWidget());
        const bool counts = phase ? box->isChecked() && usable : box->isChecked() && !box->isHidden();
        if (counts)
            mask |= bit;
    }
    // Exactly one group-by bit is always set, taken from the radio buttons.
    mask |= groupByPhase_->isChecked() ? kFilterGroupByPhase : kFilterGroupByStatistic;
    return mask;
}

void TPowerQualityForm::RebuildTree()
{
    // The rebuild changes which charts exist, so the chart area is laid out again straight after
    // it.
    chartTree_->Rebuild(recording_.get(), GetFilterMask());
    scrollBoxChartsResize();
}

void TPowerQualityForm::scrollBoxChartsResize()
{
    // The viewport, not the scroll area, is used so the scroll bar's width is left out.
    const QSize client = scrollBoxCharts_->viewport()->size();
    chartManager_->SetClientSize(client.width(), client.height());
    chartManager_->Layout();
    // Row height is 0 before any charts exist or in a zero-height viewport; the step is only set
    // for a real row, so the arrows scroll one chart row at a time.
    if (chartManager_->RowHeight() > 0)
        scrollBoxCharts_->verticalScrollBar()->setSingleStep(chartManager_->RowHeight());
}

void TPowerQualityForm::treeViewTrendsExpanded(QTreeWidgetItem* item)
{
    // Opens one level below the expanded node; expanding those children must not cascade.
    const QSignalBlocker block(treeViewTrends_);
    for (int i = 0; i < item->childCount(); ++i)
        item->child(i)->setExpanded(true);
}

bool TPowerQualityForm::eventFilter(QObject* watched, QEvent* event)
{
    // Relayouts the charts whenever the viewport changes size.
    if (watched == scrollBoxCharts_->viewport() && event->type() == QEvent::Resize)
        scrollBoxChartsResize();
    // Passes the event on, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void TPowerQualityForm::someCheckBoxClicked()
{
    if (updatingFilters_ || !recording_)
        return;
    // Disabled during the rebuild; GetFilterMask checks each box only against its own parent, so
    // this does not drop the phase bits.
    categoryPanelFilter_->setEnabled(false);
    RebuildTree();
    categoryPanelFilter_->setEnabled(true);
    // Tracking entries are matched by chart title, and the rebuild replaces the charts, so the old
    // list is cleared.
    listBoxZoomTogether_->clear();
}

bool TPowerQualityForm::CheckMeasurement(const QString& name)
{
    // Only top-level items are searched, by exact text; the first match is checked and expanded,
    // and false means no top-level item has that name.
    for (int i = 0; i < treeViewTrends_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = treeViewTrends_->topLevelItem(i);
        if (item->text(0) == name) {
            chartTree_->Check(item);
            item->setExpanded(true);
            scrollBoxChartsResize();
            return true;
        }
    }
    return false;
}

void TPowerQualityForm::TrackCharts(int count)
{
    // Tracks the first count charts, or all of them when there are fewer; AddToTracking skips
    // titles already listed.
    for (int i = 0; i < count && i < chartManager_->ChartCount(); ++i)
        chartManager_->AddToTracking(chartManager_->ChartAt(i));
}

bool TPowerQualityForm::ShowEventOnTrends(int eventIndex)
{
    const std::shared_ptr<const VSampleTimes> times = chartManager_->SampleTimes();
    // Getting the times may run the manager's lazy source. Returns false, leaving the page as it
    // is, with no recording, no times, or the Trends page not available.
    if (!recording_ || !times || !IsPageVisible(kTrends))
        return false;
    const VEventJump jump = PlanEventJump(*recording_, eventIndex, *times);
    if (jump.sampleIndex < 0)
        return false;
    // With no charts shown, the event's own measurement is checked first so there is a chart to
    // show it on; an id of 0 means there is none to check.
    if (chartManager_->ChartCount() == 0 && jump.measurementId != 0)
        CheckMeasurement(VPqaNames::Instance().MeasureName(jump.measurementId));
    ShowPage(kTrends);
    // Lays the charts out for the now-visible page before ShowEvent sets their ranges.
    scrollBoxChartsResize();
    chartManager_->ShowEvent(jump.sampleIndex, jump.caption, jump.halfWidth);
    return true;
}

void TPowerQualityForm::SetChartCursors(int a, int b)
{
    // Every chart gets the same pair of cursor positions.
    for (int i = 0; i < chartManager_->ChartCount(); ++i)
        chartManager_->ChartAt(i)->SetCursors(a, b);
}
