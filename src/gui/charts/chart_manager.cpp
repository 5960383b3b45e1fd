/*
 * Owns the Trends charts, lays them out in the chart area and links the ones named in the tracking
 * list. The tracking list is a QListWidget whose item texts are chart titles, so charts are
 * matched to entries by title. Each chart's mouse, zoom, range and cursor signals come back here
 * and are passed on to LinkedCharts. Sample times are shared by all charts and may be produced
 * lazily from a source on first use. SetClientSize must be called before Layout for the layout to
 * match the viewport.
 */
#include "chart_manager.h"

#include "pqa_chart.h"

#include <QListWidget>
#include <algorithm>

VPqaChartManager::VPqaChartManager(QWidget* chartArea, QObject* parent) : QObject(parent), chartArea_(chartArea) {}

VPqaChartManager::~VPqaChartManager() = default;

void VPqaChartManager::SetTrackingList(QListWidget* list)
{
    trackingList_ = list;
}

void VPqaChartManager::SetClientSize(int width, int height)
{
    // Negative sizes are treated as zero.
    clientWidth_ = std::max(0, width);
    clientHeight_ = std::max(0, height);
}

void VPqaChartManager::Layout()
{
    const int n = ChartCount();
    if (n == 0) {
        // Without charts the area shrinks back, so the scroll box has nothing left to scroll.
        if (chartArea_) {
            chartArea_->setMinimumHeight(0);
            chartArea_->resize(clientWidth_, clientHeight_);
        }
        return;
    }
    const int width = clientWidth_;
    const int height = clientHeight_;
    // One or two charts are stacked in full-width rows. Three or four form a 2 x 2 grid that
    // exactly fills the height. Five or more keep half-height rows, so the area outgrows the
    // viewport: 5 charts in 600 pixels give rows of 300 and an area of 3 rows, 900 pixels.
    rowHeight_ = n <= 2 ? height / n : height / 2;
    // (n + 1) / 2 rounds the row count up, so an odd last chart still gets a row.
    const int areaHeight = n >= 5 ? ((n + 1) / 2) * rowHeight_ : height;
    if (chartArea_) {
        chartArea_->setMinimumHeight(areaHeight);
        chartArea_->resize(width, areaHeight);
    }
    for (int i = 0; i < n; ++i) {
        QRect bounds;
        if (n <= 2)
            bounds = QRect(0, i * rowHeight_, width, rowHeight_);
        else
            bounds = QRect(i % 2 == 1 ? width / 2 : 0, (i / 2) * rowHeight_, width / 2, rowHeight_);
        charts_[std::size_t(i)]->SetBounds(bounds);
    }
}

VPqaChart* VPqaChartManager::AddChart(std::unique_ptr<VPqaChart> chart)
{
    if (!chart)
        return nullptr;
    VPqaChart* raw = chart.get();
    // The lambdas capture the raw pointer; since both the chart and the manager are QObjects, the
    // connections end when either is destroyed.
    connect(raw, &VPqaChart::mouseMoved, this, [this, raw](int x) { ChartMouseMove(raw, x); });
    connect(raw, &VPqaChart::zoomed, this, [this, raw](int x0, int x1) { ChartZoomed(raw, x0, x1); });
    connect(raw, &VPqaChart::unzoomed, this, [this, raw] { ChartUnzoomed(raw); });
    connect(raw, &VPqaChart::keyRangeChanged, this,
            [this, raw](double lower, double upper) { ChartKeyRangeChanged(raw, lower, upper); });
    connect(raw, &VPqaChart::cursorsChanged, this, [this, raw](int a, int b) { ChartCursorsChanged(raw, a, b); });
    // Only charts that have no times of their own get the manager's, which may run the lazy source
    // the first time.
    if (!raw->SampleTimes())
        if (const auto times = SampleTimes())
            raw->SetSampleTimes(times);
    // Ownership moves into charts_; the returned pointer stays valid until RemoveChart or Clear.
    charts_.push_back(std::move(chart));
    return raw;
}

void VPqaChartManager::RemoveChart(VPqaChart* chart)
{
    const auto it = std::find_if(charts_.begin(), charts_.end(), [chart](const auto& owned) { return owned.get() == chart; });
    // A null pointer, or a chart this manager does not own, changes nothing.
    if (!chart || it == charts_.end())
        return;
    if (trackingList_) {
        const QString title = chart->GetTitle();
        // Walks backwards so taking a row does not shift the rows still to be checked; every entry
        // with the chart's title is removed.
        for (int row = trackingList_->count() - 1; row >= 0; --row)
            if (trackingList_->item(row)->text() == title)
                delete trackingList_->takeItem(row);
    }
    // Erasing the unique_ptr destroys the chart.
    charts_.erase(it);
}

void VPqaChartManager::Clear()
{
    // Leaves the tracking list as it is.
    charts_.clear();
}

VPqaChart* VPqaChartManager::ChartAt(int index) const
{
    return index >= 0 && index < ChartCount() ? charts_[std::size_t(index)].get() : nullptr;
}

