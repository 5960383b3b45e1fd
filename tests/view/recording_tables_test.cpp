/*
 * Checks the texts the recording views build from a VPowerQuality: the summary lines, the
 * parameter columns and their phase order, the event grid, and the measurement table's headers,
 * column order and cells. Each test fills a fresh recording through its public adders and compares
 * exact strings. SetWiring gathers the phase count, neutral and naming kind that the column code
 * reads.
 */
#include "view/recording_tables.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

class RecordingTables : public ::testing::Test {
protected:
    // Sets the default QLocale to C so that the expected number texts, such as "59.94 Hz" and
    // "1.500", do not depend on the machine's locale.
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    static void SetWiring(VPowerQuality& recording, int phases, bool neutral, int namingKind)
    {
        recording.SystemInfo().SetPhaseCount(phases);
        recording.SystemInfo().hasNeutral = neutral;
        recording.SystemInfo().namingKind = namingKind;
    }
};

TEST_F(RecordingTables, SummaryLinesAndClampUnit)
{
    // The clamp picks the unit. 100 is shown with mV/A and 1000 with mV/kA, while 100.5 keeps its
    // decimal and also takes mV/kA.
    for (auto [clamp, text] : {std::pair{100.0, "100 mV/A"}, {1000.0, "1000 mV/kA"}, {100.5, "100.5 mV/kA"}}) {
        VPowerQuality recording;
        recording.SystemInfo().dataType = QStringLiteral("Monitor");
        recording.SystemInfo().wiring = 3;
        recording.SystemInfo().nominalVoltage = 220;
        recording.SystemInfo().nominalFrequency = 59.94;
        recording.SystemInfo().currentClamp = clamp;
        const QList<VSummaryLine> lines = BuildSummaryLines(recording);
        ASSERT_EQ(lines.size(), 6);
        EXPECT_EQ(lines[0].key, QStringLiteral("Data type ="));
        EXPECT_EQ(lines[0].value, QStringLiteral("Monitor"));
        EXPECT_EQ(lines[1].key, QStringLiteral("Date ="));
        EXPECT_EQ(lines[2].value, QStringLiteral("3Ø DELTA"));
        EXPECT_EQ(lines[3].value, QStringLiteral("220 V"));
        EXPECT_EQ(lines[4].value, QStringLiteral("59.94 Hz"));
        EXPECT_EQ(lines[5].key, QStringLiteral("Current Clamp ="));
        EXPECT_EQ(lines[5].value, QString::fromLatin1(text));
    }
}

TEST_F(RecordingTables, ParameterColumnsAssembly)
{
    struct Case {
        const char* name;
        int phases;
        bool neutral;
        QList<int> valuePhases;
        QList<int> expected;
    };
    // The expected order is system (4), then neutral (3), then the line phases. Neutral values are
    // dropped when the wiring has no neutral, and a phase at or above the phase count is dropped.
    // A missing line phase leaves no gap.
    const Case cases[] = {
        {"system_neutral_lines", 3, true, {0, 1, 2, 3, 4}, {4, 3, 0, 1, 2}},
        {"neutral_values_without_neutral_wiring", 3, false, {3, 0}, {0}},
        {"missing_line_phase", 3, true, {4, 3, 0, 2}, {4, 3, 0, 2}},
        {"phase_beyond_phase_count", 1, true, {0, 1}, {0}},
        {"no_values", 3, true, {}, {}},
    };
    for (const Case& c : cases) {
        VPowerQuality recording;
        SetWiring(recording, c.phases, c.neutral, 1);
        for (int phase : c.valuePhases)
            recording.AddDoubleParameter(68, phase, float(phase));
        EXPECT_EQ(ParameterColumnPhases(recording), c.expected) << c.name;
        const VTextColumns table = BuildParameterColumns(recording);
        // The extra column holds the parameter names.
        EXPECT_EQ(table.ColumnCount(), c.expected.size() + 1) << c.name;
    }
    VPowerQuality recording;
    // Naming kind 2 labels phase 0 as L12, and the system column comes before it.
    SetWiring(recording, 3, true, 2);
    recording.AddDoubleParameter(68, 0, 1.5f);
    recording.AddDoubleParameter(68, 4, 2.0f);
    const VTextColumns table = BuildParameterColumns(recording);
    // Each column starts with its header, then one cell per parameter. Values are written with
    // three decimals.
    EXPECT_EQ(table.columns[0], (QStringList{"Parameter", "Voltage Rms (Vrms)"}));
    EXPECT_EQ(table.columns[1], (QStringList{"System", "2.000"}));
    EXPECT_EQ(table.columns[2], (QStringList{"L12", "1.500"}));
}

