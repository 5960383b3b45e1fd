#include "pqa_chart.h"

#include "model/time_labels.h"
#include "sample_ticker.h"
#include "tracking_labels.h"

#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Width kept for the value axis' tick labels, so that the plot areas of charts stacked in one
// column line up whatever their values.
constexpr int kLeftLabelArea = 40;
// A drag shorter than this is a click, not a zoom.
constexpr int kMinimumDrag = 3;

const QString kTrackingLayer = QStringLiteral("tracking");

// 1, 2 or 5 times a power of ten, at least `raw`.
double NiceStep(double raw)
{
    if (!(raw > 0) || !std::isfinite(raw))
        return 1.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double mantissa : {1.0, 2.0, 5.0, 10.0})
        if (mantissa * magnitude >= raw * (1 - 1e-12))
            return mantissa * magnitude;
    return 10.0 * magnitude;
}

} // namespace

QColor SeriesColour(int index)
{
    static const QRgb colours[] = {0xD7301F, 0x238B45, 0x2171B5, 0x6A51A3, 0xE08214, 0x525252};
    constexpr int count = int(sizeof colours / sizeof colours[0]);
    return QColor::fromRgb(colours[((index % count) + count) % count]);
}

// Draws the tracking marker and labels on a layer of their own, so that a tracking move
// repaints that layer's buffer and not the series.
class VTrackingLayerable : public QCPLayerable {
public:
    VTrackingLayerable(VPqaChart* chart, QCustomPlot* plot) : QCPLayerable(plot, kTrackingLayer), chart_(chart) {}

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override
    {
        applyAntialiasingHint(painter, mAntialiased, QCP::aeOther);
    }
    void draw(QCPPainter* painter) override { chart_->DrawTracking(painter); }

private:
    VPqaChart* chart_;
};

VPqaChart::VPqaChart(QWidget* parent) : plot_(new VChartPlot(parent))
{
    plot_->setMouseTracking(true);
    plot_->setBackground(Qt::white);
    plot_->setAntialiasedElements(QCP::aePlottables | QCP::aeLegendItems | QCP::aeOther);

    QFont titleFont(QStringLiteral("Sans Serif"), 13);
    titleFont.setStyleHint(QFont::SansSerif);
    plot_->plotLayout()->insertRow(0);
    title_ = new QCPTextElement(plot_, QString(), titleFont);
    title_->setTextColor(Qt::black);
    plot_->plotLayout()->addElement(0, 0, title_);

    ticker_ = QSharedPointer<VSampleTicker>::create(plot_->xAxis);
    plot_->xAxis->setTicker(ticker_);

    QCPAxisRect* axisRect = plot_->axisRect();
    QCPAxis* valueAxis = plot_->yAxis;
    axisRect->setAutoMargins(QCP::msTop | QCP::msRight | QCP::msBottom);
    axisRect->setMargins(QMargins(kLeftLabelArea + valueAxis->tickLabelPadding() + valueAxis->tickLengthOut() +
                                      valueAxis->padding() + valueAxis->offset(),
                                  0, 0, 0));

    // The legend sits inside the plot area, so it never narrows it.
    QFont legendFont = plot_->font();
    legendFont.setPointSizeF(std::max(7.0, legendFont.pointSizeF() - 1));
    plot_->legend->setFont(legendFont);
    plot_->legend->setBrush(Qt::white);
    plot_->legend->setVisible(false);
    axisRect->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);

    plot_->setSelectionRectMode(QCP::srmCustom);
    connect(plot_->selectionRect(), &QCPSelectionRect::accepted, this,
            [this](const QRect& rect, QMouseEvent*) { SelectionAccepted(rect); });
    connect(plot_, &QCustomPlot::mouseDoubleClick, this, [this](QMouseEvent*) { DoUndoZoom(); });
    connect(plot_, &QCustomPlot::mouseMove, this,
            [this](QMouseEvent* event) { Q_EMIT mouseMoved(int(event->position().x())); });

    plot_->addLayer(kTrackingLayer, plot_->layer(QStringLiteral("legend")), QCustomPlot::limAbove);
    plot_->layer(kTrackingLayer)->setMode(QCPLayer::lmBuffered);
    tracking_ = new VTrackingLayerable(this, plot_);

    ResetRanges();
    // A chart without a parent is an image copy; it must not become a window.
    if (parent)
        plot_->show();
}

