/*
 * Renders a Kls8000Screen into a fixed 480 by 272 RGB image using only QPainter lines, rectangles
 * and ellipses. DrawKls8000Screen paints a status bar, a gridded graph panel, up to four readouts
 * and five soft keys, in that order, onto a background-filled image. The graph panel passes its
 * inset plot area either to DrawBars, which uses the first curve only, or to DrawCurves, which
 * draws every curve coloured by its index. Each readout goes through DrawReading, which lays out
 * digits right to left through DrawDigit and draws with whatever pen the caller has set.
 */
#include "kls8000_screen.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 272;

const QColor kBackground(12, 18, 34);
const QColor kPanel(22, 32, 54);
const QColor kGrid(44, 60, 92);
// L1, L2, L3, N as the analyzer colours them.
const QColor kPhaseColours[] = {QColor(250, 210, 40), QColor(235, 70, 60), QColor(70, 150, 250), QColor(200, 200, 200)};

// Segments a to g of the digits 0 to 9, one bit each (a = bit 0).
constexpr unsigned char kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void DrawDigit(QPainter& painter, QPointF at, double height, int digit)
{
    // A digit is half as wide as it is tall, and each vertical segment spans half the height.
    const double w = height * 0.5;
    const double h = height * 0.5;
    // Indices 0 to 6 match the bit numbers of kSegments: top, upper right, lower right, bottom,
    // lower left, upper left and middle.
    const QLineF segments[7] = {
        {at + QPointF(0, 0), at + QPointF(w, 0)},         {at + QPointF(w, 0), at + QPointF(w, h)},
        {at + QPointF(w, h), at + QPointF(w, 2 * h)},     {at + QPointF(0, 2 * h), at + QPointF(w, 2 * h)},
        {at + QPointF(0, h), at + QPointF(0, 2 * h)},     {at + QPointF(0, 0), at + QPointF(0, h)},
        {at + QPointF(0, h), at + QPointF(w, h)},
    };
    for (int s = 0; s < 7; ++s)
        if (kSegments[digit] & (1u << s))
            painter.drawLine(segments[s]);
}

// A reading with one decimal, right-aligned so that its last digit ends at `right`.
void DrawReading(QPainter& painter, double right, double top, double height, double value)
{
    // The sign is handled apart and the magnitude is rounded to tenths, so -12.34 becomes 123: the
    // loop draws 3, then the decimal point, then 2 and 1, giving -12.3.
    const long tenths = std::lround(std::fabs(value) * 10.0);
    const double advance = height * 0.75;
    double x = right - height * 0.5;
    long rest = tenths;
    int position = 0;
    do {
        DrawDigit(painter, QPointF(x, top), height, int(rest % 10));
        rest /= 10;
        x -= advance;
        // After the first digit, the point goes at the bottom just left of that digit, and an
        // extra gap of 0.2 height is left for it.
        if (++position == 1) {
            painter.drawPoint(QPointF(x + advance - height * 0.12, top + height));
            x -= height * 0.2;
        }
    } while (rest > 0 || position < 2);
    // At this point x is one advance left of the leftmost digit, so the minus sign sits in that
    // free slot at half height.
    if (value < 0)
        painter.drawLine(QPointF(x, top + height * 0.5), QPointF(x + height * 0.5, top + height * 0.5));
}