TEST_F(RecordingTables, EventCells)
{
    VPowerQuality recording;
    SetWiring(recording, 3, true, 1);
    // Row 0 is the header row, so these events fill rows 1 to 3 in the order they are added. Code
    // 27 is DIPs, 30 is rapid voltage changes and 26 is flicker.
    recording.AddEvent(27, 0, QStringLiteral("01/02/2020 10:00:00"), QStringLiteral("0.040 s"), 0.0f);
    recording.AddEvent(30, 1, QStringLiteral("d2"), QStringLiteral("1 s"), 231.4567f);
    // A maximum of 1e-7 is expected to give an empty cell, just like the 0 of the first event.
    recording.AddEvent(26, 2, QStringLiteral("d3"), QStringLiteral("10 min"), 0.0000001f);
    const VTextColumns table = BuildEventColumns(recording);
    ASSERT_EQ(table.ColumnCount(), 5);
    EXPECT_EQ(table.RowCount(), 4);
    EXPECT_EQ(table.Cell(0, 2), QStringLiteral("Maximum Value"));
    EXPECT_EQ(table.Cell(1, 0), QStringLiteral("DIPs"));
    EXPECT_EQ(table.Cell(1, 2), QString()) << "maximum 0 leaves the cell empty";
    EXPECT_EQ(table.Cell(1, 3), QStringLiteral("0.040 s"));
    EXPECT_EQ(table.Cell(2, 0), QStringLiteral("Rapid Voltage Changes (V)"));
    EXPECT_EQ(table.Cell(2, 1), QStringLiteral("L2"));
    // 231.4567 is rounded to three decimals, giving 231.457.
    EXPECT_EQ(table.Cell(2, 2), QStringLiteral("231.457"));
    EXPECT_EQ(table.Cell(2, 3), QString()) << "no duration for rapid voltage changes";
    EXPECT_EQ(table.Cell(3, 2), QString());
    EXPECT_EQ(table.Cell(3, 3), QString()) << "no duration for flicker";
    EXPECT_EQ(table.Cell(3, 4), QStringLiteral("d3"));
    EXPECT_EQ(EventMaximumText(std::numeric_limits<float>::quiet_NaN()), QString());

    const VTextColumns empty = BuildEventColumns(VPowerQuality());
    EXPECT_EQ(empty.RowCount(), 2) << "the grid keeps one empty data row";
}

TEST_F(RecordingTables, MeasurementHeadersAndOrder)
{
    const float samples[] = {1.0f, 2.5f, 3.25f};
    {
        VPowerQuality averagesOnly;
        SetWiring(averagesOnly, 3, false, 1);
        // Frequency (18) at the system phase gets only 2 of the 3 samples, so its column is one
        // row shorter.
        averagesOnly.AddSamples(1, 0, samples, 3);
        averagesOnly.AddSamples(18, 4, samples, 2);
        const VMeasurementTable table(averagesOnly);
        // Four rows hold three samples. With no time labels, the first column is an index, and row
        // 2 shows 2.
        EXPECT_EQ(table.RowCount(), 4);
        EXPECT_EQ(table.ColumnCount(), 3);
        EXPECT_EQ(table.Header(0), QStringLiteral("index"));
        EXPECT_EQ(table.Header(1), QStringLiteral("Voltage RMS L1 (Vrms)"));
        EXPECT_EQ(table.Header(2), QStringLiteral("Frequency System (Hz)"));
        EXPECT_EQ(table.Cell(2, 0), QStringLiteral("2"));
        EXPECT_EQ(table.Cell(3, 1), QStringLiteral("3.250"));
        EXPECT_EQ(table.Cell(3, 2), QString()) << "a shorter series leaves empty cells";
        // Cells past the last row or column come back as empty text.
        EXPECT_EQ(table.Cell(4, 1), QString());
        EXPECT_EQ(table.Cell(1, 3), QString());
    }
    VPowerQuality mixed;
    SetWiring(mixed, 3, true, 2);
    // The expected order puts the Maximum column before the Average ones, with the Minimum last.
    // Naming kind 2 turns phases 0, 1 and 3 into L12, L23 and N.
    mixed.AddStatisticSamples(1, 0, samples, 3, VStatistic::Average);
    mixed.AddStatisticSamples(1, 1, samples, 3, VStatistic::Average);
    mixed.AddStatisticSamples(1, 1, samples, 3, VStatistic::Maximum);
    mixed.AddStatisticSamples(5, 3, samples, 3, VStatistic::Minimum);
    // A time label changes the first header from "index" to "Time".
    mixed.TimeLabels().Append(QStringLiteral("2020/01/01 00:00:00"));
    const VMeasurementTable table(mixed);
    QStringList headers;
    for (int c = 0; c < table.ColumnCount(); ++c)
        headers << table.Header(c);
    EXPECT_EQ(headers, (QStringList{"Time", "Voltage RMS L23 MAX (Vrms)", "Voltage RMS L12 AVG (Vrms)",
                                    "Voltage RMS L23 AVG (Vrms)", "Current RMS N MIN (Arms)"}));
    EXPECT_EQ(table.Cell(1, 0), QStringLiteral("2020/01/01 00:00:00"));
    EXPECT_EQ(table.Cell(2, 0), QString()) << "fewer labels than samples";
    // DataColumn takes the table's column index: column 1 is the L23 maximum.
    EXPECT_EQ(table.DataColumn(1).statistic, VStatistic::Maximum);
}

} // namespace
