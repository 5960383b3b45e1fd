#pragma once

#include "charts/chart_cursors.h"
#include "charts/chart_view.h"
#include "qcp.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

class VSampleTimes;
class VTimeLabels;
class VSampleTicker;
class VTrackingLayerable;

// The chart component. The wheel zooms time around the pointer (with Shift it goes on to the
// scroll area that holds the charts); a middle-button or Ctrl+left drag pans; the left drag
// stays the box zoom.
class VChartPlot : public QCustomPlot {
    Q_OBJECT

public:
    explicit VChartPlot(QWidget* parent = nullptr);
    // Lays the plot out for its current viewport without drawing, so that pixel and sample
    // positions agree before the first paint.
    void EnsureLayout() { updateLayout(); }

Q_SIGNALS:
    void wheelTurned(int x, int angleDelta);
    void panned(int dx);
    void keyPressed(int key, Qt::KeyboardModifiers modifiers);
    // A left press and release without a drag.
    void clicked(int x, Qt::KeyboardModifiers modifiers);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool doubleClicked_ = false;
    bool panning_ = false;
    int panX_ = 0;
    QPoint pressPos_;
};

// One trend chart: a title naming measurement, chart kind and statistic, one line series per
// phase over the sample index (labelled with date-times when the recording has them), the unit
// on the value axis, the neutral on an axis of its own when its values lie far from the phases',
// a tracking marker with value labels, two cursors with a readout, an event marker, rectangle
// zoom (drag left to right; right to left or double-click undoes it), wheel zoom, pan and keys
// (+ and - zoom, arrows pan, Home resets, Escape clears the cursors), and a context menu.
// Click sets cursor A, Shift+click cursor B.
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
    // `phase` (3 is the neutral) decides which value axis the series uses.
    QCPGraph* AddSeries(const QString& title, const double* values, int count, int phase = -1);
    // As AddSeries; when `labels` holds at least `count` entries they become the x labels,
    // drawn upright. The labels are not copied and must outlive the chart.
    QCPGraph* AddSeriesWithLabels(const QString& title, const double* values, const VTimeLabels* labels, int count,
                                  int phase = -1);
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
    // The series' values, as copied in (nullptr past the last series).
    const double* SeriesValues(int series) const;
    // True when the series is drawn on the right-hand value axis.
    bool OnOwnAxis(int series) const;

    // The time of every sample; the bottom axis then shows compact date-time ticks.
    void SetSampleTimes(std::shared_ptr<const VSampleTimes> times);
    const VSampleTimes* SampleTimes() const { return times_.get(); }
    // The measurement's unit, shown on the value axes and in readouts.
    void SetUnit(const QString& unit);
    QString Unit() const { return unit_; }

    // The visible and the whole range of sample indexes.
    VKeyRange VisibleKeyRange() const;
    VKeyRange FullKeyRange() const;
    // Program zoom and pan (notify off, as ZoomRect): the value axes fit the worst-case minimum
    // and maximum of the visible samples.
    void SetKeyRange(VKeyRange range);
    // User zoom and pan: as SetKeyRange, then keyRangeChanged.
    void ZoomAtPixel(int x, double factor);
    void PanPixels(int dx);
    void ResetZoom() { DoUndoZoom(); }

    // Cursors A and B at sample indexes; -1 removes one. B without A is ignored.
    void SetCursors(int a, int b);
    int CursorA() const { return cursorA_; }
    int CursorB() const { return cursorB_; }
    const VReadoutTable& Readout() const { return readout_; }
    // A vertical marker with a caption at a sample index; -1 removes it.
    void SetEventMarker(int index, const QString& caption);
    int EventMarker() const { return eventIndex_; }

    // The context menu's actions.
    void CopyToClipboard() const;
    void ExportVisibleRange(const QString& fileName) const;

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
    // A wheel zoom, pan or key moved the visible range.
    void keyRangeChanged(double lower, double upper);
    void cursorsChanged(int a, int b);

private:
    friend class VTrackingLayerable;

    struct SeriesInfo {
        QPointer<QCPGraph> graph;
        const VTimeLabels* labels = nullptr;
        double minimum = 0.0;
        double maximum = 0.0;
        int phase = -1;
        std::shared_ptr<const std::vector<double>> values;
        std::shared_ptr<const VMinMaxIndex> extremes;
    };

    void SelectionAccepted(const QRect& rect);
    void DoZoom(int left, int top, int right, int bottom);
    void DoUndoZoom();
    void DrawTracking(QCPPainter* painter);
    void UpdateBottomAxisLabels();
    // Puts the neutral on the right-hand axis when its range is far from the phases'.
    void ArrangeValueAxes();
    // Room for a value axis: its tick labels (40 pixels) and its unit.
    int ValueAxisMargin() const;
    // Fits each value axis to its series over the visible samples, rounded out to whole steps.
    void FitValueAxes();
    void KeyPressed(int key, Qt::KeyboardModifiers modifiers);
    void ShowContextMenu(const QPoint& pos);
    void UpdateReadout();
    void DrawCursorsAndReadout(QCPPainter* painter);
    std::vector<VCursorSeries> CursorSeries() const;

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
    std::shared_ptr<const VSampleTimes> times_;
    QString unit_;
    int cursorA_ = -1;
    int cursorB_ = -1;
    // The cursors before the last click: a double-click (unzoom) gives them back.
    int clickedFromA_ = -1;
    int clickedFromB_ = -1;
    VReadoutTable readout_;
    int eventIndex_ = -1;
    QString eventCaption_;
};

// Series colours in creation order.
QColor SeriesColour(int index);
