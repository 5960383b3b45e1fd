/*
 * Tests the cursor readout and export helpers on one small fixture. They cover statistics between
 * two sample indexes, the readout table for one or two cursors, the CSV of a visible range and its
 * saving, and mapping an event's date to a sample and to the measurement chart that shows it. The
 * two series differ in length and one holds a NaN, so each test also shows how gaps and missing
 * samples appear. All helpers are called directly, without a chart.
 */
#include "charts/chart_cursors.h"
#include "charts/event_jump.h"
#include "charts/sample_times.h"
#include "model/datetime.h"
#include "model/errors.h"
#include "model/ids.h"
#include "model/power_quality.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

double Minute(int minute)
{
    return VDateTime::FromDate(2026, 5, 12, 10, minute);
}

// Two phases over five minutes, one sample a minute; L2 misses a sample.
struct Fixture {
    // L1 is complete. L2 is one sample shorter and holds a NaN at index 1, which the helpers count
    // as no sample.
    std::vector<double> l1{120.0, 121.0, 127.5, 124.0, 122.0};
    std::vector<double> l2{1.0, kNaN, 3.0, 5.0};
    VSampleTimes times{{Minute(0), Minute(1), Minute(2), Minute(3), Minute(4)}};
    // Each readout series pairs a name with its vector's own length, so the helpers see 5 samples
    // for L1 and 4 for L2.
    std::vector<VCursorSeries> Series() const
    {
        return {{QStringLiteral("L1"), l1.data(), int(l1.size())}, {QStringLiteral("L2"), l2.data(), int(l2.size())}};
    }
};

TEST(RangeStatistics, BetweenTwoIndexesInEitherOrder)
{
    const Fixture f;
    const struct {
        int from, to;
        int count;
        double mean, minimum, maximum;
    } cases[] = {
        {1, 3, 3, (121.0 + 127.5 + 124.0) / 3, 121.0, 127.5},
        {3, 1, 3, (121.0 + 127.5 + 124.0) / 3, 121.0, 127.5},
        {2, 2, 1, 127.5, 127.5, 127.5},
        {-4, 99, 5, (120 + 121 + 127.5 + 124 + 122) / 5.0, 120.0, 127.5},
    };
    // The order of the two indexes does not matter, and indexes past either end are clipped, so
    // -4..99 covers all five samples.
    for (const auto& c : cases) {
        const VRangeStatistics stats = RangeStatistics(f.l1.data(), int(f.l1.size()), c.from, c.to);
        EXPECT_EQ(stats.count, c.count) << c.from << ".." << c.to;
        EXPECT_DOUBLE_EQ(stats.mean, c.mean) << c.from << ".." << c.to;
        EXPECT_EQ(stats.minimum, c.minimum);
        EXPECT_EQ(stats.maximum, c.maximum);
    }
    // L2 over 0..2 is 1, NaN, 3: two samples with mean 2. The lone NaN at index 1 gives no
    // samples, and so does a null array.
    const VRangeStatistics gap = RangeStatistics(f.l2.data(), int(f.l2.size()), 0, 2);
    EXPECT_EQ(gap.count, 2) << "NaN is no sample";
    EXPECT_DOUBLE_EQ(gap.mean, 2.0);
    EXPECT_EQ(RangeStatistics(f.l2.data(), int(f.l2.size()), 1, 1).count, 0);
    EXPECT_EQ(RangeStatistics(nullptr, 5, 0, 4).count, 0);
}

TEST(CursorReadout, OneCursorGivesTimeAndValuesWithUnit)
{
    const Fixture f;
    // With one cursor, B is -1: the table has a blank corner and an A column, and values use three
    // decimals with the unit after a space.
    const VReadoutTable table = CursorReadout(f.Series(), QStringLiteral("V"), 2, -1, &f.times, nullptr);
    EXPECT_EQ(table.header, (QStringList{QString(), QStringLiteral("A")}));
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0], (QStringList{QStringLiteral("Time"), QStringLiteral("12/05/2026 10:02:00")}));
    EXPECT_EQ(table.rows[1], (QStringList{QStringLiteral("L1"), QStringLiteral("127.500 V")}));
    EXPECT_EQ(table.rows[2], (QStringList{QStringLiteral("L2"), QStringLiteral("3.000 V")}));
}

