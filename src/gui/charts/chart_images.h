#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

class QPaintDevice;
class VPowerQuality;
class VPqaChart;

enum class VChartImageFormat { Bitmap, Emf, Svg, Png };

// Every chart image is drawn on a surface of this size.
inline constexpr QSize kChartImageSize(640, 480);

// baseName + " - " + title + ".bmp" / ".emf" / ".svg". Only what no file name may hold ('/' and
// NUL) is replaced in the title, by '_'.
QString ChartImageFileName(const QString& baseName, const QString& title, VChartImageFormat format);

// Paints a copy of `chart` on `device` (size `size`, white): in colour with pens 2 pixels wide,
// or in grey levels k * (255 / (series + 1)) with pen styles solid, dash, dot, dash-dot,
// dash-dot-dot in series order. No tracking marks.
void PaintChartCopy(const VPqaChart& chart, QPaintDevice* device, QSize size, bool inColour, bool vector);

// One chart as it shows (its visible range), in colour, `size` pixels, into `fileName`. Throws
// VError naming the file when it cannot be written.
void SaveChartImage(const VPqaChart& chart, const QString& fileName, VChartImageFormat format, QSize size);

// One image per chart, in list order; returns the files written. Charts that share a title get
// " (2)", " (3)", ... after it rather than overwrite each other. Throws VError naming the file
// when one cannot be written.
QStringList SaveChartImages(const std::vector<const VPqaChart*>& charts, const QString& baseName, bool inColour,
                            VChartImageFormat format);

// Every chart of the recording's chart plan under the default filters, saved as SaveChartImages
// does. Needs a QApplication (the offscreen platform will do).
QStringList SaveRecordingChartImages(const VPowerQuality& recording, const QString& baseName, bool inColour,
                                     VChartImageFormat format);
