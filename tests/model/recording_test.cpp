/*
 * Tests how VPowerQuality builds its data. Samples go to measurements, then phases, then
 * per-statistic series. The tests also cover statistic flags, clamping of the phase count,
 * harmonic and transient id ranges, event duration rules, and the VTimeLabels store, whose
 * out-of-range access throws VRangeError.
 */
#include "model/errors.h"
#include "model/power_quality.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

const float kSamples[] = {1, 2, 3, 4};

// A default recording reports no statistics, no phases and no clamp, with the RT4410 as its model.
TEST(Recording, EmptyRecordingHasNoStatistics)
{
    VPowerQuality recording;
    EXPECT_FALSE(recording.HasAverage());
    EXPECT_FALSE(recording.HasMinimum());
    EXPECT_FALSE(recording.HasMaximum());
    EXPECT_EQ(recording.StatisticCount(), 0);
    EXPECT_FALSE(recording.IsBinaryRecording());
    EXPECT_FALSE(recording.ReportFlag());
    EXPECT_EQ(recording.Model(), VAnalyzerModel::RT4410);
    EXPECT_EQ(recording.SystemInfo().PhaseCount(), 0);
    EXPECT_EQ(recording.SystemInfo().currentClamp, 0.0);
}

TEST(Recording, AddSamplesAppendsBlocksToOneSeries)
{
    VPowerQuality recording;
    // Both calls use measure 1 and phase 0, so their blocks join into one four-sample average
    // series. The zero-count call for phase 3 adds a second phase.
    recording.AddSamples(1, 0, kSamples, 2);
    recording.AddSamples(1, 0, kSamples + 2, 2);
    recording.AddSamples(1, 3, kSamples, 0);
    ASSERT_EQ(recording.MeasurementCount(), 1);
    const VMeasurement& m = recording.Measurement(0);
    ASSERT_EQ(m.PhaseCount(), 2);
    EXPECT_EQ(m.PhaseAt(0).Average().Count(), 4);
    EXPECT_EQ(m.PhaseAt(0).Average().Item(3).Value(), 4.0);
    EXPECT_EQ(m.PhaseAt(1).Number(), 3);
    EXPECT_EQ(m.PhaseAt(1).Average().Count(), 0) << "count 0 creates the phase with an empty series";
    // Only the average statistic was written, so one statistic is counted.
    EXPECT_EQ(recording.StatisticCount(), 1);
}

TEST(Recording, StatisticSamplesGoToTheirSeries)
{
    VPowerQuality recording;
    // Maximum and minimum series sit side by side in one phase. The Unknown statistic sets no flag
    // and adds nothing to StatisticCount.
    recording.AddStatisticSamples(5, 1, kSamples, 3, VStatistic::Maximum);
    recording.AddStatisticSamples(5, 1, kSamples, 1, VStatistic::Minimum);
    recording.AddStatisticSamples(9, 2, kSamples, 4, VStatistic::Unknown);
    EXPECT_TRUE(recording.HasMaximum());
    EXPECT_TRUE(recording.HasMinimum());
    EXPECT_FALSE(recording.HasAverage());
    EXPECT_EQ(recording.StatisticCount(), 2);
    ASSERT_TRUE(recording.HasMeasurement(9)) << "an unknown statistic still creates measurement and phase";
    EXPECT_TRUE(recording.HasPhase(2));
    EXPECT_FALSE(recording.HasPhase(0));
    EXPECT_EQ(recording.Measurements().MaxSampleCount(), 0) << "only average series count";
}

TEST(Recording, PhaseCountSetterClamps)
{
    VSystemInfo info;
    // Counts above 4 clamp to 4, while smaller values, even -1, are stored as given.
    for (auto [in, out] : {std::pair{1, 1}, {3, 3}, {4, 4}, {5, 4}, {7, 4}, {-1, -1}}) {
        info.SetPhaseCount(in);
        EXPECT_EQ(info.PhaseCount(), out) << in;
    }
}

