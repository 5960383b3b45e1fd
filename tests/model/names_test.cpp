/*
 * Checks the singleton name tables: their row counts and how lookups resolve ids. For measures,
 * the first row with an id gives the name and the first non-empty unit gives the unit. Names in
 * the harmonic, inter-harmonic, transient and Phi ranges are built from an order number instead of
 * being stored. The chart capability table is checked as well.
 */
#include "model/names.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

const VPqaNames& Names() { return VPqaNames::Instance(); }

TEST(Names, TablesHaveTheirRowCounts)
{
    // These exact counts fail as soon as a row is added to or removed from any table.
    EXPECT_EQ(Names().Measures().size(), 654u);
    EXPECT_EQ(Names().Parameters().size(), 103u);
    EXPECT_EQ(Names().Events().size(), 34u);
    EXPECT_EQ(Names().PhaseNumbers().size(), 6u);
    EXPECT_EQ(Names().Wirings().size(), 10u);
    EXPECT_EQ(Names().Statistics().size(), 4u);
    EXPECT_EQ(VChartCapability::Rows().size(), 250u);
}

struct MeasureCase {
    int id;
    const char* name;
    const char* unit;
};

class MeasureLookup : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(MeasureLookup, FollowsTheFirstRowRule)
{
    const MeasureCase c = GetParam();
    EXPECT_EQ(Names().MeasureName(c.id), QString::fromUtf8(c.name)) << c.id;
    EXPECT_EQ(Names().MeasureUnit(c.id), QString::fromUtf8(c.unit)) << c.id;
}

// 15002 gives "Harmonic Voltage 2", which is the id minus 15000. Built inter-harmonic names use a
// capital H ("Inter-Harmonic Voltage 50") while the table row for 35001 does not. Transient names
// count from 5000, so 10000 gives "Transient Voltage 5000". The Phi blocks append the id minus
// 50010 for voltage or 50110 for current: order 1 leaves a trailing space, and anything past 50210
// is empty. Ids outside every range, such as 60000 and -1, give empty strings.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeasureLookup,
    ::testing::Values(MeasureCase{0, "Unknown", ""}, MeasureCase{1, "Voltage RMS", "Vrms"},
                      MeasureCase{24, "Voltage Harmonic Phase", "°"},
                      MeasureCase{15001, "Harmonic Voltage", "V"}, // name of the first row, unit of the later one
                      MeasureCase{25001, "Harmonic Current", "A"}, MeasureCase{35001, "Inter-harmonic Voltage", ""},
                      MeasureCase{45001, "Inter-harmonic Current", ""}, MeasureCase{15002, "Harmonic Voltage 2", ""},
                      MeasureCase{15100, "Harmonic Voltage 100", ""}, MeasureCase{25100, "Harmonic Current 100", ""},
                      MeasureCase{35050, "Inter-Harmonic Voltage 50", ""},
                      MeasureCase{45002, "Inter-Harmonic Current 2", ""},
                      MeasureCase{5000, "Transient Voltage 0", ""}, MeasureCase{5001, "Transient Voltage 1", ""},
                      MeasureCase{5023, "Transient Voltage 23", ""}, MeasureCase{10000, "Transient Voltage 5000", ""},
                      MeasureCase{10001, "Time", ""}, MeasureCase{60000, "", ""}, MeasureCase{-1, "", ""},
                      MeasureCase{50001, "Harmonic Voltage % of RMS", "%"},
                      MeasureCase{50011, "Voltage Hamonic Phi ", ""}, MeasureCase{50012, "Voltage Hamonic Phi 2", ""},
                      MeasureCase{50110, "Voltage Hamonic Phi 100", ""},
                      MeasureCase{50111, "Current Hamonic Phi ", ""}, MeasureCase{50210, "Current Hamonic Phi 100", ""},
                      MeasureCase{50211, "", ""}));

TEST(Names, ParametersEventsAndDisplayNames)
{
    EXPECT_EQ(Names().ParameterName(86), QStringLiteral("Duration"));
    // Adjustable orders are the id minus 11 (13 gives 2, 36 gives 25), and the 100% orders are the
    // id minus 36 (38 gives 2, 61 gives 25).
    EXPECT_EQ(Names().ParameterName(13), QStringLiteral("Adjustable Harmonic % 2"));
    EXPECT_EQ(Names().ParameterName(36), QStringLiteral("Adjustable Harmonic % 25"));
    EXPECT_EQ(Names().ParameterName(38), QStringLiteral("100% Harmonic % 2"));
    EXPECT_EQ(Names().ParameterName(61), QStringLiteral("100% Harmonic % 25"));
    EXPECT_EQ(Names().ParameterUnit(75), QString::fromUtf8("°"));
    EXPECT_EQ(Names().ParameterName(50010), QStringLiteral("Cos Phi"));
    EXPECT_EQ(Names().ParameterName(102), QString());
    // Display names can differ from plain names; 79 adds its unit and 82 is shortened.
    EXPECT_EQ(Names().ParameterDisplayName(79), QStringLiteral("Active Energy (kWh)"));
    EXPECT_EQ(Names().ParameterDisplayName(82), QStringLiteral("TPF"));

    // Harmonic event names pad the order to two digits.
    EXPECT_EQ(Names().EventName(1), QStringLiteral("Harmonic 02"));
    EXPECT_EQ(Names().EventName(24), QStringLiteral("Harmonic 25"));
    EXPECT_EQ(Names().EventName(32), QStringLiteral("FrequencyDeviation"));
    EXPECT_EQ(Names().EventUnit(30), QStringLiteral("V"));
    EXPECT_EQ(Names().EventName(34), QString());
}