// With duplicate titles, the first chart in list order wins.
VPqaChart* VPqaChartManager::FindByTitle(const QString& title) const
{
    for (const auto& chart : charts_)
        if (chart->GetTitle() == title)
            return chart.get();
    return nullptr;
}

bool VPqaChartManager::IsTracked(const QString& title) const
{
    if (!trackingList_)
        return false;
    for (int row = 0; row < trackingList_->count(); ++row)
        if (trackingList_->item(row)->text() == title)
            return true;
    return false;
}

bool VPqaChartManager::AddToTracking(VPqaChart* chart)
{
    // Returns false for a null chart, no list or a title already listed, so through this path each
    // title appears at most once.
    if (!chart || !trackingList_ || IsTracked(chart->GetTitle()))
        return false;
    trackingList_->addItem(chart->GetTitle());
    return true;
}

bool VPqaChartManager::RemoveTrackingItem(QListWidgetItem* item)
{
    // Only an item of this list that still names an existing chart is removed; otherwise the item
    // is left alone and false is returned.
    if (!item || !trackingList_ || item->listWidget() != trackingList_ || !FindByTitle(item->text()))
        return false;
    delete trackingList_->takeItem(trackingList_->row(item));
    return true;
}

// Empty unless the chart's own title is tracked; otherwise every other tracked chart, each once,
// skipping titles that match no chart.
std::vector<VPqaChart*> VPqaChartManager::LinkedCharts(VPqaChart* chart) const
{
    std::vector<VPqaChart*> linked;
    if (!trackingList_ || !IsTracked(chart->GetTitle()))
        return linked;
    for (int row = 0; row < trackingList_->count(); ++row) {
        VPqaChart* other = FindByTitle(trackingList_->item(row)->text());
        if (other && other != chart && std::find(linked.begin(), linked.end(), other) == linked.end())
            linked.push_back(other);
    }
    return linked;
}

void VPqaChartManager::ChartMouseMove(VPqaChart* chart, int x)
{
    if (!chart->HasPoints())
        return;
    // The sample index under the pointer on this chart is used as is on the linked charts, so all
    // of them mark the same sample.
    trackIndex_ = chart->IndexAtPixel(x);
    chart->SetTrackIndex(trackIndex_);
    chart->RepaintTracking();
    for (VPqaChart* other : LinkedCharts(chart)) {
        other->SetTrackIndex(trackIndex_);
        other->RepaintTracking();
    }
}

void VPqaChartManager::ChartZoomed(VPqaChart* chart, int x0, int x1)
{
    // Linked charts follow only when this chart's Notify() is true; they get the same pixel
    // columns as the source chart.
    if (!chart->Notify())
        return;
    for (VPqaChart* other : LinkedCharts(chart))
        other->ZoomRect(x0, 0, x1, 0);
}

void VPqaChartManager::ChartUnzoomed(VPqaChart* chart)
{
    if (!chart->Notify())
        return;
    for (VPqaChart* other : LinkedCharts(chart))
        other->UndoZoom();
}

void VPqaChartManager::ChartKeyRangeChanged(VPqaChart* chart, double lower, double upper)
{
    // Unlike zoom and unzoom, range changes are passed on without checking Notify().
    for (VPqaChart* other : LinkedCharts(chart))
        other->SetKeyRange({lower, upper});
}

void VPqaChartManager::ChartCursorsChanged(VPqaChart* chart, int a, int b)
{
    for (VPqaChart* other : LinkedCharts(chart))
        other->SetCursors(a, b);
}

void VPqaChartManager::SetSampleTimes(std::shared_ptr<const VSampleTimes> times)
{
    // Fixed times replace any pending source, and a source replaces fixed times; only one of the
    // two is held.
    times_ = std::move(times);
    timesSource_ = nullptr;
}

void VPqaChartManager::SetSampleTimesSource(std::function<std::shared_ptr<const VSampleTimes>()> source)
{
    times_ = nullptr;
    timesSource_ = std::move(source);
}

std::shared_ptr<const VSampleTimes> VPqaChartManager::SampleTimes()
{
    // The source runs at most once and is then dropped, even if it returned null, so a null result
    // is not retried.
    if (!times_ && timesSource_) {
        times_ = timesSource_();
        timesSource_ = nullptr;
    }
    return times_;
}

void VPqaChartManager::ShowEvent(int index, const QString& caption, double halfWidth)
{
    for (const auto& chart : charts_) {
        // The marker goes on every chart; only charts with points and a valid index are moved to a
        // range around the event.
        chart->SetEventMarker(index, caption);
        if (index >= 0 && chart->HasPoints())
            chart->SetKeyRange(EventKeyRange(index, chart->FullKeyRange(), halfWidth));
    }
}

QStringList VPqaChartManager::SaveChartImages(const QString& baseName, bool inColour, VChartImageFormat format) const
{
    std::vector<const VPqaChart*> charts;
    for (const auto& chart : charts_)
        charts.push_back(chart.get());
    // The :: picks the free SaveChartImages, not this member; charts go in display order.
    return ::SaveChartImages(charts, baseName, inColour, format);
}
