/*
 * Tests the value-only helpers behind the chart time axis. They cover tick planning and duration
 * text, reading analyzer time stamps into sample times, mapping between sample index and time,
 * zoom, pan and clamp arithmetic on key ranges, the min/max index over a series, and the rule that
 * gives a second series its own axis. Times are day counts built by At on May 2026 dates, so
 * adding 1 moves a whole day. Key ranges are in sample-index units. No test needs a widget; each
 * calls a helper and checks its numbers.
 */
#include "charts/chart_view.h"
#include "charts/sample_times.h"
#include "charts/time_ticks.h"
#include "model/datetime.h"
#include "model/power_quality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>

namespace {

// Builds a time in May 2026 as the day count that VDateTime uses, which is why the 60-day and
// 3-year cases can add plain day numbers to it.
double At(int day, int hour, int minute = 0, int second = 0)
{
    return VDateTime::FromDate(2026, 5, day, hour, minute, second);
}

// One row of the tick table: the span shown, the step expected for it and, when not empty, the
// exact label expected on the first tick.
struct TickCase {
    const char* what;
    double first, last;
    double stepSeconds;
    QString firstLabel;
};

TEST(TimeTicks, StepAndLabelFollowTheVisibleSpan)
{
    // 800 pixels at 100 per tick: at most 8 ticks.
    const std::vector<TickCase> cases = {
        {"30 s", At(12, 10, 15, 0), At(12, 10, 15, 30), 5, QStringLiteral("10:15:00\n12/05/2026")},
        {"10 min", At(12, 10, 15, 10), At(12, 10, 25, 10), 120, QStringLiteral("10:16\n12/05/2026")},
        {"5 h", At(12, 9, 50), At(12, 14, 50), 3600, QStringLiteral("10:00\n12/05/2026")},
        {"2 days", At(12, 0, 0, 1), At(14, 0, 0, 1), 6 * 3600, QStringLiteral("06:00\n12/05/2026")},
        {"10 days", At(2, 12), At(12, 12), 2 * 86400, QString()},
        {"60 days", At(1, 0), At(1, 0) + 60, 14 * 86400, QString()},
        {"3 years", At(1, 0), At(1, 0) + 3 * 365, 28 * 86400 * 5, QString()},
    };
    // Each expected step keeps the count at 8 ticks or fewer. In the 10-minute case, 10:15:10 to
    // 10:25:10, a 120 s step puts ticks at 10:16, 10:18, 10:20, 10:22 and 10:24. The first tick is
    // the first whole step after the start, which is why its label reads 10:16 and not 10:15:10.
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.what);
        const VTimeTickPlan plan = ChooseTimeTicks(c.first, c.last, 800, 100);
        EXPECT_DOUBLE_EQ(plan.stepSeconds, c.stepSeconds);
        ASSERT_FALSE(plan.ticks.empty());
        EXPECT_LE(int(plan.ticks.size()), 8);
        if (!c.firstLabel.isEmpty()) {
            EXPECT_EQ(plan.ticks.front().label, c.firstLabel);
        }
        // For steps of a day or more, no tick shows a time of day, so the first label must hold no
        // colon.
        if (c.stepSeconds >= 86400) {
            EXPECT_FALSE(plan.ticks.front().label.contains(QLatin1Char(':'))) << "day steps show dates only";
        }
        for (const VTimeTick& tick : plan.ticks) {
            EXPECT_GE(tick.days, c.first - 1e-9);
            EXPECT_LE(tick.days, c.last + 1e-9);
            // On whole steps from midnight.
            const double steps = tick.days * 86400.0 / c.stepSeconds;
            EXPECT_NEAR(steps, std::round(steps), 1e-6) << tick.label.toStdString();
        }
    }
}

TEST(TimeTicks, DateIsWrittenOnlyWhereItChanges)
{
    // From 00:00:01 on the 12th to 00:00:01 on the 14th with 6-hour steps there are eight ticks:
    // 06:00 to 18:00 on the 12th, 00:00 to 18:00 on the 13th and 00:00 on the 14th. They fall on
    // three dates, so exactly three labels carry a second, date line.
    const VTimeTickPlan plan = ChooseTimeTicks(At(12, 0, 0, 1), At(14, 0, 0, 1), 800, 100);
    std::set<QString> dates;
    int withDate = 0;
    for (const VTimeTick& tick : plan.ticks) {
        dates.insert(VDateTime::ToDateTime(tick.days).date().toString());
        withDate += tick.label.contains(QLatin1Char('\n'));
    }
    EXPECT_EQ(withDate, int(dates.size()));
    ASSERT_EQ(plan.ticks.size(), 8u);
    EXPECT_EQ(plan.ticks[3].label, QStringLiteral("00:00\n13/05/2026")) << "the first tick of the 13th";
    EXPECT_EQ(plan.ticks[4].label, QStringLiteral("06:00"));
}

