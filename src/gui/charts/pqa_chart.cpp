/*
 * Shows sampled series against their sample index. VChartPlot, a QCustomPlot subclass, turns
 * wheel, drag, click and key input into signals, and VPqaChart maps them onto zoom, pan, cursor
 * and unzoom changes of the key range, refitting the value axes to the visible samples through
 * each series' extremes index. series_ holds each graph with its phase, values and extremes, and
 * the neutral phase may move to a right-hand axis. Tracking labels, cursors, an event marker and
 * the readout are drawn by a layerable on a buffered layer above the legend, so moving them
 * repaints only that layer.
 */
#include "pqa_chart.h"

#include "chart_images.h"
#include "charts/sample_times.h"
#include "model/errors.h"
#include "model/time_labels.h"
#include "sample_ticker.h"
#include "tracking_labels.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Width kept for the value axis' tick labels, so that the plot areas of charts stacked in one
// column line up whatever their values.
constexpr int kLeftLabelArea = 40;
// The right margin without the neutral's axis: room for the last time label's overhang.
constexpr int kRightMargin = 16;
// The neutral's phase number.
constexpr int kNeutralPhase = 3;
// One key press zooms by this factor or pans by this share of the visible range.
constexpr double kKeyZoom = 0.8;
constexpr double kKeyPan = 0.1;
// A drag shorter than this is a click, not a zoom.
constexpr int kMinimumDrag = 3;

// Name of the buffered layer the constructor adds above the legend; the tracking layerable must be
// created after that layer exists.
const QString kTrackingLayer = QStringLiteral("tracking");

// 1, 2 or 5 times a power of ten, at least `raw`.
double NiceStep(double raw)
{
    // Zero, negative, NaN and infinite input fall back to a step of 1.
    if (!(raw > 0) || !std::isfinite(raw))
        return 1.0;
    // magnitude is the power of ten at or below raw: raw 0.37 gives 0.1, and the first of 0.1,
    // 0.2, 0.5 not below 0.37 is 0.5. The 1e-12 slack keeps a raw value a rounding error above 2
    // at a step of 2 rather than 5.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double mantissa : {1.0, 2.0, 5.0, 10.0})
        if (mantissa * magnitude >= raw * (1 - 1e-12))
            return mantissa * magnitude;
    return 10.0 * magnitude;
}

// `minimum` .. `maximum` padded when flat and rounded out to whole steps, as the axis labels them.
QCPRange RoundedValueRange(double minimum, double maximum)
{
    // A flat range gets 5 % of its value on either side, or 1 around zero: 230..230 becomes
    // 218.5..241.5.
    if (maximum - minimum <= std::abs(maximum) * 1e-12) {
        const double pad = maximum == 0 ? 1.0 : std::abs(maximum) * 0.05;
        minimum -= pad;
        maximum += pad;
    }
    // The step aims at about five intervals: a span of 23 gives raw 4.6 and step 5, so
    // 218.5..241.5 widens to 215..245.
    const double step = NiceStep((maximum - minimum) / 5);
    return QCPRange(std::floor(minimum / step) * step, std::ceil(maximum / step) * step);
}

} // namespace

