#pragma once

#include "chart_images.h"

#include <QListWidget>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <QString>
#include <vector>

class QListWidgetItem;
class QWidget;
class VPqaChart;
class VSampleTimes;

// Owns the trend charts of one recording view, lays them out in a grid on the chart area, keeps
// the charts named in the tracking list in step (tracking index, horizontal zoom, unzoom) and
// writes chart images. Wheel zoom, pan and cursors of a listed chart carry over to the others.
class VPqaChartManager : public QObject {
    Q_OBJECT

public:
    explicit VPqaChartManager(QWidget* chartArea, QObject* parent = nullptr);
    ~VPqaChartManager() override;

    QWidget* ChartArea() const { return chartArea_; }

    // The view's "Tracking" list; its item texts are chart titles. Not owned.
    void SetTrackingList(QListWidget* list);
    QListWidget* TrackingList() const { return trackingList_; }

    // The client size of the scroll box that shows the chart area.
    void SetClientSize(int width, int height);
    // 1-2 charts: one per row over the full height; 3-4: two columns, two rows; 5 and more:
    // two columns of rows half the client height, the chart area growing to hold them.
    void Layout();
    // The height of one chart row: the scroll box's vertical scroll step.
    int RowHeight() const { return rowHeight_; }
    int TrackIndex() const { return trackIndex_; }

    // Takes the chart, wires its mouse-move and zoom signals; returns it.
    VPqaChart* AddChart(std::unique_ptr<VPqaChart> chart);
    // Drops the chart's title from the tracking list, then destroys the chart.
    void RemoveChart(VPqaChart* chart);
    // Destroys every chart; the tracking list stays as it is.
    void Clear();
    int ChartCount() const { return int(charts_.size()); }
    VPqaChart* ChartAt(int index) const;
    VPqaChart* FindByTitle(const QString& title) const;

    bool IsTracked(const QString& title) const;
    // Lists the chart for tracking unless it is listed already; false when nothing was added.
    bool AddToTracking(VPqaChart* chart);
    // Removes a tracking list entry whose chart exists (the chart stays); false otherwise.
    bool RemoveTrackingItem(QListWidgetItem* item);

    QStringList SaveChartImages(const QString& baseName, bool inColour, VChartImageFormat format) const;

    // The recording's sample times; charts added later get them.
    void SetSampleTimes(std::shared_ptr<const VSampleTimes> times);
    // Read on first use only: a million time stamps are not parsed before a chart needs them.
    void SetSampleTimesSource(std::function<std::shared_ptr<const VSampleTimes>()> source);
    std::shared_ptr<const VSampleTimes> SampleTimes();
    // Every chart shows the event: a marker at `index` captioned `caption`, the time axis zoomed
    // to `halfWidth` samples either side.
    void ShowEvent(int index, const QString& caption, double halfWidth);

private:
    void ChartKeyRangeChanged(VPqaChart* chart, double lower, double upper);
    void ChartCursorsChanged(VPqaChart* chart, int a, int b);
    void ChartMouseMove(VPqaChart* chart, int x);
    void ChartZoomed(VPqaChart* chart, int x0, int x1);
    void ChartUnzoomed(VPqaChart* chart);
    // The other existing charts whose titles are listed, when `chart` itself is listed.
    std::vector<VPqaChart*> LinkedCharts(VPqaChart* chart) const;

    int clientHeight_ = 0;
    int clientWidth_ = 0;
    int rowHeight_ = 0;
    int trackIndex_ = 0;
    std::vector<std::unique_ptr<VPqaChart>> charts_;
    QPointer<QWidget> chartArea_;
    QPointer<QListWidget> trackingList_;
    std::shared_ptr<const VSampleTimes> times_;
    std::function<std::shared_ptr<const VSampleTimes>()> timesSource_;
};