TEST(TimeTicks, NarrowAxisOrReversedOrEmptySpan)
{
    // A reversed hour is planned like a forward one: a 600 s step puts seven ticks from 10:00 to
    // 11:00, within the 8 that 800 pixels allow. With only 10 pixels the plan still makes room for
    // two ticks, so 1800 s gives 10:00, 10:30 and 11:00.
    EXPECT_EQ(ChooseTimeTicks(At(12, 11), At(12, 10), 800, 100).stepSeconds, 600);
    // Never fewer than two ticks' room, however narrow.
    EXPECT_EQ(ChooseTimeTicks(At(12, 10), At(12, 11), 10, 100).stepSeconds, 1800);
    // A span of zero length still gets a single tick, with a 1 s step.
    const VTimeTickPlan point = ChooseTimeTicks(At(12, 10), At(12, 10), 800, 100);
    EXPECT_EQ(point.stepSeconds, 1);
    EXPECT_EQ(point.ticks.size(), 1u);
    // A NaN bound leaves the plan with no ticks at all.
    EXPECT_TRUE(ChooseTimeTicks(std::nan(""), At(12, 10), 800, 100).ticks.empty());
}

TEST(TimeTicks, DurationTexts)
{
    // Under a minute the text keeps seconds with a decimal; 300 s becomes hours, minutes and
    // seconds. A negative value gets a minus sign, and 2 days 3 hours puts the day count in front.
    EXPECT_EQ(DurationText(1.5), QStringLiteral("1.5 s"));
    EXPECT_EQ(DurationText(300), QStringLiteral("00:05:00"));
    EXPECT_EQ(DurationText(-300), QStringLiteral("-00:05:00"));
    EXPECT_EQ(DurationText(2 * 86400 + 3 * 3600), QStringLiteral("2 d 03:00:00"));
}

TEST(SampleTimes, ReadsTheAnalyzersTimeStamps)
{
    // The accepted layouts of an analyzer time stamp are day first with slashes, year first with
    // slashes or dashes, and a date alone. A fraction of a second is also read, adding 0.25 /
    // 86400 of a day for 250 ms.
    const struct {
        const char* text;
        double days;
    } cases[] = {
        {"12/05/2026 10:15:00", At(12, 10, 15)},
        {"2026/05/12 10:15:30", At(12, 10, 15, 30)},
        {"2026-05-12 10:15", At(12, 10, 15)},
        {"12.05.2026", At(12, 0)},
        {"12/05/2026 10:15:00.250", At(12, 10, 15) + 0.25 / 86400},
    };
    for (const auto& c : cases) {
        double days = 0;
        ASSERT_TRUE(ParseSampleTime(QString::fromLatin1(c.text), days)) << c.text;
        EXPECT_NEAR(days, c.days, 1e-9) << c.text;
    }
    // The rejected texts include a date that does not exist and an hour of 25, so parsing checks
    // the values and not only the layout.
    double days = 0;
    for (const char* bad : {"", "not a date", "31/02/2026 10:00:00", "12/05/2026 25:00:00"})
        EXPECT_FALSE(ParseSampleTime(QString::fromLatin1(bad), days)) << bad;
}

TEST(SampleTimes, LabelsBecomeTimesOnlyWhenAllReadInOrder)
{
    VTimeLabels labels;
    // The three labels are 10:10, 10:11 and 10:12, so index 2 must read as 10:12.
    for (int i = 0; i < 3; ++i)
        labels.Append(QStringLiteral("12/05/2026 10:1%1:00").arg(i));
    const VSampleTimes times = VSampleTimes::FromLabels(labels);
    ASSERT_EQ(times.Count(), 3);
    EXPECT_NEAR(times.At(2), At(12, 10, 12), 1e-9);

    // One label earlier than the one before it, or one that cannot be read, turns the whole
    // conversion into no times rather than a partial list.
    VTimeLabels backwards = labels;
    backwards.Append(QStringLiteral("12/05/2026 09:00:00"));
    EXPECT_TRUE(VSampleTimes::FromLabels(backwards).IsEmpty());
    VTimeLabels unreadable = labels;
    unreadable.Append(QStringLiteral("later"));
    EXPECT_TRUE(VSampleTimes::FromLabels(unreadable).IsEmpty());
}

