#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <vector>

// A picture of the RT4410's 320 x 234 display, as the analyzer stores it in its files: up to
// three readings in seven-segment digits over a trace. Drawn without fonts, so it needs no
// display or QGuiApplication.
struct Rt4410Screen {
    std::vector<double> readings; // shown with one decimal
    std::vector<double> trace;    // any scale; drawn fitted to the plot area
    QColor accent = QColor(0, 200, 255);
};

QImage DrawRt4410Screen(const Rt4410Screen& screen);
// The picture as a 24-bit BMP file.
QByteArray Rt4410ScreenBmp(const Rt4410Screen& screen);