VChartPlot::VChartPlot(QWidget* parent) : QCustomPlot(parent)
{
    // Click focus means key presses reach keyPressEvent only after the chart was clicked; the
    // custom menu policy makes right clicks emit customContextMenuRequested, which VPqaChart turns
    // into its menu.
    setFocusPolicy(Qt::ClickFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void VChartPlot::wheelEvent(QWheelEvent* event)
{
    // Shift+wheel, and the wheel over an empty chart, scroll the chart column instead.
    if (event->modifiers() & Qt::ShiftModifier || event->angleDelta().y() == 0) {
        // An ignored event propagates to the parent widget, which does the scrolling.
        event->ignore();
        return;
    }
    // Only the vertical delta is passed on; VPqaChart turns it into a zoom factor around x.
    Q_EMIT wheelTurned(int(event->position().x()), event->angleDelta().y());
    event->accept();
}

void VChartPlot::mousePressEvent(QMouseEvent* event)
{
    // The middle button, or Ctrl with the left button, pans; the base class never sees this press,
    // so no selection rectangle starts.
    const bool pan = event->button() == Qt::MiddleButton ||
                     (event->button() == Qt::LeftButton && event->modifiers() & Qt::ControlModifier);
    if (pan) {
        panning_ = true;
        panX_ = int(event->position().x());
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    // The right button opens the context menu; it must not start a zoom rectangle.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    // Kept so that the release can tell a click from a drag and report where the click began.
    pressPos_ = event->position().toPoint();
    QCustomPlot::mousePressEvent(event);
}

void VChartPlot::mouseMoveEvent(QMouseEvent* event)
{
    // Emits the motion since the last event, not since the press, so each signal is an increment:
    // moves of 3 then 2 pixels give panned(3) and panned(2).
    if (panning_) {
        const int x = int(event->position().x());
        if (x != panX_)
            Q_EMIT panned(x - panX_);
        panX_ = x;
    }
    // Called even while panning, so the plot's mouseMove signal, which drives tracking, keeps
    // firing.
    QCustomPlot::mouseMoveEvent(event);
}

void VChartPlot::mouseReleaseEvent(QMouseEvent* event)
{
    if (panning_) {
        // A pan ends on the release of any button.
        panning_ = false;
        unsetCursor();
        event->accept();
        return;
    }
    // Right releases match right presses that never reached the base class.
    if (event->button() == Qt::RightButton)
        return;
    // The plot cancels its zoom rectangle for a move of 3 pixels or less: that is a click.
    const bool click = event->button() == Qt::LeftButton && !doubleClicked_ &&
                       (event->position().toPoint() - pressPos_).manhattanLength() <= 3;
    // Cleared on every release, so only the release straight after a double-click is skipped.
    doubleClicked_ = false;
    // The base class finishes the selection rectangle before the click is reported, and the press
    // position, not the release one, is reported.
    QCustomPlot::mouseReleaseEvent(event);
    if (click)
        Q_EMIT clicked(pressPos_.x(), event->modifiers());
}

void VChartPlot::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The release that follows ends a double-click, not a click.
    doubleClicked_ = true;
    QCustomPlot::mouseDoubleClickEvent(event);
}

void VChartPlot::keyPressEvent(QKeyEvent* event)
{
    // Emitted before the base class handles the key.
    Q_EMIT keyPressed(event->key(), event->modifiers());
    QCustomPlot::keyPressEvent(event);
}

QColor SeriesColour(int index)
{
    static const QRgb colours[] = {0xD7301F, 0x238B45, 0x2171B5, 0x6A51A3, 0xE08214, 0x525252};
    constexpr int count = int(sizeof colours / sizeof colours[0]);
    // The double modulo keeps negative indices in range: with 6 colours, index -1 gives 5 and
    // index 7 gives 1.
    return QColor::fromRgb(colours[((index % count) + count) % count]);
}

// Draws the tracking marker and labels on a layer of their own, so that a tracking move
// repaints that layer's buffer and not the series.
class VTrackingLayerable : public QCPLayerable {
public:
    // Registers on the tracking layer by name, so that layer must already exist.
    VTrackingLayerable(VPqaChart* chart, QCustomPlot* plot) : QCPLayerable(plot, kTrackingLayer), chart_(chart) {}

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override
    {
        // Antialiased as one of the aeOther elements that the constructor enables.
        applyAntialiasingHint(painter, mAntialiased, QCP::aeOther);
    }
    // All drawing is delegated to the chart, which reads its state at paint time.
    void draw(QCPPainter* painter) override { chart_->DrawTracking(painter); }

private:
    VPqaChart* chart_;
};

// plot_ gets the caller's parent; with no parent, the plot is never shown.
VPqaChart::VPqaChart(QWidget* parent) : plot_(new VChartPlot(parent))
{
    plot_->setMouseTracking(true);
    plot_->setBackground(Qt::white);
    plot_->setAntialiasedElements(QCP::aePlottables | QCP::aeLegendItems | QCP::aeOther);

    QFont titleFont(QStringLiteral("Sans Serif"), 13);
    titleFont.setStyleHint(QFont::SansSerif);
    // Row 0 holds the title above the axis rectangle.
    plot_->plotLayout()->insertRow(0);
    title_ = new QCPTextElement(plot_, QString(), titleFont);
    title_->setTextColor(Qt::black);
    plot_->plotLayout()->addElement(0, 0, title_);

    // The sample ticker labels the key axis from the labels or sample times given later.
    ticker_ = QSharedPointer<VSampleTicker>::create(plot_->xAxis);
    plot_->xAxis->setTicker(ticker_);

    QCPAxisRect* axisRect = plot_->axisRect();
    // Fixed side margins: a zoom that changes the tick labels' width must not move the data
    // under the pointer.
    axisRect->setAutoMargins(QCP::msTop | QCP::msBottom);

    // The legend is one row under the title, outside the data.
    QFont legendFont = plot_->font();
    // One point smaller than the plot font, but never below 7.
    legendFont.setPointSizeF(std::max(7.0, legendFont.pointSizeF() - 1));
    plot_->legend->setFont(legendFont);
    plot_->legend->setBrush(Qt::NoBrush);
    plot_->legend->setBorderPen(Qt::NoPen);
    plot_->legend->setVisible(false);
    plot_->legend->setFillOrder(QCPLegend::foColumnsFirst);
    plot_->legend->setMargins(QMargins(2, 0, 2, 0));
    plot_->legend->setRowSpacing(0);
    // The legend leaves the axis rectangle's inset layout so it can sit in a row of its own.
    axisRect->insetLayout()->take(plot_->legend);
    plot_->plotLayout()->insertRow(1);
    auto* legendRow = new QCPLayoutGrid;
    plot_->plotLayout()->addElement(1, 0, legendRow);
    // Empty cells either side keep the legend as narrow as its entries, centred.
    legendRow->addElement(0, 0, new QCPLayoutElement(plot_));
    legendRow->addElement(0, 1, plot_->legend);
    legendRow->addElement(0, 2, new QCPLayoutElement(plot_));
    // The middle column has almost no stretch, so the legend keeps its minimum width and the side
    // cells share the rest.
    legendRow->setColumnStretchFactors({1.0, 0.001, 1.0});
    legendRow->setMargins(QMargins(0, 0, 0, 0));
    plot_->legend->setLayer(QStringLiteral("legend"));
    // Title and legend rows barely stretch, which leaves the height to the axis rectangle.
    plot_->plotLayout()->setRowStretchFactor(1, 0.001);
    plot_->plotLayout()->setRowSpacing(0);
    plot_->plotLayout()->setRowStretchFactor(0, 0.001);

    QFont axisLabelFont = plot_->font();
    plot_->yAxis->setLabelFont(axisLabelFont);
    plot_->yAxis->setLabelPadding(2);
    plot_->yAxis2->setLabelFont(axisLabelFont);
    plot_->yAxis2->setLabelPadding(2);
    // The right axis shows tick labels whenever ArrangeValueAxes makes it visible.
    plot_->yAxis2->setTickLabels(true);
    // The left margin reserves the value axis' whole width; the right margin stays kRightMargin
    // until a neutral axis appears.
    axisRect->setMargins(QMargins(ValueAxisMargin(), 0, kRightMargin, 0));

    // In custom mode the selection rectangle only reports accepted, and SelectionAccepted decides
    // whether it zooms.
    plot_->setSelectionRectMode(QCP::srmCustom);
    connect(plot_->selectionRect(), &QCPSelectionRect::accepted, this,
            [this](const QRect& rect, QMouseEvent*) { SelectionAccepted(rect); });
    connect(plot_, &VChartPlot::clicked, this, [this](int x, Qt::KeyboardModifiers modifiers) {
        if (!HasPoints())
            return;
        // Cursor A, or B with Shift once A stands.
        const int index = IndexAtPixel(x);
        // The cursors before the click are kept so that a double-click can put them back.
        clickedFromA_ = cursorA_;
        clickedFromB_ = cursorB_;
        // A plain click sets A and clears B; a Shift-click keeps A and sets B. With A at 120, a
        // Shift-click at sample 300 gives A 120 and B 300, while a plain click there gives A 300
        // and no B.
        const bool second = modifiers & Qt::ShiftModifier && cursorA_ >= 0;
        SetCursors(second ? cursorA_ : index, second ? index : -1);
        Q_EMIT cursorsChanged(cursorA_, cursorB_);
    });
    connect(plot_, &QCustomPlot::mouseDoubleClick, this, [this](QMouseEvent*) {
        // The double-click's first click moved the cursors; it meant the unzoom only.
        if (clickedFromA_ != cursorA_ || clickedFromB_ != cursorB_) {
            SetCursors(clickedFromA_, clickedFromB_);
            Q_EMIT cursorsChanged(cursorA_, cursorB_);
        }
        // DoUndoZoom resets the ranges and emits unzoomed.
        DoUndoZoom();
    });
    connect(plot_, &QCustomPlot::mouseMove, this,
            [this](QMouseEvent* event) { Q_EMIT mouseMoved(int(event->position().x())); });
    connect(plot_, &VChartPlot::wheelTurned, this,
            [this](int x, int delta) { ZoomAtPixel(x, WheelZoomFactor(delta)); });
    connect(plot_, &VChartPlot::panned, this, [this](int dx) { PanPixels(dx); });
    connect(plot_, &VChartPlot::keyPressed, this, &VPqaChart::KeyPressed);
    connect(plot_, &QWidget::customContextMenuRequested, this, &VPqaChart::ShowContextMenu);

    // Placed above the legend layer, so tracking draws over series and legend; buffered mode gives
    // it a paint buffer of its own.
    plot_->addLayer(kTrackingLayer, plot_->layer(QStringLiteral("legend")), QCustomPlot::limAbove);
    plot_->layer(kTrackingLayer)->setMode(QCPLayer::lmBuffered);
    tracking_ = new VTrackingLayerable(this, plot_);

    // With no series yet, the axes start at 0..1.
    ResetRanges();
    // A chart without a parent is an image copy; it must not become a window.
    if (parent)
        plot_->show();
}

VPqaChart::~VPqaChart()
{
    // The chart deletes the plot itself, since a chart built without a parent leaves the plot
    // without an owner.
    delete plot_.data();
}

int VPqaChart::ValueAxisMargin() const
{
    // Sums the tick label area, paddings, tick length, offset and one text line for the axis
    // label; ArrangeValueAxes also uses it for the right margin when the neutral axis shows.
    const QCPAxis* axis = plot_->yAxis;
    const QFontMetrics metrics(axis->labelFont());
    return kLeftLabelArea + axis->tickLabelPadding() + axis->tickLengthOut() + axis->padding() + axis->offset() +
           metrics.height() + axis->labelPadding();
}

void VPqaChart::SetBounds(const QRect& rect)
{
    plot_->setGeometry(rect);
    // A hidden widget gets no resize event; the viewport must follow anyway.
    plot_->setViewport(QRect(QPoint(0, 0), rect.size()));
    plot_->EnsureLayout();
}

void VPqaChart::SetTitle(const QString& text)
{
    title_->setText(text);
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

QString VPqaChart::GetTitle() const
{
    return title_->text();
}

QCPGraph* VPqaChart::AddSeries(const QString& title, const double* values, int count, int phase)
{
    // A null pointer or a negative count gives an empty series.
    count = values ? std::max(count, 0) : 0;
    QCPGraph* graph = plot_->addGraph();
    graph->setName(title);
    // The colour follows the number of series already present, so series 0 gets the first colour.
    graph->setPen(QPen(SeriesColour(SeriesCount()), 1));
    graph->setAdaptiveSampling(true);

    SeriesInfo info;
    info.graph = graph;
    info.phase = phase;
    // The chart keeps its own copy of the values; the extremes index is built over that copy,
    // whose buffer stays in place when the shared pointer moves into info.
    auto copy = std::make_shared<std::vector<double>>(values ? values : nullptr, values ? values + count : nullptr);
    info.extremes = std::make_shared<const VMinMaxIndex>(copy->data(), count);
    info.values = std::move(copy);
    QVector<QCPGraphData> points(count);
    QCPGraphData* point = points.data();
    double minimum = std::numeric_limits<double>::infinity();
    double maximum = -minimum;
    for (int i = 0; i < count; ++i) {
        const double value = values[i];
        // Keys are the sample indices 0..count-1.
        point[i].key = i;
        point[i].value = value;
        minimum = std::min(minimum, value);
        maximum = std::max(maximum, value);
    }
    // The points are passed as already sorted, since the keys rise with i.
    graph->data()->set(points, true);
    // Minimum and maximum are stored only for non-empty series, and ArrangeValueAxes skips empty
    // ones.
    if (count > 0) {
        info.minimum = minimum;
        info.maximum = maximum;
    }
    series_.push_back(info);

    plot_->legend->setVisible(true);
    // A new series may change whether the neutral gets its own axis.
    ArrangeValueAxes();
    // An unzoomed chart shows the new full range; a zoomed chart keeps its key range and only
    // refits the values.
    if (!zoomed_)
        ResetRanges();
    else
        FitValueAxes();
    plot_->replot(QCustomPlot::rpQueuedReplot);
    return graph;
}

QCPGraph* VPqaChart::AddSeriesWithLabels(const QString& title, const double* values, const VTimeLabels* labels,
                                         int count, int phase)
{
    QCPGraph* graph = AddSeries(title, values, count, phase);
    // Labels are kept only when there is one for every point: 500 points with 400 labels stay
    // unlabelled. The pointer is stored, not copied, so the labels must outlive the series.
    if (labels && labels->Count() >= graph->data()->size()) {
        series_.back().labels = labels;
        UpdateBottomAxisLabels();
    }
    return graph;
}

QCPGraph* VPqaChart::AddSharedSeries(const VPqaChart& source, int index)
{
    const QCPGraph* from = source.Series(index);
    if (!from)
        return nullptr;
    QCPGraph* graph = plot_->addGraph();
    graph->setName(from->name());
    graph->setPen(from->pen());
    graph->setAdaptiveSampling(true);
    // The graph shares the source's data container rather than copying the points.
    graph->setData(from->data());
    // The copied SeriesInfo shares the source's values and extremes through their shared pointers;
    // only the graph is replaced.
    SeriesInfo info = source.series_[std::size_t(index)];
    info.graph = graph;
    series_.push_back(info);
    // Times and unit are adopted only when this chart has none.
    if (!times_ && source.times_)
        SetSampleTimes(source.times_);
    if (unit_.isEmpty() && !source.unit_.isEmpty())
        SetUnit(source.unit_);
    plot_->legend->setVisible(true);
    ArrangeValueAxes();
    UpdateBottomAxisLabels();
    if (!zoomed_)
        ResetRanges();
    return graph;
}

void VPqaChart::RemoveSeries(QCPGraph* series)
{
    const auto it = std::find_if(series_.begin(), series_.end(), [series](const SeriesInfo& info) {
        return info.graph == series;
    });
    // A null or unknown graph changes nothing.
    if (!series || it == series_.end())
        return;
    series_.erase(it);
    // QCustomPlot deletes the graph here, after its entry has left series_.
    plot_->removeGraph(series);
    // The legend hides once the last series is gone.
    plot_->legend->setVisible(!series_.empty());
    ArrangeValueAxes();
    UpdateBottomAxisLabels();
    if (!zoomed_)
        ResetRanges();
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

QCPGraph* VPqaChart::Series(int index) const
{
    return index >= 0 && index < SeriesCount() ? series_[std::size_t(index)].graph.data() : nullptr;
}

int VPqaChart::PointCount(int series) const
{
    const QCPGraph* graph = Series(series);
    return graph ? graph->data()->size() : 0;
}

const VTimeLabels* VPqaChart::SeriesLabels(int series) const
{
    return series >= 0 && series < SeriesCount() ? series_[std::size_t(series)].labels : nullptr;
}

bool VPqaChart::HasPoints() const
{
    return std::any_of(series_.begin(), series_.end(),
                       [](const SeriesInfo& info) { return info.graph && !info.graph->data()->isEmpty(); });
}

void VPqaChart::UpdateBottomAxisLabels()
{
    // The first series that has labels supplies them to the ticker; when no series has labels, the
    // ticker gets null.
    const auto it = std::find_if(series_.begin(), series_.end(), [](const SeriesInfo& info) { return info.labels; });
    const VTimeLabels* labels = it == series_.end() ? nullptr : it->labels;
    ticker_->SetLabels(labels);
    ticker_->SetTimes(times_.get());
    // Lying flat: upright time stamps took half of a chart's height.
    plot_->xAxis->setTickLabelRotation(0);
}

const double* VPqaChart::SeriesValues(int series) const
{
    return series >= 0 && series < SeriesCount() && series_[std::size_t(series)].values
               ? series_[std::size_t(series)].values->data()
               : nullptr;
}

bool VPqaChart::OnOwnAxis(int series) const
{
    const QCPGraph* graph = Series(series);
    // A series is on its own axis when ArrangeValueAxes has moved it to the right-hand one.
    return graph && graph->valueAxis() == plot_->yAxis2;
}

void VPqaChart::SetSampleTimes(std::shared_ptr<const VSampleTimes> times)
{
    times_ = std::move(times);
    ticker_->SetTimes(times_.get());
    // The readout is rebuilt because it formats sample times.
    UpdateReadout();
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void VPqaChart::SetUnit(const QString& unit)
{
    unit_ = unit;
    plot_->yAxis->setLabel(unit);
    plot_->yAxis2->setLabel(unit);
    // The readout carries the unit, so it is rebuilt.
    UpdateReadout();
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void VPqaChart::ArrangeValueAxes()
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    double phaseMin = inf, phaseMax = -inf, neutralMin = inf, neutralMax = -inf;
    bool phases = false, neutral = false;
    for (const SeriesInfo& info : series_) {
        // Empty series are skipped, since they have no stored extremes.
        if (!info.graph || info.graph->data()->isEmpty())
            continue;
        if (info.phase == kNeutralPhase) {
            neutral = true;
            neutralMin = std::min(neutralMin, info.minimum);
            neutralMax = std::max(neutralMax, info.maximum);
        } else {
            phases = true;
            phaseMin = std::min(phaseMin, info.minimum);
            phaseMax = std::max(phaseMax, info.maximum);
        }
    }
    // The right axis appears only when both phase and neutral series have data and NeedsOwnAxis
    // judges their ranges apart; otherwise every series goes back to the left axis.
    const bool own = phases && neutral && NeedsOwnAxis(phaseMin, phaseMax, neutralMin, neutralMax);
    for (const SeriesInfo& info : series_)
        if (info.graph)
            info.graph->setValueAxis(own && info.phase == kNeutralPhase ? plot_->yAxis2 : plot_->yAxis);
    plot_->yAxis2->setVisible(own);
    // With the right axis shown, the right margin matches the left one.
    plot_->axisRect()->setMargins(QMargins(ValueAxisMargin(), 0, own ? ValueAxisMargin() : kRightMargin, 0));
    // The right-hand axis names the series it carries, so that the two scales are not mixed up.
    QString label = unit_;
    if (own)
        for (const SeriesInfo& info : series_)
            if (info.graph && info.phase == kNeutralPhase) {
                // The first neutral series names the axis: a series called X with unit V gives "X
                // (V)", and with no unit just "X".
                label = info.graph->name() + (unit_.isEmpty() ? QString() : QStringLiteral(" (") + unit_ + QLatin1Char(')'));
                break;
            }
    plot_->yAxis2->setLabel(label);
}

VKeyRange VPqaChart::FullKeyRange() const
{
    // The longest series sets the range: 1000 points give 0..999, and zero or one point gives
    // 0..1, so the axis never collapses.
    int points = 0;
    for (const SeriesInfo& info : series_)
        points = std::max(points, info.graph ? info.graph->data()->size() : 0);
    return {0.0, double(std::max(1, points - 1))};
}

VKeyRange VPqaChart::VisibleKeyRange() const
{
    const QCPRange range = plot_->xAxis->range();
    return {range.lower, range.upper};
}

void VPqaChart::FitValueAxes()
{
    const VKeyRange visible = VisibleKeyRange();
    // Whole samples covering the visible range: 10.4..20.6 asks for samples 10 to 21.
    const int from = int(std::floor(visible.lower));
    const int to = int(std::ceil(visible.upper));
    for (QCPAxis* axis : {plot_->yAxis, plot_->yAxis2}) {
        constexpr double inf = std::numeric_limits<double>::infinity();
        double minimum = inf, maximum = -inf;
        for (const SeriesInfo& info : series_) {
            double lo = 0, hi = 0;
            // Only series on this axis whose extremes index answers for the range count.
            if (info.graph && info.graph->valueAxis() == axis && info.extremes && info.extremes->Query(from, to, lo, hi)) {
                minimum = std::min(minimum, lo);
                maximum = std::max(maximum, hi);
            }
        }
        // An axis with no answering series keeps its range.
        if (minimum <= maximum)
            axis->setRange(RoundedValueRange(minimum, maximum));
    }
}

void VPqaChart::SetKeyRange(VKeyRange range)
{
    // ClampKeyRange keeps the range inside the data's keys.
    range = ClampKeyRange(range, FullKeyRange());
    plot_->xAxis->setRange(range.lower, range.upper);
    const VKeyRange full = FullKeyRange();
    // The 1e-9 slack keeps rounding from marking a full view as zoomed.
    zoomed_ = range.lower > full.lower + 1e-9 || range.upper < full.upper - 1e-9;
    FitValueAxes();
    plot_->replot(QCustomPlot::rpQueuedRefresh);
}

void VPqaChart::ZoomAtPixel(int x, double factor)
{
    if (!HasPoints())
        return;
    // A layout is forced first, because pixel conversion needs a laid-out axis rect.
    if (plot_->axisRect()->width() <= 0)
        plot_->EnsureLayout();
    // The key under the pointer is the zoom's anchor.
    const double anchor = plot_->xAxis->pixelToCoord(x);
    const VKeyRange range = ZoomKeyRange(VisibleKeyRange(), anchor, factor, FullKeyRange());
    SetKeyRange(range);
    Q_EMIT keyRangeChanged(range.lower, range.upper);
}

void VPqaChart::PanPixels(int dx)
{
    if (!HasPoints() || dx == 0)
        return;
    if (plot_->axisRect()->width() <= 0)
        plot_->EnsureLayout();
    // Keys per pixel of the current view: 1000 keys over 500 pixels give 2, so a 10-pixel drag to
    // the right shifts the range by -20 keys.
    const double keysPerPixel = VisibleKeyRange().Size() / std::max(1, plot_->axisRect()->width());
    // Dragging to the right brings earlier samples into view.
    const VKeyRange range = PanKeyRange(VisibleKeyRange(), -dx * keysPerPixel, FullKeyRange());
    SetKeyRange(range);
    Q_EMIT keyRangeChanged(range.lower, range.upper);
}

void VPqaChart::KeyPressed(int key, Qt::KeyboardModifiers)
{
    const VKeyRange visible = VisibleKeyRange();
    const double centre = (visible.lower + visible.upper) / 2;
    VKeyRange range = visible;
    switch (key) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // Plus and Equal zoom in around the centre by kKeyZoom and Minus zooms out by its inverse;
        // the arrows pan by a tenth of the visible span.
        range = ZoomKeyRange(visible, centre, kKeyZoom, FullKeyRange());
        break;
    case Qt::Key_Minus:
        range = ZoomKeyRange(visible, centre, 1 / kKeyZoom, FullKeyRange());
        break;
    case Qt::Key_Left:
        range = PanKeyRange(visible, -kKeyPan * visible.Size(), FullKeyRange());
        break;
    case Qt::Key_Right:
        range = PanKeyRange(visible, kKeyPan * visible.Size(), FullKeyRange());
        break;
    // Home and Escape act before the HasPoints check, so they work on an empty chart too.
    case Qt::Key_Home:
        DoUndoZoom();
        return;
    case Qt::Key_Escape:
        SetCursors(-1, -1);
        Q_EMIT cursorsChanged(-1, -1);
        return;
    default:
        return;
    }
    // Nothing is set or emitted when the range did not change, for example when panning left at
    // the start.
    if (!HasPoints() || range == visible)
        return;
    SetKeyRange(range);
    Q_EMIT keyRangeChanged(range.lower, range.upper);
}

void VPqaChart::SetCursors(int a, int b)
{
    // B exists only with A: SetCursors(-1, 50) clears both.
    if (a < 0)
        b = -1;
    cursorA_ = a;
    cursorB_ = b;
    UpdateReadout();
    RepaintTracking();
}

void VPqaChart::SetEventMarker(int index, const QString& caption)
{
    eventIndex_ = index;
    // A negative index hides the marker and drops its caption.
    eventCaption_ = index >= 0 ? caption : QString();
    RepaintTracking();
}

std::vector<VCursorSeries> VPqaChart::CursorSeries() const
{
    std::vector<VCursorSeries> series;
    // The pointers point into each series' values and stay valid while the series exists.
    for (const SeriesInfo& info : series_)
        if (info.graph && info.values)
            series.push_back({info.graph->name(), info.values->data(), int(info.values->size())});
    return series;
}

void VPqaChart::UpdateReadout()
{
    // Without cursor A the readout is empty, and DrawCursorsAndReadout then draws no table; only
    // the first series' labels are used for times.
    readout_ = cursorA_ >= 0 ? CursorReadout(CursorSeries(), unit_, cursorA_, cursorB_, times_.get(),
                                             series_.empty() ? nullptr : series_.front().labels)
                             : VReadoutTable{};
}

void VPqaChart::CopyToClipboard() const
{
    // A plot with no size, as before any layout, is copied at kChartImageSize.
    QImage image(plot_->size().isEmpty() ? kChartImageSize : plot_->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    PaintChartCopy(*this, &image, image.size(), true, false);
    QApplication::clipboard()->setImage(image);
}

void VPqaChart::ExportVisibleRange(const QString& fileName) const
{
    const VKeyRange visible = VisibleKeyRange();
    // Only samples fully inside the view are written: 10.4..20.6 exports samples 11 to 20, and the
    // 1e-9 slack keeps 10.0000000001 counting as 10.
    SaveVisibleRangeCsv(fileName, CursorSeries(), unit_, int(std::ceil(visible.lower - 1e-9)),
                        int(std::floor(visible.upper + 1e-9)), times_.get(),
                        series_.empty() ? nullptr : series_.front().labels);
}

void VPqaChart::ShowContextMenu(const QPoint& pos)
{
    QMenu menu(plot_);
    QString safeTitle = GetTitle();
    // Slashes are replaced so that the title can serve as the proposed file name.
    safeTitle.replace(QLatin1Char('/'), QLatin1Char('_'));
    const auto save = [this, &safeTitle](const QString& filter, const QString& extension, auto&& write) {
        const QString file = QFileDialog::getSaveFileName(plot_, QStringLiteral("Save Chart"), safeTitle + extension, filter);
        // A cancelled dialog returns an empty name, and nothing is written.
        if (file.isEmpty())
            return;
        try {
            write(file);
        } catch (const VError& error) {
            QMessageBox::warning(plot_, QStringLiteral("Save Chart"), error.Message());
        }
    };
    menu.addAction(QStringLiteral("Copy"), this, [this] { CopyToClipboard(); });
    menu.addAction(QStringLiteral("Save as PNG..."), this, [this, save] {
        save(QStringLiteral("PNG images (*.png)"), QStringLiteral(".png"),
             [this](const QString& file) { SaveChartImage(*this, file, VChartImageFormat::Png, plot_->size()); });
    });
    menu.addAction(QStringLiteral("Save as SVG..."), this, [this, save] {
        save(QStringLiteral("SVG images (*.svg)"), QStringLiteral(".svg"),
             [this](const QString& file) { SaveChartImage(*this, file, VChartImageFormat::Svg, plot_->size()); });
    });
    menu.addAction(QStringLiteral("Save as EMF..."), this, [this, save] {
        save(QStringLiteral("Enhanced metafiles (*.emf)"), QStringLiteral(".emf"),
             [this](const QString& file) { SaveChartImage(*this, file, VChartImageFormat::Emf, plot_->size()); });
    });
    menu.addAction(QStringLiteral("Export Visible Range as CSV..."), this, [this, save] {
        save(QStringLiteral("CSV files (*.csv)"), QStringLiteral(".csv"),
             [this](const QString& file) { ExportVisibleRange(file); });
    });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Reset Zoom"), this, [this] { DoUndoZoom(); });
    QAction* clear = menu.addAction(QStringLiteral("Clear Cursors"), this, [this] {
        SetCursors(-1, -1);
        Q_EMIT cursorsChanged(-1, -1);
    });
    // Clearing is enabled only while cursor A is set.
    clear->setEnabled(cursorA_ >= 0);
    menu.exec(plot_->mapToGlobal(pos));
}

void VPqaChart::ZoomRect(int left, int top, int right, int bottom)
{
    // notify_ is false for the duration of the call, and the scope guard restores it on any exit,
    // including an exception.
    notify_ = false;
    const auto restore = qScopeGuard([this] { notify_ = true; });
    DoZoom(left, top, right, bottom);
}

void VPqaChart::UndoZoom()
{
    notify_ = false;
    const auto restore = qScopeGuard([this] { notify_ = true; });
    DoUndoZoom();
}

void VPqaChart::SelectionAccepted(const QRect& rect)
{
    // The rect runs from the press to the release point, not normalised.
    const int dx = rect.right() - rect.left();
    const int dy = rect.bottom() - rect.top();
    // Horizontal drags shorter than kMinimumDrag pixels are ignored, whatever their height.
    if (std::abs(dx) < kMinimumDrag)
        return;
    // A drag to the left undoes the zoom instead of zooming.
    if (dx < 0) {
        DoUndoZoom();
        return;
    }
    const int top = std::min(rect.top(), rect.bottom());
    // A drag too flat to mean a value range sets bottom to top, so DoZoom changes the key axis
    // only: dragging from (100, 50) to (300, 52) zooms the keys alone.
    const int bottom = std::abs(dy) < kMinimumDrag ? top : std::max(rect.top(), rect.bottom());
    DoZoom(rect.left(), top, rect.right(), bottom);
}

void VPqaChart::DoZoom(int left, int top, int right, int bottom)
{
    const int x0 = std::min(left, right);
    const int x1 = std::max(left, right);
    // A zero-width span would give an empty key range.
    if (x0 == x1)
        return;
    // Pixels mean nothing before the first layout.
    if (plot_->axisRect()->width() <= 0)
        plot_->EnsureLayout();
    QCPAxis* keyAxis = plot_->xAxis;
    // Both ends are clamped to the data's keys.
    const VKeyRange range = ClampKeyRange({keyAxis->pixelToCoord(x0), keyAxis->pixelToCoord(x1)}, FullKeyRange());
    keyAxis->setRange(range.lower, range.upper);
    // Screen y grows downwards, so the bottom pixel gives the lower value; both value axes take
    // the same pixel span.
    if (bottom > top)
        for (QCPAxis* valueAxis : {plot_->yAxis, plot_->yAxis2})
            valueAxis->setRange(valueAxis->pixelToCoord(bottom), valueAxis->pixelToCoord(top));
    // Set even when clamping left the full range visible.
    zoomed_ = true;
    plot_->replot(QCustomPlot::rpQueuedRefresh);
    // Reports the pixel span, not the keys.
    Q_EMIT zoomed(x0, x1);
}

void VPqaChart::DoUndoZoom()
{
    zoomed_ = false;
    ResetRanges();
    plot_->replot(QCustomPlot::rpQueuedRefresh);
    Q_EMIT unzoomed();
}

void VPqaChart::ResetRanges()
{
    // Without points, the key axis and the left axis show 0..1; the right axis keeps its range.
    if (!HasPoints()) {
        plot_->xAxis->setRange(0, 1);
        plot_->yAxis->setRange(0, 1);
        return;
    }
    const VKeyRange full = FullKeyRange();
    plot_->xAxis->setRange(full.lower, full.upper);
    FitValueAxes();
}

void VPqaChart::CopyRangesFrom(const VPqaChart& source)
{
    // Copies all three ranges and the zoom flag without replotting or emitting a signal.
    plot_->xAxis->setRange(source.plot_->xAxis->range());
    plot_->yAxis->setRange(source.plot_->yAxis->range());
    plot_->yAxis2->setRange(source.plot_->yAxis2->range());
    zoomed_ = source.zoomed_;
}

void VPqaChart::SetLabelTexts(const QString& before, const QString& after)
{
    labelBefore_ = before;
    labelAfter_ = after;
}

void VPqaChart::SetTrackingVisible(bool visible)
{
    tracking_->setVisible(visible);
}

int VPqaChart::IndexAtPixel(int x) const
{
    // The key axis spans left .. left + width: the right edge is the last sample.
    const QCPAxisRect* axisRect = plot_->axisRect();
    // The pointer is clamped to the axis rect, so a click in a margin picks the sample at that
    // edge.
    const int clamped = std::clamp(x, axisRect->left(), axisRect->left() + std::max(0, axisRect->width()));
    // Adding 0.5 and truncating rounds to the nearest sample: 41.5 gives 42, and 41.4 gives 41.
    return int(std::trunc(plot_->xAxis->pixelToCoord(clamped) + 0.5));
}

void VPqaChart::Repaint()
{
    plot_->replot(QCustomPlot::rpQueuedRefresh);
}

QCPLayer* VPqaChart::TrackingLayer() const
{
    return plot_->layer(kTrackingLayer);
}

void VPqaChart::RepaintTracking()
{
    // Falls back to a full replot while the paint buffers are not set up yet.
    TrackingLayer()->replot();
}

void VPqaChart::DrawTracking(QCPPainter* painter)
{
    if (series_.empty())
        return;
    const QCPAxisRect* axisRect = plot_->axisRect();
    const QRect plotArea = axisRect->rect();
    // The save and restore bracket the clip, font and pen changes, so the rest of the layer's
    // painting is unaffected.
    painter->save();
    // Nothing of the tracking leaves the plot area: markers of a zoomed-away sample, labels
    // that would cover an axis.
    painter->setClipRect(plotArea);

    const QFont font = plot_->font();
    painter->setFont(font);
    const QFontMetrics metrics(font, plot_);
    // Labels are stacked at least one text line plus 4 pixels apart.
    const int spacing = metrics.height() + 4;

    QString timeLabel;
    const VTimeLabels* labels = series_.front().labels;
    // The first series' labels name the tracked sample; without them, the sample times name it, if
    // there are any.
    if (labels && trackIndex_ >= 0 && trackIndex_ < labels->Count())
        timeLabel = labels->At(trackIndex_);
    else if (times_ && trackIndex_ >= 0 && trackIndex_ < times_->Count())
        timeLabel = SampleText(trackIndex_, times_.get(), nullptr);

    // Only series that have a sample at the tracking index inside the plot get a marker.
    std::vector<VTrackPoint> points;
    std::vector<QString> texts;
    std::vector<QColor> colours;
    // At most kMaxTrackedSeries series get a marker, counted from the first.
    const int tracked = std::min(SeriesCount(), kMaxTrackedSeries);
    for (int k = 0; k < tracked; ++k) {
        const QCPGraph* graph = series_[std::size_t(k)].graph;
        if (!graph || trackIndex_ < 0 || trackIndex_ >= graph->data()->size())
            continue;
        const double value = graph->data()->at(trackIndex_)->value;
        VTrackPoint point;
        point.value = value;
        const double x = graph->keyAxis()->coordToPixel(trackIndex_);
        const double y = graph->valueAxis()->coordToPixel(value);
        // Allows half a pixel beyond the top and left of the plot area and one and a half beyond
        // the right and bottom, so samples on the edge keep their marker.
        if (!std::isfinite(x) || !std::isfinite(y) || x < plotArea.left() - 0.5 || x > plotArea.right() + 1.5 ||
            y < plotArea.top() - 0.5 || y > plotArea.bottom() + 1.5)
            continue;
        QString text = TrackingLabelText(timeLabel, trackIndex_, labelBefore_, value, labelAfter_);
        // The unit is appended only when no text follows the value.
        if (!unit_.isEmpty() && labelAfter_.isEmpty())
            text += QLatin1Char(' ') + unit_;
        point.x = int(std::lround(x));
        point.y = int(std::lround(y));
        point.textWidth = metrics.horizontalAdvance(text);
        point.textHeight = metrics.height();
        points.push_back(point);
        texts.push_back(text);
        colours.push_back(graph->pen().color());
    }

    // Labels are read by position, so placed[i] goes with texts[i] and colours[i].
    const std::vector<VTrackLabel> placed =
        LayoutTrackingLabels(points, spacing, axisRect->left() + axisRect->width(), axisRect->top(), axisRect->bottom(),
                             axisRect->left());
    const auto toRect = [](const VTrackBox& box) { return QRect(box.left, box.top, box.right - box.left, box.bottom - box.top); };
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const VTrackLabel& label = placed[i];
        painter->setPen(QPen(Qt::black, 2));
        painter->setBrush(Qt::black);
        painter->drawRect(toRect(label.marker));
        painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        // The box is filled with a lightened shade of its series' colour.
        painter->setBrush(LightenedLabelColour(colours[i]));
        painter->drawRoundedRect(toRect(label.box), 1.5, 1.5);
        painter->setPen(Qt::black);
        painter->drawText(QPoint(label.textLeft, label.textTop + metrics.ascent()), texts[i]);
    }
    // The cursors' readout, which the user asked for, stays on top of the tracking labels.
    DrawCursorsAndReadout(painter);
    painter->restore();
}

void VPqaChart::DrawCursorsAndReadout(QCPPainter* painter)
{
    const QRect plotArea = plot_->axisRect()->rect();
    const QFontMetrics metrics(plot_->font(), plot_);
    painter->setFont(plot_->font());
    const auto lineAt = [&](int index, const QPen& pen, const QString& caption) {
        const double x = plot_->xAxis->coordToPixel(index);
        // A line outside the plot area draws nothing, caption included.
        if (!std::isfinite(x) || x < plotArea.left() || x > plotArea.right() + 1)
            return;
        painter->setPen(pen);
        painter->drawLine(QPointF(x, plotArea.top()), QPointF(x, plotArea.bottom()));
        if (caption.isEmpty())
            return;
        const int width = metrics.horizontalAdvance(caption) + 6;
        // The caption sits at the foot of the line, inside the plot.
        const int left = std::min(int(x) + 2, plotArea.right() - width);
        const QRect box(left, plotArea.bottom() - metrics.height() - 4, width, metrics.height() + 2);
        painter->setBrush(QColor(255, 255, 255, 220));
        painter->drawRect(box);
        painter->drawText(box, Qt::AlignCenter, caption);
    };
    // The event marker is drawn first, so the cursor lines cover it.
    if (eventIndex_ >= 0)
        lineAt(eventIndex_, QPen(QColor(0xE0, 0x82, 0x14), 2, Qt::DashLine), eventCaption_);
    const QPen cursorPen(QColor(0x30, 0x30, 0x30), 1, Qt::DashDotLine);
    if (cursorA_ >= 0)
        lineAt(cursorA_, cursorPen, QStringLiteral("A"));
    if (cursorB_ >= 0)
        lineAt(cursorB_, cursorPen, QStringLiteral("B"));
    if (readout_.rows.empty())
        return;

    // The readout: a small table at the top left of the plot.
    const int columns = int(readout_.header.size());
    // Each column is as wide as its widest cell in the header or any row.
    std::vector<int> widths(std::size_t(columns), 0);
    const auto measure = [&](const QStringList& row) {
        for (int c = 0; c < columns && c < row.size(); ++c)
            widths[std::size_t(c)] = std::max(widths[std::size_t(c)], metrics.horizontalAdvance(row[c]));
    };
    measure(readout_.header);
    for (const QStringList& row : readout_.rows)
        measure(row);
    constexpr int gap = 10, pad = 4;
    // Every column adds its width plus a gap, and the panel drops the last gap: widths 40 and 30
    // give 8 + 50 + 40 = 98 and a panel 88 wide.
    int total = 2 * pad;
    for (int w : widths)
        total += w + gap;
    const int lineHeight = metrics.height();
    // One line for the header and one per row, plus padding above and below.
    const QRect panel(plotArea.left() + 4, plotArea.top() + 4, total - gap,
                      int(readout_.rows.size() + 1) * lineHeight + 2 * pad);
    painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    painter->setBrush(QColor(255, 255, 255, 235));
    painter->drawRect(panel);
    const auto drawRow = [&](const QStringList& row, int line, bool bold) {
        QFont font = plot_->font();
        font.setBold(bold);
        painter->setFont(font);
        int x = panel.left() + pad;
        for (int c = 0; c < columns; ++c) {
            // The first column is left-aligned and the rest right-aligned; cells beyond a row's
            // length stay empty.
            const QRect cell(x, panel.top() + pad + line * lineHeight, widths[std::size_t(c)], lineHeight);
            if (c < row.size())
                painter->drawText(cell, (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, row[c]);
            x += widths[std::size_t(c)] + gap;
        }
    };
    painter->setPen(Qt::black);
    drawRow(readout_.header, 0, true);
    for (std::size_t r = 0; r < readout_.rows.size(); ++r) {
        drawRow(readout_.rows[r], int(r) + 1, false);
    }
    // drawRow leaves a bold or plain font set, so the plot font is restored.
    painter->setFont(plot_->font());
}