TEST(SampleTimes, IndexAndTimeMapBothWays)
{
    // One sample a minute with a gap of five minutes after index 2.
    const VSampleTimes times({At(12, 10, 0), At(12, 10, 1), At(12, 10, 2), At(12, 10, 7), At(12, 10, 8)});
    // Between samples the index is linear in time. 10:03 lies one fifth of the way across the
    // five-minute gap from index 2 (10:02) to index 3 (10:07), so it maps to 2.2, and TimeAt maps
    // 2.2 back to 10:03.
    EXPECT_NEAR(times.IndexAt(At(12, 10, 1, 30)), 1.5, 1e-6);
    EXPECT_NEAR(times.IndexAt(At(12, 10, 3)), 2.2, 1e-6);
    EXPECT_NEAR(times.TimeAt(2.2), At(12, 10, 3), 1e-9);
    // Before the first sample, TimeAt continues with the first one-minute step, so index -1 is
    // 09:59.
    EXPECT_NEAR(times.TimeAt(-1), At(12, 9, 59), 1e-9) << "extended by the first step";

    // NearestIndex picks the closer sample: 10:01:29 is nearer 10:01, and 10:06 is one minute from
    // 10:07 against four from 10:02.
    EXPECT_EQ(times.NearestIndex(At(12, 10, 1, 29)), 1);
    EXPECT_EQ(times.NearestIndex(At(12, 10, 6)), 3);
    // Outside the samples a time is accepted only within one average step: 8 minutes over 4 steps
    // is 2 minutes. So 09:59 maps to 0, while 09:00, the next day and an empty list give -1.
    EXPECT_EQ(times.NearestIndex(At(12, 9, 59)), 0) << "within one average step before the start";
    EXPECT_EQ(times.NearestIndex(At(12, 9, 0)), -1);
    EXPECT_EQ(times.NearestIndex(At(13, 10, 0)), -1);
    EXPECT_EQ(VSampleTimes().NearestIndex(At(12, 10)), -1);
}

TEST(SampleTimes, RecordingWithoutLabelsSpreadsStartToEnd)
{
    // With a start and an end but no labels, times are spread evenly: an hour over 60 intervals is
    // one minute each, so index 30 is 10:30 and the last, 59, is 10:59.
    VPowerQuality recording;
    recording.SystemInfo().start = At(12, 10);
    recording.SystemInfo().end = At(12, 11);
    // Sixty one-minute intervals: the last starts a minute before the end.
    const auto times = VSampleTimes::FromRecording(recording, 60);
    ASSERT_EQ(times->Count(), 60);
    EXPECT_NEAR(times->At(30), At(12, 10, 30), 1e-9);
    EXPECT_NEAR(times->At(59), At(12, 10, 59), 1e-9);
    // With the end at 0 there is no span, so the result is empty.
    recording.SystemInfo().end = 0;
    EXPECT_TRUE(VSampleTimes::FromRecording(recording, 60)->IsEmpty()) << "no end: sample numbers only";
}

TEST(KeyRange, ZoomKeepsTheAnchorAndStaysWithinLimits)
{
    const VKeyRange full{0, 1000};
    // Zooming by 0.5 around key 250 halves the 1000-wide range to 500 and keeps the anchor at its
    // fraction of the width. 250 was a quarter across, so lower = 250 - 0.25 * 500 = 125 and upper
    // = 625.
    const VKeyRange zoomed = ZoomKeyRange({0, 1000}, 250, 0.5, full);
    EXPECT_DOUBLE_EQ(zoomed.lower, 125);
    EXPECT_DOUBLE_EQ(zoomed.upper, 625);
    // The anchor stays a quarter of the way across.
    EXPECT_DOUBLE_EQ((250 - zoomed.lower) / zoomed.Size(), 0.25);

    // Repeated wheel steps inward stop at the minimum width, centred on the anchor. Steps outward
    // then stop at the full range, even with the anchor near the right edge.
    VKeyRange range = full;
    for (int step = 0; step < 100; ++step)
        range = ZoomKeyRange(range, 500, WheelZoomFactor(120), full);
    EXPECT_DOUBLE_EQ(range.Size(), kMinimumVisibleSteps) << "never narrower than the minimum";
    EXPECT_NEAR((range.lower + range.upper) / 2, 500, 1e-6);
    for (int step = 0; step < 100; ++step)
        range = ZoomKeyRange(range, 990, WheelZoomFactor(-120), full);
    EXPECT_EQ(range, full) << "never wider than the recording";

    // When the limits are narrower than the range asked for, the result is the limits themselves.
    // A factor of 0 is treated as no zoom rather than a zero-width range.
    EXPECT_EQ(ZoomKeyRange({0, 100}, 2, 0.1, {0, 5}), (VKeyRange{0, 5})) << "a short series shows whole";
    EXPECT_EQ(ZoomKeyRange({10, 20}, 15, 0, full), (VKeyRange{10, 20})) << "a factor of 0 changes nothing";
    EXPECT_DOUBLE_EQ(WheelZoomFactor(-120), 1.25);
}

