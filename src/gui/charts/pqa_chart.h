#pragma once

#include "qcp.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <vector>

class VTimeLabels;
class VSampleTicker;
class VTrackingLayerable;

// The chart component: a QCustomPlot that lets the mouse wheel through to the scroll area that
// holds the charts (the wheel scrolls, it never zooms).
class VChartPlot : public QCustomPlot {
    Q_OBJECT

public:
    using QCustomPlot::QCustomPlot;
    // Lays the plot out for its current viewport without drawing, so that pixel and sample
    // positions agree before the first paint.
    void EnsureLayout() { updateLayout(); }

protected:
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

// One trend chart: a title naming measurement, chart kind and statistic, one line series per
// phase over the sample index, a tracking marker with value labels, and rectangle zoom.
// Drag left to right to zoom, right to left or double-click to undo the zoom.
class VPqaChart : public QObject {
    Q_OBJECT

public:
    explicit VPqaChart(QWidget* parent);
    ~VPqaChart() override;

    VChartPlot* Plot() const { return plot_; }
    QWidget* Widget() const { return plot_; }

    void SetBounds(const QRect& rect);
    void SetTitle(const QString& text);
    QString GetTitle() const;

    // Copies `count` values (x = 0 .. count - 1) into a new line series named `title`.
    QCPGraph* AddSeries(const QString& title, const double* values, int count);
    // As AddSeries; when `labels` holds at least `count` entries they become the x labels,
    // drawn upright. The labels are not copied and must outlive the chart.
    QCPGraph* AddSeriesWithLabels(const QString& title, const double* values, const VTimeLabels* labels, int count);
    // A series showing the same samples (shared, not copied) as series `index` of `source`.
    QCPGraph* AddSharedSeries(const VPqaChart& source, int index);
    void RemoveSeries(QCPGraph* series);
    int SeriesCount() const { return int(series_.size()); }
    QCPGraph* Series(int index) const;
    int PointCount(int series) const;
    // The x labels of a series, or nullptr.
    const VTimeLabels* SeriesLabels(int series) const;
    // True when some series has at least one point.
    bool HasPoints() const;

    // Program zooms: `notify` is false while they run, so that the chart manager does not
    // mirror a zoom that it mirrored itself. Edges in widget pixels; the vertical range
    // changes only when bottom > top.
    void ZoomRect(int left, int top, int right, int bottom);
    void UndoZoom();
    bool Notify() const { return notify_; }
    bool IsZoomed() const { return zoomed_; }

    void SetTrackIndex(int index) { trackIndex_ = index; }
    int TrackIndex() const { return trackIndex_; }
    // Texts around the value in every tracking label: "<index><before>: <value><after>".
    void SetLabelTexts(const QString& before, const QString& after);
    // Off for image copies, which show the series only.
    void SetTrackingVisible(bool visible);
    // The sample index under widget x: x clamped into the plot area, then rounded.
    int IndexAtPixel(int x) const;

    // Redraws everything, or only the tracking layer (a tracking move leaves the series alone).
    void Repaint();
    void RepaintTracking();
    QCPLayer* TrackingLayer() const;

    // Full view: every sample, the value axis rounded out to whole tick steps.
    void ResetRanges();
    // The same visible ranges (and zoom state) as `source`.
    void CopyRangesFrom(const VPqaChart& source);

Q_SIGNALS:
    void mouseMoved(int x);
    // A zoom happened (by the user or by ZoomRect); x0 < x1 are its horizontal pixel edges.
    void zoomed(int x0, int x1);
    void unzoomed();

private:
    friend class VTrackingLayerable;

    struct SeriesInfo {
        QPointer<QCPGraph> graph;
        const VTimeLabels* labels = nullptr;
        double minimum = 0.0;
        double maximum = 0.0;
    };

    void SelectionAccepted(const QRect& rect);
    void DoZoom(int left, int top, int right, int bottom);
    void DoUndoZoom();
    void DrawTracking(QCPPainter* painter);
    void UpdateBottomAxisLabels();

    QPointer<VChartPlot> plot_;
    bool notify_ = true;
    bool zoomed_ = false;
    int trackIndex_ = 0;
    QString labelBefore_;
    QString labelAfter_;
    QCPTextElement* title_ = nullptr;
    QSharedPointer<VSampleTicker> ticker_;
    VTrackingLayerable* tracking_ = nullptr;
    std::vector<SeriesInfo> series_;
};

// Series colours in creation order.
QColor SeriesColour(int index);
