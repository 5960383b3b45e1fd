#pragma once

#include <QImage>
#include <vector>

// What the analyzer's 480 x 272 display shows in a demo recording: a graph panel (curves in
// phase colours, or bars) and up to four numeric readouts.
struct Kls8000Screen {
    enum class Panel { Curves, Bars };
    Panel panel = Panel::Curves;
    std::vector<std::vector<float>> curves; // one per phase; Bars uses the first
    std::vector<double> readings;           // shown with one decimal
};

// Draws the screen with QPainter on a QImage, which needs no display and no fonts: the readouts
// are drawn as seven-segment digits, like the analyzer's own.
QImage DrawKls8000Screen(const Kls8000Screen& screen);
