#pragma once

#include <QString>
#include <vector>

// One tick of the date-time axis: where it stands and its label. The date is written (on a
// second line under the time) only on the first tick and where it changes.
struct VTimeTick {
    double days = 0.0;
    QString label;
};

struct VTimeTickPlan {
    double stepSeconds = 0.0;
    std::vector<VTimeTick> ticks;
};

// Ticks for the span first .. last (days) shown over `pixelWidth` pixels with at least
// `pixelsPerTick` between ticks: the smallest step of 1, 2, 5, 10, 15, 30 s, 1, 2, 5, 10, 15,
// 30 min, 1, 2, 3, 6, 12 h, 1, 2, 7, 14 days and multiples of 28 days that fits, on whole
// multiples of the step counted from midnight. Labels: "HH:mm:ss" below a minute, "HH:mm"
// below a day, the date alone for day steps.
VTimeTickPlan ChooseTimeTicks(double firstDays, double lastDays, int pixelWidth, int pixelsPerTick);

// "dd/MM/yyyy HH:mm:ss" of a model date-time.
QString SampleTimeText(double days);
// A time difference: "1.5 s", "00:05:00", "2 d 03:00:00".
QString DurationText(double seconds);
