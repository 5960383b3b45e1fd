/*
 * Tests the VValues sample series and the VPhases and VMeasurements containers that hold series by
 * phase and by measurement id. Series are built through AddSamples and read back through Item,
 * Data, Minimum, Maximum and Percentile, and several tests check that reading never reorders the
 * stored samples. Percentile picks the element at index trunc(count * percent / 100 + 0.5) - 1 of
 * the sorted values and raises VRangeError when that index falls outside the series. The test that
 * changes the default QLocale sets it back to C before it ends.
 */
#include "model/errors.h"
#include "model/measurement.h"
#include "model/values.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <limits>
#include <vector>

namespace {

// Builds a series through AddSamples. An empty vector passes count 0, which AddSamples refuses, so
// the result stays empty as the "empty" case needs.
VValues SeriesOf(const std::vector<float>& samples)
{
    VValues values;
    values.AddSamples(samples.data(), int(samples.size()));
    return values;
}

// Copies the stored values in storage order, so two snapshots can be compared to show that an
// operation left the order alone.
std::vector<double> Contents(const VValues& values)
{
    return std::vector<double>(values.Data(), values.Data() + values.Count());
}

// One named case: the samples plus the expected positions of the first minimum and the first
// maximum, with -1 for both when there are no samples.
struct MinMaxCase {
    const char* name;
    std::vector<float> samples;
    int minIndex;
    int maxIndex;
};

class MinMaxUpkeep : public ::testing::TestWithParam<MinMaxCase> {};

TEST_P(MinMaxUpkeep, RecordsFirstExtremeAndNeverNaN)
{
    const MinMaxCase& c = GetParam();
    const VValues values = SeriesOf(c.samples);
    ASSERT_EQ(values.Count(), int(c.samples.size()));
    EXPECT_EQ(values.MinimumIndex(), c.minIndex);
    EXPECT_EQ(values.MaximumIndex(), c.maxIndex);
    // No stored value may be NaN, whatever was passed in.
    for (int i = 0; i < values.Count(); ++i)
        EXPECT_FALSE(std::isnan(values.Item(i).Value()));
    // Item throws for index -1, so the pointer checks run only for non-empty cases. Minimum and
    // Maximum must point at the stored items themselves, not at copies.
    if (c.minIndex >= 0) {
        EXPECT_EQ(values.Minimum(), &values.Item(c.minIndex));
        EXPECT_EQ(values.Maximum(), &values.Item(c.maxIndex));
    }
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Ties keep the earlier index: in {5, 5, 3, 3} the maximum is index 0 and the minimum is index 2.
// A leading NaN must not remain the minimum once -1 arrives. The name lambda turns each case name
// into the test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, MinMaxUpkeep,
    ::testing::Values(MinMaxCase{"ties_keep_earlier", {5, 5, 3, 3}, 2, 0},
                      MinMaxCase{"single_is_both", {7}, 0, 0},
                      MinMaxCase{"nan_becomes_zero_minimum", {2, kNaN, 4}, 1, 2},
                      MinMaxCase{"leading_nan_does_not_stick", {kNaN, -1, 3}, 1, 2},
                      MinMaxCase{"negative_values", {-1, -5, -5, 0}, 1, 3},
                      MinMaxCase{"empty", {}, -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// With nothing added there is nothing to point at, so both return null rather than throwing.
TEST(Values, EmptySeriesHasNoExtremes)
{
    VValues values;
    EXPECT_EQ(values.Minimum(), nullptr);
    EXPECT_EQ(values.Maximum(), nullptr);
}

// A zero or negative count and a null pointer are each refused without changing the series; only
// the valid call adds a sample.
TEST(Values, AddSamplesRejectsZeroAndNegativeCounts)
{
    VValues values;
    const float samples[] = {1.0f};
    EXPECT_FALSE(values.AddSamples(samples, 0));
    EXPECT_FALSE(values.AddSamples(samples, -3));
    EXPECT_FALSE(values.AddSamples(nullptr, 4));
    EXPECT_EQ(values.Count(), 0);
    EXPECT_TRUE(values.AddSamples(samples, 1));
    EXPECT_EQ(values.Count(), 1);
}

TEST(Values, IndexErrorsCarryTheListMessage)
{
    const VValues values = SeriesOf({1, 2});
    // Index 2 equals Count, so the valid range is 0 to Count - 1. Every bad index must throw the
    // same message naming the list.
    for (int bad : {-1, 2, 1000}) {
        try {
            values.Item(bad);
            FAIL() << "index " << bad << " was accepted";
        } catch (const VRangeError& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Values - Index out of bounds... :("));
        }
    }
}

struct PercentileCase {
    int count;
    int percent;
    double expected; // values are 1..count shuffled
};

class PercentileRule : public ::testing::TestWithParam<PercentileCase> {};

TEST_P(PercentileRule, SelectsTheIndexedOrderStatistic)
{
    // The generated samples are 1..count in a scrambled order, so the order statistic at the
    // rule's index is simply index + 1.
    const PercentileCase c = GetParam();
    std::vector<float> samples;
    for (int i = 0; i < c.count; ++i)
        samples.push_back(float((i * 7) % c.count + 1)); // a permutation of 1..count (7 is coprime)
    const VValues values = SeriesOf(samples);
    const std::vector<double> before = Contents(values);
    EXPECT_DOUBLE_EQ(values.Percentile(c.percent), c.expected);
    EXPECT_EQ(Contents(values), before) << "the series must keep its sample order";
}

// For 20 samples at 50 percent, trunc(10.5) - 1 = 9 selects 10; for 101 samples at 95 percent,
// trunc(96.45) - 1 = 95 selects 96. Each count here is coprime with 7, so the samples form a full
// permutation.
INSTANTIATE_TEST_SUITE_P(Cases, PercentileRule,
                         ::testing::Values(PercentileCase{20, 95, 19}, // trunc(19.5) - 1 = 18
                                           PercentileCase{20, 100, 20}, PercentileCase{20, 50, 10},
                                           PercentileCase{1, 50, 1}, PercentileCase{1, 100, 1},
                                           PercentileCase{3, 20, 1}, // trunc(1.1) - 1 = 0
                                           PercentileCase{101, 95, 96}));

TEST(Values, PercentileOutsideTheSeriesRaises)
{
    const VValues empty;
    EXPECT_THROW(empty.Percentile(95), VRangeError);
    const VValues one = SeriesOf({4});
    EXPECT_THROW(one.Percentile(10), VRangeError); // trunc(0.6) - 1 = -1
    // At 200 percent, trunc(2.5) - 1 = 1 lies past a series of one; at -50 percent, trunc(0) - 1 =
    // -1.
    EXPECT_THROW(one.Percentile(200), VRangeError);
    EXPECT_THROW(one.Percentile(-50), VRangeError);
}

TEST(Values, PercentileWithDuplicatesAndNegatives)
{
    const VValues values = SeriesOf({3, -2, 3, 3, -2, 8, 0, 3, 3, 1});
    // sorted: -2 -2 0 1 3 3 3 3 3 8; 95% of 10 -> trunc(10) - 1 = 9
    EXPECT_DOUBLE_EQ(values.Percentile(95), 8);
    // 20 percent of 10 gives trunc(2.5) - 1 = 1 and 30 percent gives trunc(3.5) - 1 = 2, picking
    // -2 and 0 from the sorted list above. Duplicates count as separate positions.
    EXPECT_DOUBLE_EQ(values.Percentile(20), -2);
    EXPECT_DOUBLE_EQ(values.Percentile(30), 0);
}

TEST(Values, ToStringsAppendsUnitOnlyWhenGiven)
{
    // Formatting follows the default QLocale, so the C locale fixes the dot separator here. The
    // German locale then shows the comma, and the last line restores C so later tests see dots.
    QLocale::setDefault(QLocale::c());
    const VValues values = SeriesOf({1.5f, -0.25f});
    // ToStrings writes three decimals and joins the unit with a space; an empty unit adds nothing,
    // not even the space.
    EXPECT_EQ(values.ToStrings(QStringLiteral("V")), (QStringList{QStringLiteral("1.500 V"), QStringLiteral("-0.250 V")}));
    EXPECT_EQ(values.ToStrings(QString()), (QStringList{QStringLiteral("1.500"), QStringLiteral("-0.250")}));
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(values.Item(0).ToString(2), QStringLiteral("1,50"));
    QLocale::setDefault(QLocale::c());
}

TEST(Values, CopyToWritesAllInOrder)
{
    const VValues values = SeriesOf({1, 2, 3});
    double target[3] = {};
    // CopyTo writes Count values starting at the target, which must have room for all of them.
    values.CopyTo(target);
    EXPECT_EQ(std::vector<double>(target, target + 3), (std::vector<double>{1, 2, 3}));
}

TEST(Phases, GetOrCreateReturnsTheSamePhase)
{
    VPhases phases;
    // GetOrCreate is keyed by phase number and hands back a reference to the one stored phase, so
    // the second call adds nothing.
    VPhase& first = phases.GetOrCreate(3);
    VPhase& second = phases.GetOrCreate(3);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(phases.Count(), 1);
    EXPECT_EQ(phases.Find(4), nullptr);
}

TEST(Phases, AddIfNewLeavesARefusedPhaseWithTheCaller)
{
    VPhases phases;
    auto a = std::make_unique<VPhase>(1);
    auto b = std::make_unique<VPhase>(1);
    // AddIfNew takes the pointer by reference and moves it in only when the phase number is new.
    // On a duplicate it returns false and leaves ownership with the caller.
    EXPECT_TRUE(phases.AddIfNew(a));
    EXPECT_EQ(a, nullptr);
    EXPECT_FALSE(phases.AddIfNew(b));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(phases.Count(), 1);
}

TEST(Phases, StatisticSeriesAreSeparateAndMaxSampleCountUsesAverage)
{
    VPhases phases;
    const float samples[] = {1, 2, 3};
    phases.GetOrCreate(0).AddSamples(samples, 2);
    phases.GetOrCreate(1).AddSamples(samples, 3);
    phases.GetOrCreate(1).AddMaximumSamples(samples, 1);
    phases.GetOrCreate(2).AddMinimumSamples(samples, 3);
    // Phase 1 holds three average samples and phase 0 holds two, giving 3. The statistic series
    // are kept apart: the maximum of phase 1 has one sample, and phase 2 has only a minimum and no
    // average.
    EXPECT_EQ(phases.MaxSampleCount(), 3);
    EXPECT_EQ(phases.Item(1).Maximum().Count(), 1);
    EXPECT_EQ(phases.Item(2).Average().Count(), 0);
    EXPECT_EQ(phases.Item(2).Series(VStatistic::Unknown), nullptr);
    // Item takes a position, not a phase number; with three phases, position 3 is out of range.
    EXPECT_THROW(phases.Item(3), VRangeError);
    try {
        phases.Item(-1);
    } catch (const VRangeError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Phases - Index out of bounds... :("));
    }
}

TEST(Measurements, KeepFirstAddedOrderAndFindById)
{
    VMeasurements list;
    // The repeated id 1 is skipped and ids stay in first-added order rather than sorted, so 25003
    // sits at position 2 and 5 at position 3.
    for (int id : {18, 1, 25003, 5, 1})
        list.GetOrCreate(id);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Item(0).Id(), 18);
    EXPECT_EQ(list.Item(2).Id(), 25003);
    EXPECT_EQ(list.Find(5), &list.Item(3));
    EXPECT_EQ(list.Find(6), nullptr);
    // AddIfNew refuses an existing id and leaves the new object with the caller, as it does for
    // phases.
    auto duplicate = std::make_unique<VMeasurement>(18);
    EXPECT_FALSE(list.AddIfNew(duplicate));
    EXPECT_NE(duplicate, nullptr);
    try {
        list.Item(4);
        FAIL();
    } catch (const VRangeError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Measurement - Index out of bounds... :("));
    }
}

} // namespace

namespace {

// Large series take the sampling and radix selection paths; each must agree with a full sort.
TEST(Values, PercentileOfLargeSeriesMatchesAFullSort)
{
    struct Case {
        const char* name;
        std::function<float(int)> sample;
    };
    // A fixed seed keeps the normal samples the same on every run.
    std::mt19937 random(7);
    std::normal_distribution<float> normal(220.0f, 5.0f);
    // The cases cover a wide spread, few distinct values, a single value, signed values with many
    // zeros, and values that differ only in low bits. The signed case multiplies in qint64 because
    // 1,199,999 * 7919 is about 9.5e9, beyond int.
    const Case cases[] = {
        {"normal", [&](int) { return normal(random); }},
        {"three_values", [](int i) { return float(i % 3); }},
        {"all_equal", [](int) { return 60.0f; }},
        {"signed_with_zeros", [](int i) { return i % 5 == 0 ? 0.0f : float((qint64(i) * 7919) % 20001 - 10000); }},
        {"tight_cluster", [](int i) { return 1.0f + float(i % 1000) * 1e-7f; }},
    };
    // Well over a million samples, so Percentile takes its large-series paths.
    constexpr int kCount = 1'200'000;
    for (const Case& c : cases) {
        std::vector<float> samples(kCount);
        for (int i = 0; i < kCount; ++i)
            samples[std::size_t(i)] = c.sample(i);
        VValues values;
        values.AddSamples(samples.data(), kCount);
        // The reference copy is read from the series, so it holds the values as stored rather than
        // the raw floats.
        std::vector<double> sorted(values.Data(), values.Data() + kCount);
        std::sort(sorted.begin(), sorted.end());
        for (int percent : {1, 5, 50, 95, 99, 100}) {
            // This is the same index rule Percentile uses. For 95 percent, 1,200,000 * 0.95 + 0.5
            // = 1,140,000.5, which gives index 1,139,999.
            const auto index = std::size_t(std::trunc(kCount * percent * 0.01 + 0.5) - 1);
            EXPECT_EQ(values.Percentile(percent), sorted[index]) << c.name << " " << percent;
        }
        EXPECT_EQ(values.Item(0).Value(), double(samples[0])) << "series order is kept";
    }
}

} // namespace
