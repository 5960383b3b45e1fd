/*
 * Formats model date-times and durations as text, and chooses the ticks of a date-time axis.
 * ChooseTimeTicks works in seconds. It takes the first step in its table that keeps the tick count
 * within what the pixel width allows, or else a multiple of 28 days. It then walks whole multiples
 * of that step from day 0 across the span, labelling each tick with a time and, where the date
 * changes, the date.
 */
#include "time_ticks.h"

#include "model/datetime.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kSecondsPerDay = 86'400.0;

const double kSteps[] = {1,     2,     5,     10,    15,     30,     60,     120,    300,     600,     900,
                         1800,  3600,  7200,  10800, 21600,  43200,  86400,  172800, 604800,  1209600};

} // namespace

QString SampleTimeText(double days)
{
    return VDateTime::ToDateTime(days).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString DurationText(double seconds)
{
    const bool negative = seconds < 0;
    seconds = std::abs(seconds);
    QString text;
    // Whole seconds, and any duration of a minute or more, use the clock form; a fraction below a
    // minute prints with four significant digits, for example "1.25 s".
    if (seconds < 60 && std::abs(seconds - std::round(seconds)) > 1e-6) {
        text = QString::number(seconds, 'g', 4) + QStringLiteral(" s");
    } else {
        // Example: 183 600 s is 2 days and 10 800 s, shown as "2 d 03:00:00"; a fractional value
        // of a minute or more is rounded to whole seconds.
        const qint64 whole = qint64(std::llround(seconds));
        const qint64 days = whole / 86400;
        const qint64 rest = whole % 86400;
        text = QStringLiteral("%1:%2:%3")
                   .arg(rest / 3600, 2, 10, QLatin1Char('0'))
                   .arg(rest / 60 % 60, 2, 10, QLatin1Char('0'))
                   .arg(rest % 60, 2, 10, QLatin1Char('0'));
        if (days > 0)
            text = QStringLiteral("%1 d ").arg(days) + text;
    }
    return negative ? QStringLiteral("-") + text : text;
}

VTimeTickPlan ChooseTimeTicks(double firstDays, double lastDays, int pixelWidth, int pixelsPerTick)
{
    VTimeTickPlan plan;
    if (!std::isfinite(firstDays) || !std::isfinite(lastDays))
        return plan;
    if (lastDays < firstDays)
        std::swap(firstDays, lastDays);
    const double first = firstDays * kSecondsPerDay;
    const double last = lastDays * kSecondsPerDay;
    // At least two ticks are always allowed, and a zero or negative pixelsPerTick counts as 1.
    // Example: 800 px at 100 px per tick allows 8 ticks, so a one-hour span skips 300 s (12 steps)
    // and picks 600 s (6 steps).
    const int allowed = std::max(2, pixelWidth / std::max(1, pixelsPerTick));
    const double span = last - first;
    double step = 0;
    for (double candidate : kSteps)
        if (span / candidate <= allowed) {
            step = candidate;
            break;
        }
    if (step == 0) {
        const double fourWeeks = 28 * kSecondsPerDay;
        // Example: a 365-day span with 8 allowed ticks needs about 45.6 days per tick, which
        // rounds up to 56 days.
        step = fourWeeks * std::ceil(span / allowed / fourWeeks);
    }
    plan.stepSeconds = step;

    const bool dayStep = step >= kSecondsPerDay;
    const QString timeFormat = step < 60 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
    const QString dateFormat = QStringLiteral("dd/MM/yyyy");
    QDate previous;
    // Whole steps from midnight (day 0); a tick within a millisecond of an edge still counts.
    const double firstTick = std::ceil((first - 1e-3) / step) * step;
    for (int k = 0;; ++k) {
        const double tick = firstTick + k * step;
        if (tick > last + 1e-3)
            break;
        const QDateTime when = VDateTime::ToDateTime(tick / kSecondsPerDay);
        QString label;
        if (dayStep) {
            label = when.date().toString(dateFormat);
        } else {
            label = when.time().toString(timeFormat);
            // previous starts as an invalid date, so the first tick of a sub-day step always
            // carries the date.
            if (when.date() != previous)
                label += QLatin1Char('\n') + when.date().toString(dateFormat);
        }
        previous = when.date();
        plan.ticks.push_back({tick / kSecondsPerDay, label});
    }
    return plan;
}