TEST(CursorReadout, TwoCursorsGiveDifferenceAndStatisticsBetween)
{
    const Fixture f;
    // With cursors at 1 and 4, the seven columns are value at A, value at B, B minus A, and mean,
    // minimum and maximum between them. The time difference is three minutes. For L1 the mean is
    // (121 + 127.5 + 124 + 122) / 4 = 123.625.
    const VReadoutTable table = CursorReadout(f.Series(), QStringLiteral("V"), 1, 4, &f.times, nullptr);
    EXPECT_EQ(table.header.size(), 7);
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0][3], QStringLiteral("00:03:00"));
    EXPECT_EQ(table.rows[1], (QStringList{QStringLiteral("L1"), QStringLiteral("121.000 V"), QStringLiteral("122.000 V"),
                                          QStringLiteral("1.000 V"), QStringLiteral("123.625 V"),
                                          QStringLiteral("121.000 V"), QStringLiteral("127.500 V")}));
    // L2 has no number at A and no sample at B: its difference cannot be given, its statistics can.
    EXPECT_EQ(table.rows[2], (QStringList{QStringLiteral("L2"), QStringLiteral("-"), QStringLiteral("-"),
                                          QStringLiteral("-"), QStringLiteral("4.000 V"), QStringLiteral("3.000 V"),
                                          QStringLiteral("5.000 V")}));
}

TEST(CursorReadout, WithoutTimesSampleNumbersOrLabels)
{
    const Fixture f;
    VTimeLabels labels;
    for (int i = 0; i < 5; ++i)
        labels.Append(QStringLiteral("t%1").arg(i));
    // Without times, the time row shows sample numbers and the difference as a sample count,
    // leaving the statistic cells empty. With labels, the label at the index is shown instead.
    EXPECT_EQ(CursorReadout(f.Series(), QString(), 0, 3, nullptr, nullptr).rows[0],
              (QStringList{QStringLiteral("Time"), QStringLiteral("#0"), QStringLiteral("#3"), QStringLiteral("3 samples"),
                           QString(), QString(), QString()}));
    EXPECT_EQ(CursorReadout(f.Series(), QString(), 0, -1, nullptr, &labels).rows[0][1], QStringLiteral("t0"));
    EXPECT_EQ(CursorReadout(f.Series(), QString(), 0, -1, nullptr, nullptr).rows[1][1], QStringLiteral("120.000"))
        << "no unit, no blank";
}

TEST(VisibleRangeCsv, OnlyTheVisibleSamplesWithTimesAndUnits)
{
    const Fixture f;
    // Indexes 3 and 1 are taken as 1..3. Fields are separated by semicolons, lines end in CR LF,
    // values carry six decimals, and the NaN of L2 becomes an empty field.
    const QByteArray csv = VisibleRangeCsv(f.Series(), QStringLiteral("V"), 3, 1, &f.times, nullptr);
    EXPECT_EQ(csv, QByteArray("Time;L1 (V);L2 (V)\r\n"
                              "12/05/2026 10:01:00;121.000000;\r\n"
                              "12/05/2026 10:02:00;127.500000;3.000000\r\n"
                              "12/05/2026 10:03:00;124.000000;5.000000\r\n"));
    // Past the last sample of the shorter series its cell stays empty; the range ends with the
    // longest series.
    EXPECT_TRUE(VisibleRangeCsv(f.Series(), QString(), 4, 10, nullptr, nullptr).endsWith("#4;122.000000;\r\n"));
}

