/*
 * Turns on-screen charts into image files. Each export builds a copy of the chart without tracking
 * marks, with series k restyled, and paints it onto a bitmap, EMF or SVG device at a fixed pixel
 * size. Output goes through QSaveFile, so the target is only replaced when commit succeeds; each
 * failure becomes a VError naming the file. Batch saves derive file names from chart titles and
 * number duplicates. The whole-recording export builds each planned chart in turn and saves it
 * before building the next.
 */
#include "chart_images.h"

#include "charts/chart_plan.h"
#include "charts/sample_times.h"
#include "emf_paint_device.h"
#include "model/errors.h"
#include "model/power_quality.h"
#include "planned_chart.h"
#include "pqa_chart.h"

#include <QImage>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QWidget>

namespace {

// 96 dpi, so that point sizes come out as on screen.
constexpr int kDotsPerMeter = 3780;

// The copy has no parent widget and is used only for one paint. Series k of the source is added in
// order; a null graph is skipped but still uses up its k, so later series keep their shade and
// style. With 4 series the step is 255 / 5 = 51, giving greys 0, 51, 102, 153; a sixth series (k =
// 5) wraps back to a solid line.
std::unique_ptr<VPqaChart> ImageCopy(const VPqaChart& chart, bool inColour)
{
    auto copy = std::make_unique<VPqaChart>(nullptr);
    copy->SetTrackingVisible(false);
    copy->SetTitle(chart.GetTitle());
    const int count = chart.SeriesCount();
    const int step = 255 / (count + 1);
    for (int k = 0; k < count; ++k) {
        QCPGraph* graph = copy->AddSharedSeries(chart, k);
        if (!graph)
            continue;
        if (inColour) {
            graph->setPen(QPen(graph->pen().color(), 2));
        } else {
            const int grey = k * step;
            // Solid, dash, dot, dash-dot, dash-dot-dot: Qt's pen styles follow that order.
            const auto style = Qt::PenStyle(int(Qt::SolidLine) + k % 5);
            graph->setPen(QPen(QColor(grey, grey, grey), 1, style));
        }
    }
    // Copied after the series are added, so the image shows the same visible range as the source
    // chart.
    copy->CopyRangesFrom(chart);
    return copy;
}

[[noreturn]] void WriteFailed(const QString& file, const QString& reason)
{
    throw VError(QStringLiteral("Cannot write %1: %2").arg(file, reason));
}

} // namespace

QString ChartImageFileName(const QString& baseName, const QString& title, VChartImageFormat format)
{
    QString safeTitle = title;
    safeTitle.replace(QLatin1Char('/'), QLatin1Char('_'));
    // Also replaces NUL characters, since a QString can hold them.
    safeTitle.replace(QChar(0), QLatin1Char('_'));
    // Any format other than Bitmap, Emf or Png falls through to ".svg".
    const char* extension = format == VChartImageFormat::Bitmap ? ".bmp"
                            : format == VChartImageFormat::Emf  ? ".emf"
                            : format == VChartImageFormat::Png  ? ".png"
                                                                : ".svg";
    return baseName + QStringLiteral(" - ") + safeTitle + QString::fromLatin1(extension);
}

void PaintChartCopy(const VPqaChart& chart, QPaintDevice* device, QSize size, bool inColour, bool vector)
{
    const std::unique_ptr<VPqaChart> copy = ImageCopy(chart, inColour);
    // Draws through QCustomPlot's own painter; vectorized mode is used for EMF and SVG, where
    // output must stay as shapes.
    QCPPainter painter(device);
    if (vector)
        painter.setMode(QCPPainter::pmVectorized);
    // Draws at the given pixel size whatever the chart's size on screen.
    copy->Plot()->toPainter(&painter, size.width(), size.height());
    // Ending the painter flushes the drawing before the caller reads or saves the device.
    painter.end();
}

