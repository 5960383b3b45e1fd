/*
 * Paints a mock of the analyzer's display into a 320 x 234 RGB32 QImage using only rectangles, an
 * ellipse and a path, then encodes it as BMP through EncodeImage. Numbers come out as
 * seven-segment bars: DrawNumber formats each reading and DrawSegments fills one bar per set bit.
 * The readings stack downward from the status bar, and the plot takes whatever height is left
 * below them. No text is drawn, so no fonts are involved.
 */
#include "rt4410_screen.h"

#include "file_bytes.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

// Canvas size in pixels; the plot and status-bar geometry below are worked out from these two
// values.
constexpr int kWidth = 320;
constexpr int kHeight = 234;

// Segments a (top), b, c (right, top to bottom), d (bottom), e, f (left, bottom to top), g (middle).
constexpr unsigned char kDigitSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
// Only bit 6 is set, which is segment g, the middle bar.
constexpr unsigned char kMinusSegments = 0x40;

// A digit cell is half as wide as it is tall, and each bar is 12% of the height thick. For a
// height of 26 that gives w = 13 and t = 3.12. Bit s of `segments` selects bars[s], in the order a
// to g.
void DrawSegments(QPainter& painter, QPointF at, double height, unsigned char segments)
{
    const double w = height * 0.5, t = height * 0.12, h = height / 2;
    const QRectF bars[7] = {
        {at.x() + t, at.y(), w - 2 * t, t},                 // a
        {at.x() + w - t, at.y() + t, t, h - 1.5 * t},       // b
        {at.x() + w - t, at.y() + h + 0.5 * t, t, h - 1.5 * t}, // c
        {at.x() + t, at.y() + height - t, w - 2 * t, t},    // d
        {at.x(), at.y() + h + 0.5 * t, t, h - 1.5 * t},     // e
        {at.x(), at.y() + t, t, h - 1.5 * t},               // f
        {at.x() + t, at.y() + h - 0.5 * t, w - 2 * t, t},   // g
    };
    for (int s = 0; s < 7; ++s)
        if (segments & (1u << s))
            painter.drawRect(bars[s]);
}

// Draws `value` with one decimal; returns the x after the last character.
double DrawNumber(QPainter& painter, QPointF at, double height, double value)
{
    // Fixed notation with one decimal, so -3.46 becomes "-3.5". Only digits, '-' and '.' are
    // handled below: digits index kDigitSegments by c - '0'.
    const QByteArray text = QByteArray::number(value, 'f', 1);
    double x = at.x();
    for (char c : text) {
        if (c == '.') {
            // The decimal point is a small square on the baseline. It advances x by only 0.25 x
            // height, while a digit advances 0.7 x height: a 0.5 cell plus a 0.2 gap.
            painter.drawRect(QRectF(x, at.y() + height * 0.88, height * 0.12, height * 0.12));
            x += height * 0.25;
            continue;
        }
        DrawSegments(painter, {x, at.y()}, height, c == '-' ? kMinusSegments : kDigitSegments[c - '0']);
        x += height * 0.7;
    }
    return x;
}

} // namespace

QImage DrawRt4410Screen(const Rt4410Screen& screen)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(12, 16, 28));
    QPainter painter(&image);
    // Antialiasing also applies to the fractional-coordinate bars of the digits.
    painter.setRenderHint(QPainter::Antialiasing);

    // Status bar with a battery and a recording mark.
    painter.fillRect(QRect(0, 0, kWidth, 18), QColor(40, 48, 70));
    // With no pen, the battery and recording mark are filled without an outline.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 40, 40));
    painter.drawEllipse(QPointF(10, 9), 5, 5);
    painter.setBrush(QColor(90, 220, 90));
    painter.drawRect(QRectF(kWidth - 34, 5, 22, 9));
    painter.drawRect(QRectF(kWidth - 12, 7, 3, 5));

    // Readings.
    painter.setBrush(screen.accent);
    // Each reading is 26 px tall at a 36 px pitch. With three readings y ends at 134, so the plot
    // starts at 140 and is 234 - 134 - 16 = 84 px high. With none, the plot starts at 32.
    double y = 26;
    for (double reading : screen.readings) {
        DrawNumber(painter, {14, y}, 26, reading);
        y += 36;
    }

    // Plot frame, grid and trace.
    const QRectF plot(14, y + 6, kWidth - 28, kHeight - y - 16);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(70, 80, 100), 1));
    painter.drawRect(plot);
    for (int i = 1; i < 4; ++i)
        painter.drawLine(QPointF(plot.left(), plot.top() + plot.height() * i / 4),
                         QPointF(plot.right(), plot.top() + plot.height() * i / 4));
    // At least two points are needed for a line, and for the divisor size - 1 to be nonzero.
    if (screen.trace.size() >= 2) {
        const auto [low, high] = std::minmax_element(screen.trace.begin(), screen.trace.end());
        // The floor on span avoids dividing by zero for a flat trace; such a trace is drawn along
        // the bottom margin.
        const double span = std::max(*high - *low, 1e-9);
        QPainterPath path;
        for (std::size_t i = 0; i < screen.trace.size(); ++i) {
            const double px = plot.left() + plot.width() * double(i) / double(screen.trace.size() - 1);
            // The y axis is flipped so that the lowest sample sits 4 px above the bottom and the
            // highest sits 4 px below the top.
            const double py = plot.bottom() - 4 - (plot.height() - 8) * (screen.trace[i] - *low) / span;
            if (i == 0)
                path.moveTo(px, py);
            else
                path.lineTo(px, py);
        }
        painter.setPen(QPen(QColor(255, 210, 60), 1.5));
        painter.drawPath(path);
    }
    // The painter must be finished before the image is returned and used.
    painter.end();
    return image;
}

QByteArray Rt4410ScreenBmp(const Rt4410Screen& screen)
{
    return EncodeImage(DrawRt4410Screen(screen), "BMP");
}