void DrawCurves(QPainter& painter, const QRectF& area, const std::vector<std::vector<float>>& curves)
{
    // The range covers the samples of all curves together, so every curve shares one vertical
    // scale.
    float low = 0.0f, high = 0.0f;
    bool first = true;
    for (const auto& curve : curves)
        for (float v : curve) {
            low = first ? v : std::min(low, v);
            high = first ? v : std::max(high, v);
            first = false;
        }
    // With no samples at all there is no range, so nothing is drawn.
    if (first)
        return;
    // For flat data the span falls back to 1, which avoids a division by zero and puts every point
    // on the bottom edge.
    const float span = high > low ? high - low : 1.0f;
    painter.setBrush(Qt::NoBrush);
    for (std::size_t c = 0; c < curves.size(); ++c) {
        const auto& curve = curves[c];
        // A curve with a single sample is not drawn, but its value still counted towards the
        // shared range.
        if (curve.size() < 2)
            continue;
        QPainterPath path;
        for (std::size_t i = 0; i < curve.size(); ++i) {
            // Samples are spread evenly from the left edge to the right edge, and the low value
            // maps to the bottom and the high value to the top.
            const QPointF p(area.left() + area.width() * double(i) / double(curve.size() - 1),
                            area.bottom() - area.height() * double((curve[i] - low) / span));
            if (i == 0)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
        // Colours repeat after every four curves.
        painter.setPen(QPen(kPhaseColours[c % 4], 1.6));
        painter.drawPath(path);
    }
}

void DrawBars(QPainter& painter, const QRectF& area, const std::vector<float>& bars)
{
    if (bars.empty())
        return;
    // The tallest bar fills the full height. If no value is positive, every bar gets zero height.
    const float top = *std::max_element(bars.begin(), bars.end());
    const double step = area.width() / double(bars.size());
    painter.setPen(Qt::NoPen);
    painter.setBrush(kPhaseColours[0]);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const double h = top > 0 ? area.height() * double(bars[i] / top) : 0.0;
        // Each bar keeps one pixel of gap on either side, with a width of at least one pixel. For
        // example, width 288 with 24 bars gives a step of 12 and bars 10 pixels wide.
        painter.drawRect(QRectF(area.left() + step * double(i) + 1, area.bottom() - h, std::max(1.0, step - 2), h));
    }
}

} // namespace

QImage DrawKls8000Screen(const Kls8000Screen& screen)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(kBackground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // Status bar: recording lamp, memory card and battery.
    painter.fillRect(QRectF(0, 0, kWidth, 22), kPanel);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 40, 40));
    painter.drawEllipse(QPointF(12, 11), 5, 5);
    painter.setBrush(QColor(90, 200, 120));
    painter.drawRect(QRectF(kWidth - 40, 6, 26, 10));
    painter.drawRect(QRectF(kWidth - 14, 9, 3, 4));
    painter.setBrush(QColor(160, 170, 190));
    painter.drawRect(QRectF(kWidth - 62, 5, 12, 12));

    // Graph panel with its grid.
    const QRectF graph(8, 30, 300, 200);
    painter.fillRect(graph, kPanel);
    painter.setPen(QPen(kGrid, 1, Qt::DotLine));
    for (int i = 1; i < 10; ++i)
        painter.drawLine(QPointF(graph.left() + graph.width() * i / 10, graph.top()),
                         QPointF(graph.left() + graph.width() * i / 10, graph.bottom()));
    for (int i = 1; i < 8; ++i)
        painter.drawLine(QPointF(graph.left(), graph.top() + graph.height() * i / 8),
                         QPointF(graph.right(), graph.top() + graph.height() * i / 8));
    // The inset keeps lines and bars off the panel border: 6 pixels left and right, 10 pixels top
    // and bottom.
    const QRectF plot = graph.adjusted(6, 10, -6, -10);
    // A Bars panel with no curves falls through to DrawCurves, which then draws nothing.
    if (screen.panel == Kls8000Screen::Panel::Bars && !screen.curves.empty())
        DrawBars(painter, plot, screen.curves.front());
    else
        DrawCurves(painter, plot, screen.curves);

    // Readouts, one per phase.
    for (std::size_t i = 0; i < std::min<std::size_t>(4, screen.readings.size()); ++i) {
        // Rows are 50 pixels apart starting at 36. Readings past the fourth are not shown.
        const double top = 36 + 50.0 * double(i);
        painter.fillRect(QRectF(318, top - 4, 154, 44), kPanel);
        painter.fillRect(QRectF(318, top - 4, 6, 44), kPhaseColours[i]);
        // DrawReading draws with this pen, in the phase colour with round caps.
        painter.setPen(QPen(kPhaseColours[i], 3.0, Qt::SolidLine, Qt::RoundCap));
        DrawReading(painter, 460, top + 2, 32, screen.readings[i]);
    }

    // Soft keys.
    painter.setPen(QPen(kGrid, 1));
    painter.setBrush(kPanel);
    for (int k = 0; k < 5; ++k)
        painter.drawRoundedRect(QRectF(8 + 94.0 * k, 240, 86, 26), 4, 4);
    // Painting is ended before the image is returned, so every stroke is in the returned image.
    painter.end();
    return image;
}