VPqaChart::~VPqaChart()
{
    delete plot_.data();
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

QCPGraph* VPqaChart::AddSeries(const QString& title, const double* values, int count)
{
    count = values ? std::max(count, 0) : 0;
    QCPGraph* graph = plot_->addGraph();
    graph->setName(title);
    graph->setPen(QPen(SeriesColour(SeriesCount()), 1));
    graph->setAdaptiveSampling(true);

    SeriesInfo info;
    info.graph = graph;
    QVector<QCPGraphData> points(count);
    QCPGraphData* point = points.data();
    double minimum = std::numeric_limits<double>::infinity();
    double maximum = -minimum;
    for (int i = 0; i < count; ++i) {
        const double value = values[i];
        point[i].key = i;
        point[i].value = value;
        minimum = std::min(minimum, value);
        maximum = std::max(maximum, value);
    }
    graph->data()->set(points, true);
    if (count > 0) {
        info.minimum = minimum;
        info.maximum = maximum;
    }
    series_.push_back(info);

    plot_->legend->setVisible(true);
    if (!zoomed_)
        ResetRanges();
    plot_->replot(QCustomPlot::rpQueuedReplot);
    return graph;
}

QCPGraph* VPqaChart::AddSeriesWithLabels(const QString& title, const double* values, const VTimeLabels* labels,
                                         int count)
{
    QCPGraph* graph = AddSeries(title, values, count);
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
    graph->setData(from->data());
    SeriesInfo info = source.series_[std::size_t(index)];
    info.graph = graph;
    series_.push_back(info);
    plot_->legend->setVisible(true);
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
    if (!series || it == series_.end())
        return;
    series_.erase(it);
    plot_->removeGraph(series);
    plot_->legend->setVisible(!series_.empty());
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
    const auto it = std::find_if(series_.begin(), series_.end(), [](const SeriesInfo& info) { return info.labels; });
    const VTimeLabels* labels = it == series_.end() ? nullptr : it->labels;
    ticker_->SetLabels(labels);
    // Upright, reading upwards.
    plot_->xAxis->setTickLabelRotation(labels ? -90 : 0);
}

void VPqaChart::ZoomRect(int left, int top, int right, int bottom)
{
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
    if (std::abs(dx) < kMinimumDrag)
        return;
    if (dx < 0) {
        DoUndoZoom();
        return;
    }
    const int top = std::min(rect.top(), rect.bottom());
    const int bottom = std::abs(dy) < kMinimumDrag ? top : std::max(rect.top(), rect.bottom());
    DoZoom(rect.left(), top, rect.right(), bottom);
}

void VPqaChart::DoZoom(int left, int top, int right, int bottom)
{
    const int x0 = std::min(left, right);
    const int x1 = std::max(left, right);
    if (x0 == x1)
        return;
    // Pixels mean nothing before the first layout.
    if (plot_->axisRect()->width() <= 0)
        plot_->EnsureLayout();
    QCPAxis* keyAxis = plot_->xAxis;
    keyAxis->setRange(keyAxis->pixelToCoord(x0), keyAxis->pixelToCoord(x1));
    if (bottom > top) {
        QCPAxis* valueAxis = plot_->yAxis;
        valueAxis->setRange(valueAxis->pixelToCoord(bottom), valueAxis->pixelToCoord(top));
    }
    zoomed_ = true;
    plot_->replot(QCustomPlot::rpQueuedRefresh);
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
    int points = 0;
    double minimum = std::numeric_limits<double>::infinity();
    double maximum = -minimum;
    for (const SeriesInfo& info : series_) {
        const int count = info.graph ? info.graph->data()->size() : 0;
        if (count == 0)
            continue;
        points = std::max(points, count);
        minimum = std::min(minimum, info.minimum);
        maximum = std::max(maximum, info.maximum);
    }
    if (points == 0) {
        plot_->xAxis->setRange(0, 1);
        plot_->yAxis->setRange(0, 1);
        return;
    }
    plot_->xAxis->setRange(0, std::max(1, points - 1));
    if (maximum - minimum <= std::abs(maximum) * 1e-12) {
        const double pad = maximum == 0 ? 1.0 : std::abs(maximum) * 0.05;
        minimum -= pad;
        maximum += pad;
    }
    // Rounded out to whole steps, as the axis labels them.
    const double step = NiceStep((maximum - minimum) / 5);
    plot_->yAxis->setRange(std::floor(minimum / step) * step, std::ceil(maximum / step) * step);
}

void VPqaChart::CopyRangesFrom(const VPqaChart& source)
{
    plot_->xAxis->setRange(source.plot_->xAxis->range());
    plot_->yAxis->setRange(source.plot_->yAxis->range());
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
    const int clamped = std::clamp(x, axisRect->left(), axisRect->left() + std::max(0, axisRect->width()));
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
    const QFont font = plot_->font();
    painter->setFont(font);
    const QFontMetrics metrics(font, plot_);
    const int spacing = metrics.height() + 4;

    QString timeLabel;
    const VTimeLabels* labels = series_.front().labels;
    if (labels && trackIndex_ >= 0 && trackIndex_ < labels->Count())
        timeLabel = labels->At(trackIndex_);

    // Only series that have a sample at the tracking index get a marker.
    std::vector<VTrackPoint> points;
    std::vector<QString> texts;
    std::vector<QColor> colours;
    const int tracked = std::min(SeriesCount(), kMaxTrackedSeries);
    for (int k = 0; k < tracked; ++k) {
        const QCPGraph* graph = series_[std::size_t(k)].graph;
        if (!graph || trackIndex_ < 0 || trackIndex_ >= graph->data()->size())
            continue;
        const double value = graph->data()->at(trackIndex_)->value;
        const QString text = TrackingLabelText(timeLabel, trackIndex_, labelBefore_, value, labelAfter_);
        VTrackPoint point;
        point.value = value;
        point.x = int(std::lround(graph->keyAxis()->coordToPixel(trackIndex_)));
        point.y = int(std::lround(graph->valueAxis()->coordToPixel(value)));
        point.textWidth = metrics.horizontalAdvance(text);
        point.textHeight = metrics.height();
        points.push_back(point);
        texts.push_back(text);
        colours.push_back(graph->pen().color());
    }

    const std::vector<VTrackLabel> placed = LayoutTrackingLabels(points, spacing, plot_->axisRect()->left() + plot_->axisRect()->width(),
                                                                   plot_->axisRect()->top(), plot_->axisRect()->bottom());
    const auto toRect = [](const VTrackBox& box) { return QRect(box.left, box.top, box.right - box.left, box.bottom - box.top); };
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const VTrackLabel& label = placed[i];
        painter->setPen(QPen(Qt::black, 2));
        painter->setBrush(Qt::black);
        painter->drawRect(toRect(label.marker));
        painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        painter->setBrush(LightenedLabelColour(colours[i]));
        painter->drawRoundedRect(toRect(label.box), 1.5, 1.5);
        painter->setPen(Qt::black);
        painter->drawText(QPoint(label.textLeft, label.textTop + metrics.ascent()), texts[i]);
    }
}