namespace {

void WriteChartImage(const VPqaChart& chart, QSaveFile& out, const QString& file, VChartImageFormat format, QSize size,
                     bool inColour)
{
    switch (format) {
    case VChartImageFormat::Bitmap:
    case VChartImageFormat::Png: {
        // RGB32 has no alpha channel; the fill is needed because painting does not clear the
        // image.
        QImage image(size, QImage::Format_RGB32);
        image.setDotsPerMeterX(kDotsPerMeter);
        image.setDotsPerMeterY(kDotsPerMeter);
        image.fill(Qt::white);
        PaintChartCopy(chart, &image, size, inColour, false);
        if (!image.save(&out, format == VChartImageFormat::Png ? "PNG" : "BMP"))
            WriteFailed(file, out.errorString());
        break;
    }
    case VChartImageFormat::Emf: {
        VEmfPaintDevice device(size, chart.GetTitle());
        PaintChartCopy(chart, &device, size, inColour, true);
        // A short write is treated as a failure, as is a write error.
        if (out.write(device.Data()) != device.Data().size())
            WriteFailed(file, out.errorString());
        break;
    }
    case VChartImageFormat::Svg: {
        QSvgGenerator generator;
        generator.setOutputDevice(&out);
        generator.setSize(size);
        // A view box equal to the size makes one SVG unit one pixel.
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setResolution(96);
        generator.setTitle(chart.GetTitle());
        PaintChartCopy(chart, &generator, size, inColour, true);
        break;
    }
    }
}

} // namespace

void SaveChartImage(const VPqaChart& chart, const QString& fileName, VChartImageFormat format, QSize size)
{
    // A size under 50 pixels in either direction falls back to the default: 800 x 30 becomes 640 x
    // 480.
    if (size.width() < 50 || size.height() < 50)
        size = kChartImageSize;
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        WriteFailed(fileName, out.errorString());
    WriteChartImage(chart, out, fileName, format, size, true);
    // If anything above threw, commit is never reached and the existing file at fileName stays as
    // it was.
    if (!out.commit())
        WriteFailed(fileName, out.errorString());
}

QStringList SaveChartImages(const std::vector<const VPqaChart*>& charts, const QString& baseName, bool inColour,
                            VChartImageFormat format)
{
    QStringList written;
    for (const VPqaChart* chart : charts) {
        QString file = ChartImageFileName(baseName, chart->GetTitle(), format);
        // Only checks names written by this call: a second "THD" chart becomes "base - THD
        // (2).png", a third "base - THD (3).png".
        for (int copy = 2; written.contains(file); ++copy)
            file = ChartImageFileName(baseName, chart->GetTitle() + QStringLiteral(" (%1)").arg(copy), format);
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            WriteFailed(file, out.errorString());
        WriteChartImage(*chart, out, file, format, kChartImageSize, inColour);
        if (!out.commit())
            WriteFailed(file, out.errorString());
        written << file;
    }
    return written;
}

QStringList SaveRecordingChartImages(const VPowerQuality& recording, const QString& baseName, bool inColour,
                                     VChartImageFormat format)
{
    const VChartPlan plan = VChartPlan::Build(recording, VChartPlan::DefaultFilterMask(recording));
    // Serves as the parent for each planned chart; it is never shown.
    QWidget chartArea;
    // Worked out once, sized by the recording's largest sample count, and shared by every chart
    // built in the loop.
    const auto times = VSampleTimes::FromRecording(recording, recording.Measurements().MaxSampleCount());
    // One chart at a time: a long recording's charts would not all fit in memory at once.
    QStringList written;
    for (const VChartPlanEntry* entry : plan.Charts()) {
        const std::unique_ptr<VPqaChart> chart = CreatePlannedChart(*entry, recording, &chartArea, times);
        // Each call gets a single chart, then the chart is destroyed at the end of the iteration.
        written += SaveChartImages({chart.get()}, baseName, inColour, format);
    }
    return written;
}