TEST(Names, PhaseNamesByNamingKind)
{
    // The first argument picks the phase and the second the naming kind. Kind 1 gives single names
    // and kind 2 line-to-line pairs. Kinds 0 and 3, and phase 6, give empty strings.
    EXPECT_EQ(Names().PhaseName(0, 1), QStringLiteral("L1"));
    EXPECT_EQ(Names().PhaseName(0, 2), QStringLiteral("L12"));
    EXPECT_EQ(Names().PhaseName(2, 2), QStringLiteral("L31"));
    EXPECT_EQ(Names().PhaseName(3, 1), QStringLiteral("N"));
    EXPECT_EQ(Names().PhaseName(4, 2), QStringLiteral("System"));
    EXPECT_EQ(Names().PhaseName(0, 0), QString());
    EXPECT_EQ(Names().PhaseName(0, 3), QString());
    EXPECT_EQ(Names().PhaseName(6, 1), QString());
}

TEST(Names, WiringsAndStatisticsKeepTheirSymbols)
{
    EXPECT_EQ(Names().WiringName(0), QString::fromUtf8("3Ø WYE"));
    // Checks that the symbol is stored as the single code point U+00D8, not as '?' or as two UTF-8
    // bytes read as Latin-1.
    EXPECT_EQ(Names().WiringName(0).at(1).unicode(), 0x00D8);
    EXPECT_EQ(Names().WiringName(9), QStringLiteral("2 ELEMENT"));
    EXPECT_EQ(Names().WiringName(10), QString());
    EXPECT_EQ(Names().StatisticName(2), QStringLiteral("MAX"));
    EXPECT_EQ(Names().StatisticName(3), QStringLiteral("UNK"));
}

TEST(Names, IndexAgreesWithALinearFirstRowWalk)
{
    // The hash index must answer exactly what walking the table would.
    for (int id : {0, 15001, 25001, 34, 5001, 50011, 45100}) {
        // This reproduces the rule by hand: take the first non-empty name and the first non-empty
        // unit among all rows with the id.
        QString name, unit;
        for (const auto& row : Names().Measures()) {
            if (row.id != id)
                continue;
            if (name.isEmpty())
                name = row.name;
            if (unit.isEmpty())
                unit = row.unit;
        }
        // Transient names are built from the id rather than read from the table, so only their
        // units are compared.
        if (!VPqaTypes::IsTransient(id)) {
            EXPECT_EQ(Names().MeasureName(id), name) << id;
        }
        EXPECT_EQ(Names().MeasureUnit(id), unit) << id;
    }
}

TEST(ChartCapability, Lookups)
{
    EXPECT_TRUE(VChartCapability::Has(5023, 1));
    EXPECT_TRUE(VChartCapability::Has(10000, 1));
    EXPECT_FALSE(VChartCapability::Has(10001, 1));
    EXPECT_FALSE(VChartCapability::Has(15060, 1));
    EXPECT_TRUE(VChartCapability::Has(15050, 1));
    // The second argument is a capability bit. 15050 has a row but 15060 does not, and 10000 is
    // charted while 10001 is not.
    EXPECT_TRUE(VChartCapability::Has(18, 4));
    EXPECT_FALSE(VChartCapability::Has(2, 4));
    EXPECT_FALSE(VChartCapability::Has(1, 2));
    EXPECT_FALSE(VChartCapability::Has(50003, 7));
    EXPECT_TRUE(VChartCapability::Has(1, 5));

    QSet<int> ids;
    for (const auto& row : VChartCapability::Rows()) {
        // No row may set the Bars flag.
        EXPECT_FALSE(row.bits & VChartCapability::Bars) << row.id;
        ids.insert(row.id);
    }
    // 250 distinct ids in 250 rows means no id appears twice.
    EXPECT_EQ(ids.size(), 250);
}

TEST(Types, RangesAreInclusive)
{
    EXPECT_TRUE(VPqaTypes::InRange(5000, 10000, 5000));
    EXPECT_TRUE(VPqaTypes::InRange(5000, 10000, 10000));
    EXPECT_FALSE(VPqaTypes::InRange(5000, 10000, 10001));
    EXPECT_FALSE(VPqaTypes::InRange(5000, 10000, 4999));
}

} // namespace
