/*
 * Tests parameter values and the parameter table. Each value kind converts to double, integer and
 * date and prints with a given precision. VDuration parses time texts. VParameters lays values out
 * as columns per phase, in the order parameters were added.
 */
#include "model/errors.h"
#include "model/power_quality.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

class Parameters : public ::testing::Test {
protected:
    // The C locale fixes the decimal point to '.' for every printed value.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(Parameters, ValueClassesConvertAndPrint)
{
    struct Case {
        std::unique_ptr<VParameterValue> value;
        double asDouble;
        qint64 asInteger;
        const char* text;
    };
    // AsInteger truncates toward zero (-1.9 gives -1). A time value's integer is its day fraction
    // in seconds: 0.5 day gives 43200 and 75/86400 gives 75. Times print as hh:mm:ss whatever the
    // precision.
    Case cases[] = {
        {VParameterValueCreator::CreateDouble(0, 1.23456), 1.23456, 1, "1.235"},
        {VParameterValueCreator::CreateDouble(0, -1.9), -1.9, -1, "-1.900"},
        {VParameterValueCreator::CreateDouble(0, 2.0005), 2.0005, 2, "2.001"},
        {VParameterValueCreator::CreateInt(1, -42), -42, -42, "-42"},
        {VParameterValueCreator::CreateTime(4, 0.5), 0.5, 43200, "12:00:00"},
        {VParameterValueCreator::CreateTime(4, 1.0 / 86400 * 75), 75.0 / 86400, 75, "00:01:15"},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.value->AsDouble(), c.asDouble) << c.text;
        EXPECT_DOUBLE_EQ(c.value->AsDateTime(), c.asDouble) << c.text;
        EXPECT_EQ(c.value->AsInteger(), c.asInteger) << c.text;
        EXPECT_EQ(c.value->ToString(3), QString::fromLatin1(c.text));
    }
}

// A failed parse returns false and leaves the stored day count untouched; 01:30:00 then sets 5400
// seconds.
TEST_F(Parameters, DurationParseKeepsTheOldValueOnFailure)
{
    VDuration duration(0.25);
    EXPECT_FALSE(duration.Parse(QStringLiteral("not a time")));
    EXPECT_DOUBLE_EQ(duration.Days(), 0.25);
    EXPECT_TRUE(duration.Parse(QStringLiteral("01:30:00")));
    EXPECT_EQ(duration.Seconds(), 5400);
}

TEST_F(Parameters, ColumnsFollowListOrderAndPhases)
{
    VPowerQuality recording;
    recording.AddDoubleParameter(79, 0, 12.5f);
    recording.AddDoubleParameter(79, 2, 3.25f);
    recording.AddIntParameter(64, 4, 7);
    recording.AddDoubleParameter(82, 0, 0.9f);
    // Values are stored as float, so the checks below compare against double(0.9f), not 0.9.
    recording.AddDoubleParameter(82, 0, 0.1f); // second value for the same phase: lookups keep the first

    const VParameters& parameters = recording.Parameters();
    // One row per parameter id in order of first addition, even though 82 was added twice, under a
    // "Parameter" header.
    EXPECT_EQ(parameters.NamesColumn(),
              (QStringList{"Parameter", "Active Energy (kWh)", "Dips Count", "TPF"}));
    // The first cell is the phase name for that naming kind. Parameters without a value on the
    // phase get an empty cell, and the third argument appends the unit, as in "3.250 kWh".
    EXPECT_EQ(parameters.ValuesColumn(0, 1, false), (QStringList{"L1", "12.500", "", "0.900"}));
    EXPECT_EQ(parameters.ValuesColumn(1, 1, false), (QStringList{"L2", "", "", ""}));
    EXPECT_EQ(parameters.ValuesColumn(2, 2, true), (QStringList{"L31", "3.250 kWh", "", ""}));
    EXPECT_EQ(parameters.ValuesColumn(4, 1, true), (QStringList{"System", "", "7", ""}));
    // Naming kind 0 has no phase names, so the header cell is empty.
    EXPECT_EQ(parameters.ValuesColumn(0, 0, false).first(), QString());
    EXPECT_TRUE(parameters.HasPhase(4));
    EXPECT_FALSE(parameters.HasPhase(1));
    EXPECT_EQ(parameters.Find(82)->Values().Count(), 2);
    EXPECT_EQ(parameters.Find(82)->Values().FindByPhase(0)->AsDouble(), double(0.9f));
    EXPECT_EQ(parameters.Find(83), nullptr);
    // Only three parameters exist, so index 3 is out of range, as is -1 for the values of 79.
    EXPECT_THROW(parameters.Item(3), VRangeError);
    EXPECT_THROW(parameters.Find(79)->Values().Item(-1), VRangeError);
}

} // namespace