TEST(VisibleRangeCsv, SavingToAnUnwritablePlaceThrowsNamingTheFile)
{
    const Fixture f;
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("range.csv"));
    // Indexes 0 and 1 give the heading and two rows, hence three line feeds in the file.
    SaveVisibleRangeCsv(good, f.Series(), QStringLiteral("V"), 0, 1, &f.times, nullptr);
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count('\n'), 3);
    // A file inside a folder that does not exist must fail with a VError whose message holds the
    // full path.
    const QString bad = dir.filePath(QStringLiteral("missing/range.csv"));
    try {
        SaveVisibleRangeCsv(bad, f.Series(), QStringLiteral("V"), 0, 1, &f.times, nullptr);
        FAIL() << "no error";
    } catch (const VError& error) {
        EXPECT_TRUE(error.Message().contains(bad)) << error.Message().toStdString();
    }
}

TEST(EventJump, EventTimeBecomesTheNearestSample)
{
    const Fixture f;
    const struct {
        const char* date;
        int index;
    } cases[] = {
        {"12/05/2026 10:02:00", 2},
        {"2026/05/12 10:02:40", 3},
        {"12/05/2026 10:04:50", 4},
        {"12/05/2026 11:00:00", -1},
        {"11/05/2026 10:02:00", -1},
        {"yesterday", -1},
    };
    // An event time maps to the nearest sample: 10:02:40 is nearer 10:03 (index 3), and 10:04:50
    // lies within a step after the last sample. An hour later, a day earlier, an unreadable date
    // or an empty time list gives -1.
    for (const auto& c : cases)
        EXPECT_EQ(EventSampleIndex(QString::fromLatin1(c.date), f.times), c.index) << c.date;
    EXPECT_EQ(EventSampleIndex(QStringLiteral("12/05/2026 10:02:00"), VSampleTimes()), -1);
}

TEST(EventJump, PicksTheMeasurementThatShowsTheEvent)
{
    const Fixture f;
    VPowerQuality recording;
    // One L1 series each for current and voltage RMS, added in that order, plus two events: a dip
    // on L2 at 10:03:10 and a frequency event on the system phase at 10:01.
    recording.SystemInfo().namingKind = 1;
    const std::vector<float> values(5, 1.0f);
    recording.AddStatisticSamples(MeasureId::kCurrentRms, kPhaseL1, values.data(), 5, VStatistic::Average);
    recording.AddStatisticSamples(MeasureId::kVoltageRms, kPhaseL1, values.data(), 5, VStatistic::Average);
    recording.AddEvent(EventType::kDips, kPhaseL2, QStringLiteral("12/05/2026 10:03:10"), QStringLiteral("0.5 s"), 90.0f);
    recording.AddEvent(EventType::kFrequencyDeviation, kPhaseSystem, QStringLiteral("12/05/2026 10:01:00"), QString(), 61.0f);

    // The dip maps to index 3 and to the voltage chart, with a caption of type and phase and a
    // half width of at least 30.
    const VEventJump dip = PlanEventJump(recording, 0, f.times);
    EXPECT_EQ(dip.sampleIndex, 3);
    EXPECT_EQ(dip.measurementId, MeasureId::kVoltageRms);
    EXPECT_EQ(dip.caption, QStringLiteral("DIPs L2"));
    EXPECT_GE(dip.halfWidth, 30.0);

    // The frequency event maps to index 1. With no frequency series, it falls back to the first
    // measurement added.
    const VEventJump frequency = PlanEventJump(recording, 1, f.times);
    EXPECT_EQ(frequency.sampleIndex, 1);
    EXPECT_EQ(frequency.measurementId, MeasureId::kCurrentRms) << "no frequency charted: the first measurement";

    // An event number past the two added gives -1.
    EXPECT_EQ(PlanEventJump(recording, 2, f.times).sampleIndex, -1);
}

} // namespace