TEST(Recording, HarmonicOrderAndTransientCount)
{
    struct Case {
        int id;
        bool harmonic;
        int order;
    };
    // Harmonic ranges are inclusive and start at a multiple of 5000 from 15000. The order is the
    // id minus the range start, so 20000 gives 5000 and 35007 gives 7, while 20001 and 50001 are
    // outside every range.
    for (Case c : {Case{15000, true, 0}, Case{25003, true, 3}, Case{50000, true, 5000}, Case{50001, false, 0},
                   Case{20000, true, 5000}, Case{20001, false, 0}, Case{14999, false, 0}, Case{35007, true, 7}}) {
        EXPECT_EQ(VPowerQuality::IsHarmonic(c.id), c.harmonic) << c.id;
        EXPECT_EQ(VPowerQuality::HarmonicOrder(c.id), c.order) << c.id;
    }
    VPowerQuality recording;
    // Transients are ids 5000 to 10000 inclusive, so 5000, 7000 and 10000 count and 4999 and 10001
    // do not.
    for (int id : {4999, 5000, 7000, 10000, 10001})
        recording.AddSamples(id, 0, kSamples, 1);
    EXPECT_EQ(recording.TransientCount(), 3);
}

TEST(Recording, EventsAndDurationRule)
{
    VPowerQuality recording;
    recording.AddEvent(26, 0, QStringLiteral("01/02/2020 10:00:00"), QStringLiteral("00:00:10"), 1.5f);
    recording.AddEvent(27, 1, QStringLiteral("d"), QStringLiteral("0.020s"), 80.f);
    recording.AddEvent(33, 2, QStringLiteral("d"), QStringLiteral("1s"), 9.f);
    recording.AddEvent(-4, 2, QStringLiteral("d"), QStringLiteral("1s"), 9.f);
    ASSERT_EQ(recording.EventCount(), 4);
    // DurationText hides the duration for the types DurationShown rejects, and for out-of-range
    // types such as -4. StoredDurationText still returns the text that was stored.
    EXPECT_EQ(recording.Event(0).DurationText(), QString()) << "Flicker shows no duration";
    EXPECT_EQ(recording.Event(0).StoredDurationText(), QStringLiteral("00:00:10"));
    EXPECT_EQ(recording.Event(1).DurationText(), QStringLiteral("0.020s"));
    EXPECT_EQ(recording.Event(2).DurationText(), QString());
    EXPECT_EQ(recording.Event(3).DurationText(), QString());
    EXPECT_EQ(recording.Event(1).MaximumValue(), 80.f);
    for (int type = 0; type <= 33; ++type)
        EXPECT_EQ(VEvent::DurationShown(type), type != 26 && type != 30 && type != 31 && type != 33) << type;
    // Besides the exception type, the exact message text is part of the checked behaviour.
    try {
        recording.Event(4);
        FAIL();
    } catch (const VRangeError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Event - Index out of bounds... :("));
    }
}

TEST(Recording, TimeLabelsAreCompactAndIndexed)
{
    VTimeLabels labels;
    labels.Append(QStringLiteral("01/01/2020 00:00:00"));
    // The two-argument overload appends the given number of bytes. An empty QString is kept as its
    // own entry, so the count stays 4.
    labels.Append("x", 1);
    labels.Append(QString::fromUtf8("é"));
    labels.Append(QString());
    ASSERT_EQ(labels.Count(), 4);
    EXPECT_EQ(labels.At(0), QStringLiteral("01/01/2020 00:00:00"));
    EXPECT_EQ(labels.At(1), QStringLiteral("x"));
    EXPECT_EQ(labels.At(2), QString::fromUtf8("é"));
    EXPECT_EQ(labels.At(3), QString());
    EXPECT_THROW(labels.At(4), VRangeError);
    EXPECT_THROW(labels.At(-1), VRangeError);
}

} // namespace