TEST(KeyRange, PanAndClampStopAtTheEdges)
{
    const VKeyRange full{0, 1000};
    // Panning keeps the width and stops at an edge, so {100, 200} moved by -500 ends at {0, 100}.
    // Clamping shifts {990, 1010} left to {980, 1000}, swaps reversed edges, and widens {500, 502}
    // to width 10 about its middle, 501.
    EXPECT_EQ(PanKeyRange({100, 200}, 50, full), (VKeyRange{150, 250}));
    EXPECT_EQ(PanKeyRange({100, 200}, -500, full), (VKeyRange{0, 100}));
    EXPECT_EQ(PanKeyRange({900, 1000}, 10, full), (VKeyRange{900, 1000}));
    EXPECT_EQ(ClampKeyRange({990, 1010}, full), (VKeyRange{980, 1000}));
    EXPECT_EQ(ClampKeyRange({200, 100}, full), (VKeyRange{100, 200})) << "reversed edges";
    EXPECT_EQ(ClampKeyRange({500, 502}, full), (VKeyRange{496, 506})) << "widened to the minimum";
    // EventKeyRange centres a window of twice the half width, 60, on the event and shifts it
    // inside the limits, so an event at 5 gives {0, 60}.
    EXPECT_EQ(EventKeyRange(5, full, 30), (VKeyRange{0, 60}));
    EXPECT_EQ(EventKeyRange(500, full, 30), (VKeyRange{470, 530}));
}

TEST(MinMaxIndex, AgreesWithAFullScanOnAnyRange)
{
    // The fixed seed keeps the 5000 random values and the 200 random ranges the same on every run.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> value(-100, 100);
    std::vector<double> values(5000);
    for (double& v : values)
        v = value(random);
    // The NaN at 1500 must be skipped by both the index and the reference scan.
    values[1500] = std::numeric_limits<double>::quiet_NaN();
    values[4097] = 1e6; // one peak that decimation must not lose
    const VMinMaxIndex index(values.data(), int(values.size()));
    std::uniform_int_distribution<int> position(-10, 5010);
    // The hand-picked ranges are the whole series, pairs around 1024 and 2048, single samples on
    // the peak and on the NaN, and one range that starts before 0.
    const std::vector<std::pair<int, int>> edges = {{0, 4999}, {1023, 1024}, {1024, 2047}, {4097, 4097}, {1500, 1500}, {-5, 3}};
    std::vector<std::pair<int, int>> ranges = edges;
    for (int i = 0; i < 200; ++i)
        ranges.emplace_back(position(random), position(random));
    for (auto [from, to] : ranges) {
        double expectedMin = std::numeric_limits<double>::infinity(), expectedMax = -expectedMin;
        // The reference scan takes the range in either order, clipped to 0..4999, and skips NaN.
        // When nothing is left, as for 1500..1500, the minimum stays above the maximum, and Query
        // must then report no result.
        for (int i = std::max(0, std::min(from, to)); i <= std::min(4999, std::max(from, to)); ++i)
            if (!std::isnan(values[std::size_t(i)])) {
                expectedMin = std::min(expectedMin, values[std::size_t(i)]);
                expectedMax = std::max(expectedMax, values[std::size_t(i)]);
            }
        double minimum = 0, maximum = 0;
        const bool found = index.Query(from, to, minimum, maximum);
        ASSERT_EQ(found, expectedMin <= expectedMax) << from << ".." << to;
        if (found) {
            EXPECT_EQ(minimum, expectedMin) << from << ".." << to;
            EXPECT_EQ(maximum, expectedMax) << from << ".." << to;
        }
    }
}

TEST(NeutralAxis, OwnAxisOnlyWhenTheRangesLieFarApart)
{
    const struct {
        const char* what;
        double phaseMin, phaseMax, otherMin, otherMax;
        bool own;
    } cases[] = {
        {"127 V phases, 1 V neutral", 125, 129, 0.2, 1.1, true},
        {"currents of one size", 5, 10, 0, 3, false},
        {"flat neutral at zero under 0..10 A", 0, 10, 0, 0, false},
        {"overlapping", 100, 130, 110, 120, false},
        {"all flat", 1, 1, 1, 1, false},
    };
    // A separate axis is expected only when the other range lies well apart from the phases':
    // 0.2..1.1 against 125..129 gets one. Ranges of one size, overlapping ranges, a flat zero and
    // all-flat values do not.
    for (const auto& c : cases)
        EXPECT_EQ(NeedsOwnAxis(c.phaseMin, c.phaseMax, c.otherMin, c.otherMax), c.own) << c.what;
}

} // namespace
