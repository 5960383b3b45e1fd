// Trend chart drawing: 3 series x 1,000,000 samples at 1200 x 400, full render and a tracking
// move, against the anchor: a min/max-decimated QPainter::drawPolyline of the same points.
// Wheel zoom on 3 x 10,000,000 samples: one zoom step (new range, value axes fitted to the
// visible extremes, every layer redrawn) against a full redraw of the same chart.
#include "charts/pqa_chart.h"
#include "bench_size.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>

namespace {

const int kSamples = BenchSize(1'000'000, 2'000);
const int kLongSamples = BenchSize(10'000'000, 4'000);
constexpr int kWidth = 1200, kHeight = 400;

// Mains voltage with slow drift and noise, one series per phase.
std::vector<std::vector<double>> MakeSeries(int samples)
{
    std::vector<std::vector<double>> all(3, std::vector<double>(std::size_t(samples)));
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 1.5);
    for (std::size_t phase = 0; phase < all.size(); ++phase)
        for (int i = 0; i < samples; ++i)
            all[phase][std::size_t(i)] = 230.0 + 3.0 * double(phase) + 4.0 * std::sin(i * 2e-5) + noise(random);
    return all;
}

const std::vector<std::vector<double>>& Series()
{
    static const std::vector<std::vector<double>> series = MakeSeries(kSamples);
    return series;
}

struct Chart {
    explicit Chart(int seriesCount, int samples = kSamples) : chart(&window)
    {
        static const char* names[] = {"L1", "L2", "L3"};
        // The long series live only as long as their chart (which copies them).
        const std::vector<std::vector<double>> longSeries = samples == kSamples ? std::vector<std::vector<double>>() : MakeSeries(samples);
        const auto& source = samples == kSamples ? Series() : longSeries;
        chart.SetUnit(QStringLiteral("V"));
        for (int k = 0; k < seriesCount; ++k)
            chart.AddSeries(QString::fromLatin1(names[k]), source[std::size_t(k)].data(), samples, k);
        chart.SetTitle(QStringLiteral("Voltage RMS, Trend, AVG"));
        window.resize(kWidth, kHeight);
        chart.SetBounds(QRect(0, 0, kWidth, kHeight));
        window.show();
        chart.Plot()->replot();
    }
    QWidget window;
    VPqaChart chart;
};

// The whole chart drawn into a 1200 x 400 image: axes, title, legend and the series.
void ChartRenderToImage(benchmark::State& state)
{
    Chart chart(int(state.range(0)));
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QCPPainter painter(&image);
        chart.chart.Plot()->toPainter(&painter, kWidth, kHeight);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * kSamples);
}
BENCHMARK(ChartRenderToImage)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// What a resize or zoom costs on screen: every layer redrawn into the widget's paint buffers.
void ChartReplot(benchmark::State& state)
{
    Chart chart(int(state.range(0)));
    for (auto _ : state)
        chart.chart.Plot()->replot(QCustomPlot::rpQueuedRefresh);
    state.SetItemsProcessed(state.iterations() * state.range(0) * kSamples);
}
BENCHMARK(ChartReplot)->Arg(3)->Unit(benchmark::kMillisecond);

// A mouse move: new tracking index, only the tracking layer's buffer redrawn.
void TrackingMove(benchmark::State& state)
{
    Chart chart(3);
    int index = 0;
    for (auto _ : state) {
        index = (index + 7919) % kSamples;
        chart.chart.SetTrackIndex(index);
        chart.chart.RepaintTracking();
    }
}
BENCHMARK(TrackingMove)->Unit(benchmark::kMillisecond);

// 3 x 10,000,000 samples: a full redraw of the whole range, the reference of the zoom step.
void LongChartReplot(benchmark::State& state)
{
    Chart chart(3, kLongSamples);
    for (auto _ : state)
        chart.chart.Plot()->replot(QCustomPlot::rpQueuedRefresh);
    state.SetItemsProcessed(state.iterations() * 3 * kLongSamples);
}
BENCHMARK(LongChartReplot)->Unit(benchmark::kMillisecond);

// One wheel step on the same chart, alternately in and out around the pointer at a third of the
// width, from a view of about half the samples: range, value-axis fit and redraw.
void LongChartWheelZoomStep(benchmark::State& state)
{
    Chart chart(3, kLongSamples);
    chart.chart.SetKeyRange({0.25 * kLongSamples, 0.75 * kLongSamples});
    const int x = chart.chart.Plot()->axisRect()->left() + chart.chart.Plot()->axisRect()->width() / 3;
    bool in = true;
    for (auto _ : state) {
        chart.chart.ZoomAtPixel(x, WheelZoomFactor(in ? 120 : -120));
        in = !in;
    }
}
BENCHMARK(LongChartWheelZoomStep)->Unit(benchmark::kMillisecond);

// The anchor: per pixel column the first, minimum, maximum and last sample, drawn as one
// antialiased polyline per series, as the chart's series are.
void AnchorMinMaxPolyline(benchmark::State& state)
{
    const int seriesCount = int(state.range(0));
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    const double lower = 220.0, upper = 245.0;
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int k = 0; k < seriesCount; ++k) {
            const std::vector<double>& values = Series()[std::size_t(k)];
            QPolygonF line;
            line.reserve(4 * kWidth);
            const auto y = [&](double v) { return kHeight - (v - lower) / (upper - lower) * kHeight; };
            std::size_t i = 0;
            for (int column = 0; column < kWidth && i < values.size(); ++column) {
                const std::size_t end = std::size_t((column + 1) * double(kSamples) / kWidth);
                double minimum = values[i], maximum = values[i];
                const double first = values[i];
                double last = first;
                for (; i < end; ++i) {
                    last = values[i];
                    minimum = std::min(minimum, last);
                    maximum = std::max(maximum, last);
                }
                line << QPointF(column, y(first)) << QPointF(column + 0.25, y(minimum)) << QPointF(column + 0.75, y(maximum))
                     << QPointF(column + 1, y(last));
            }
            painter.setPen(QPen(Qt::red, 1));
            painter.drawPolyline(line);
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * seriesCount * kSamples);
}
BENCHMARK(AnchorMinMaxPolyline)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// For scale only: every sample of one series as one polyline.
void UndecimatedPolyline(benchmark::State& state)
{
    const std::vector<double>& values = Series()[0];
    QPolygonF line(kSamples);
    for (int i = 0; i < kSamples; ++i)
        line[i] = QPointF(double(i) * kWidth / kSamples, kHeight - (values[std::size_t(i)] - 220.0) / 25.0 * kHeight);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::red, 1));
        painter.drawPolyline(line);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(UndecimatedPolyline)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
