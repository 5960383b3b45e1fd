/*
 * Tests VXlsExporter against a fake workbook writer, checking sheet names, cell texts and numbers,
 * styles, column widths and notices. Each test builds a VPowerQuality recording in memory and runs
 * one exporter step through the fixture's Book helper: the summary, the parameters, the events, or
 * the measurement sheets chosen with a VDrawGridController. It then inspects the sheets of the
 * returned FakeWorkbook. Measurement steps call SetRecording before WriteMeasurementSheets. The
 * fixture sets the default locale to British English so formatted numbers and dates don't depend
 * on the machine, and restores the C locale afterwards.
 */
#include "export/selection_grid.h"
#include "export/xls_exporter.h"
#include "export_fixtures.h"
#include "fake_workbook.h"
#include "model/datetime.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <limits>

using namespace export_fixtures;

namespace {

constexpr VStatistic kAvg = VStatistic::Average, kMax = VStatistic::Maximum;

class XlsExport : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Runs `write` on a fresh exporter over a fake workbook of `format`.
    template <typename Write>
    std::shared_ptr<FakeWorkbook> Book(Write write, VWorkbookFormat format = VWorkbookFormat::Xls)
    {
        // Makes a fresh book and writer per call, with Xls as the default format that the
        // splitting tests rely on.
        auto book = std::make_shared<FakeWorkbook>();
        FakeWorkbookWriter writer(book, format);
        VXlsExporter exporter(writer);
        write(exporter);
        // Copied after write runs, so notices_ holds only the notices of the latest Book call.
        notices_ = exporter.Notices();
        return book;
    }
    QStringList notices_;
};

// Returns the texts of columns 0 to columns-1 of one row. Number and empty cells show as "", as
// the expected lists below show.
QStringList RowTexts(const FakeSheet& sheet, int row, int columns)
{
    QStringList texts;
    for (int c = 0; c < columns; ++c)
        texts << sheet.Text(row, c);
    return texts;
}

QStringList SheetNames(const FakeWorkbook& book)
{
    QStringList names;
    for (const FakeSheet& sheet : book.sheets)
        names << sheet.name;
    return names;
}

TEST_F(XlsExport, SummarySheet)
{
    VPowerQuality recording;
    VSystemInfo& info = recording.SystemInfo();
    info.start = VDateTime::FromDate(2024, 3, 4, 10, 20, 30);
    info.wiring = 2;
    info.nominalVoltage = 220;
    info.nominalFrequency = 59.94;
    info.currentClamp = 1000;
    auto book = Book([&](VXlsExporter& e) { e.WriteSummary(recording); });
    ASSERT_EQ(SheetNames(*book), QStringList{"Summary"});
    const FakeSheet& sheet = book->sheets[0];
    EXPECT_EQ(sheet.defaultWidth, 8);
    EXPECT_EQ(sheet.Width(0), 4512);
    EXPECT_EQ(sheet.Width(1), 5280);
    const QStringList expected[] = {{"Date", "04/03/2024 10:20:30"},
                                    {"Wiring", "1Ø + NEUTRAL"},
                                    {"Nominal Voltage", "220 V"},
                                    {"Nominal Frequency", "59.94 Hz"},
                                    {"Current Clamp", "1000 mV/A"}};
    // The value column uses the plain style on every row, and the numbers there are texts that
    // carry their unit.
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(RowTexts(sheet, row, 2), expected[row]);
        EXPECT_EQ(sheet.At(row, 1)->style, VCellStyle::Plain);
    }
    // Five rows: date, wiring, voltage, frequency and clamp.
    EXPECT_EQ(sheet.RowCount(), 5);

    // The German locale makes the comma the decimal separator, and the next export picks it up.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // 0.1f widened to double is 0.1000000014901161…, which at 15 significant digits prints as
    // 0,100000001490116. The float's noise stays in this text.
    info.nominalFrequency = double(0.1f);
    info.currentClamp = 100;
    book = Book([&](VXlsExporter& e) { e.WriteSummary(recording); });
    EXPECT_EQ(book->sheets[0].Text(3, 1), "0,100000001490116 Hz") << "15 significant digits";
    EXPECT_EQ(book->sheets[0].Text(4, 1), "100 mV/A");
}

TEST_F(XlsExport, ParameterSheetColumns)
{
    struct Case {
        const char* name;
        bool neutralWiring;
        int namingKind;
        std::vector<int> phases; // phases with a value
        QStringList heading;
        std::vector<std::pair<int, double>> row1; // (column, value)
    };
    // Each value equals its phase, which shows where each phase lands. In the first case System
    // (phase 4) goes to column 1, NEUTRAL (3) to 2, L1 (0) to 3 and L3 (2) to 5, and column 4
    // keeps an empty heading. In the second case phase 3 gets no column; in the third, phases 0
    // and 2 land under L12 and L31.
    const Case cases[] = {
        {"System and neutral but no L2", true, 1, {4, 3, 0, 2},
         {"Parameter", "System", "NEUTRAL", "L1", "", "L3"}, {{1, 4}, {2, 3}, {3, 0}, {5, 2}}},
        {"neutral without neutral wiring is not written", false, 1, {3, 0, 1},
         {"Parameter", "L1", "L2", "", ""}, {{1, 0}, {2, 1}}},
        {"line-to-line names", true, 2, {2, 0}, {"Parameter", "L12", "", "L31"}, {{1, 0}, {3, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VPowerQuality recording;
        SetWye(recording, c.neutralWiring, c.namingKind);
        for (int phase : c.phases)
            recording.AddDoubleParameter(68, phase, double(phase));
        recording.AddIntParameter(68, 0, 99); // a second value of a phase: the first one is shown
        const auto book = Book([&](VXlsExporter& e) { e.WriteParameters(recording); });
        const FakeSheet& sheet = book->sheets.at(0);
        EXPECT_EQ(sheet.name, "Parameters");
        EXPECT_EQ(RowTexts(sheet, 0, int(c.heading.size())), c.heading);
        EXPECT_EQ(sheet.At(0, 0)->style, VCellStyle::Heading);
        // The heading ends at the last listed column, empty ones included.
        EXPECT_EQ(sheet.At(0, int(c.heading.size())), nullptr);
        EXPECT_EQ(sheet.Text(1, 0), "Voltage Rms") << "plain name without unit";
        int cells = 0;
        for (const auto& [column, value] : c.row1) {
            const FakeCell* cell = sheet.At(1, column);
            ASSERT_NE(cell, nullptr) << column;
            EXPECT_TRUE(cell->isNumber);
            EXPECT_EQ(cell->number, value);
            EXPECT_EQ(cell->style, VCellStyle::Number);
            ++cells;
        }
        // Cells = non-empty headings + the parameter name + the value cells. For the first case
        // that is 5 + 1 + 4 = 10, so empty headings and the second value of phase 0 add no cell.
        EXPECT_EQ(int(sheet.cells.size()), int(c.heading.size() - c.heading.count(QString())) + 1 + cells);
        EXPECT_EQ(sheet.Width(0), 9120);
        EXPECT_EQ(sheet.Width(1), 2720);
        // Column 4 is expected at 2208 in all three cases, also where the heading stops at column
        // 3.
        EXPECT_EQ(sheet.Width(4), 2208);
    }
}

TEST_F(XlsExport, EventSheet)
{
    VPowerQuality recording;
    SetWye(recording);
    recording.AddEvent(27, 1, QStringLiteral("01/02/2020 10:00:00"), QStringLiteral("0.040 s"), 104.5f);
    // The second event has a NaN maximum, so its Maximum cell must stay unwritten.
    recording.AddEvent(30, 2, QStringLiteral("d2"), QStringLiteral("1 s"), std::numeric_limits<float>::quiet_NaN());
    const auto book = Book([&](VXlsExporter& e) { e.WriteEvents(recording); });
    const FakeSheet& sheet = book->sheets.at(0);
    EXPECT_EQ(sheet.name, "Events");
    EXPECT_EQ(RowTexts(sheet, 0, 5), (QStringList{"Type", "Phase", "Maximum", "Duration", "Datetime"}));
    // Phase 1 shows as "L2". Maximum shows as "" because it is a number cell, checked on the next
    // line.
    EXPECT_EQ(RowTexts(sheet, 1, 5), (QStringList{"DIPs", "L2", "", "0.040 s", "01/02/2020 10:00:00"}));
    EXPECT_EQ(sheet.At(1, 2)->number, 104.5);
    EXPECT_EQ(sheet.At(1, 2)->style, VCellStyle::Number);
    EXPECT_EQ(sheet.Text(2, 0), "Rapid Voltage Changes") << "name without unit";
    EXPECT_EQ(sheet.At(2, 2), nullptr) << "no NaN in a cell";
    EXPECT_EQ(sheet.Text(2, 3), "") << "the event type shows no duration";
    for (auto [column, width] : {std::pair{0, 5280}, {1, 1696}, {2, 2720}, {3, 3232}, {4, 5280}})
        EXPECT_EQ(sheet.Width(column), width);
}

TEST_F(XlsExport, ThreeHundredCellsSplitAt254)
{
    VPowerQuality recording;
    SetWye(recording);
    // 100 orders by 3 phases give 300 AVG series; the one MAX series added below is then unticked.
    for (int order = 1; order <= 100; ++order)
        for (int phase = 0; phase < 3; ++phase)
            AddSeries(recording, 15000 + order, phase, kAvg, {float(order), float(phase)});
    AddSeries(recording, 15001, 0, kMax, {1.0f});
    VDrawGridController grid(recording);
    grid.ClickCell(1, 1); // untick the one MAX column: 300 cells stay
    ASSERT_EQ(grid.SelectedCount(), 300);
    const auto book = Book([&](VXlsExporter& e) {
        e.SetRecording(recording);
        WriteMeasurementSheets(e, grid);
    });
    // Column 0 holds the sample number, so the first .xls sheet takes 254 series in columns 1 to
    // 254. The other 46 go to the second sheet: 254 + 46 = 300.
    ASSERT_EQ(SheetNames(*book), (QStringList{"Measurements 1", "Measurements 2"}));
    const FakeSheet& first = book->sheets[0];
    const FakeSheet& second = book->sheets[1];
    EXPECT_NE(first.At(0, 254), nullptr);
    EXPECT_EQ(first.At(0, 255), nullptr);
    EXPECT_NE(second.At(0, 46), nullptr);
    EXPECT_EQ(second.At(0, 47), nullptr);
    EXPECT_EQ(first.Text(0, 1), "Harmonic Voltage L1 AVG") << "the statistic is always in the heading";
    EXPECT_EQ(first.At(0, 1)->style, VCellStyle::HeadingWrapped);
    // Columns run order by order, phase by phase: column = (order − 1) × 3 + phase + 1. Column 254
    // is therefore order 85, phase 1 (L2), and the second sheet opens with order 85, L3.
    EXPECT_EQ(first.Text(0, 254), "Harmonic Voltage 85 L2 AVG");
    EXPECT_EQ(second.Text(0, 1), "Harmonic Voltage 85 L3 AVG");
    EXPECT_EQ(second.Text(0, 46), "Harmonic Voltage 100 L3 AVG");
    // Row 2 holds each series' second value, float(phase), so the L3 column gives 2.
    EXPECT_EQ(second.At(2, 46)->number, 2.0);
    EXPECT_EQ(first.Width(254), 2720);
    EXPECT_EQ(first.Width(0), -1) << "no time stamps: default width";
    // The heading plus two samples.
    EXPECT_EQ(first.RowCount(), 3);

    // An .xlsx sheet takes all 300 at once.
    const auto xlsx = Book(
        [&](VXlsExporter& e) {
            e.SetRecording(recording);
            WriteMeasurementSheets(e, grid);
        },
        VWorkbookFormat::Xlsx);
    ASSERT_EQ(SheetNames(*xlsx), QStringList{"Measurements 1"});
    // Column 300 exists in .xlsx: column 0 plus all 300 series on one sheet.
    EXPECT_NE(xlsx->sheets[0].At(0, 300), nullptr);
}

TEST_F(XlsExport, TimeColumn)
{
    struct Case {
        const char* name;
        QStringList labels;
        const char* heading;
        int timeWidth;
        std::vector<double> column0; // rows 1..
        VCellStyle style;
    };
    // Serials count days from 1899/12/30, with the time as a fraction of a day. So 2024/03/04 is
    // 45355, 12:00 adds 0.5, 18:00 adds 0.75, and 1899/12/30 06:00 is 0.25.
    const Case cases[] = {
        {"no time stamps: samples numbered", {}, "Sample", -1, {1, 2, 3}, VCellStyle::Plain},
        {"time stamps as serials",
         {"2024/03/04 12:00:00", "2024/03/04 18:00:00", "1899/12/30 06:00:00"},
         "Time", 5280, {45355.5, 45355.75, 0.25}, VCellStyle::DateTime},
        {"fewer stamps than samples", {"2024/03/04 00:00:00"}, "Time", 5280, {45355.0}, VCellStyle::DateTime},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VPowerQuality recording;
        SetWye(recording);
        // Two series of two and three samples: the sheet runs to the longer one, while the shorter
        // column stops a row early.
        AddSeries(recording, 1, 0, kAvg, {1.0f, 2.0f});
        AddSeries(recording, 1, 1, kAvg, {1.0f, 2.0f, 3.0f});
        for (const QString& label : c.labels)
            recording.TimeLabels().Append(label);
        const VDrawGridController grid(recording);
        const auto book = Book([&](VXlsExporter& e) {
            e.SetRecording(recording);
            WriteMeasurementSheets(e, grid);
        });
        const FakeSheet& sheet = book->sheets.at(0);
        EXPECT_EQ(sheet.Text(0, 0), QString::fromLatin1(c.heading));
        EXPECT_EQ(sheet.At(0, 0)->style, VCellStyle::Heading);
        EXPECT_EQ(sheet.Width(0), c.timeWidth);
        EXPECT_EQ(sheet.RowCount(), 4) << "the time column runs to the longest column";
        // Only the rows listed in the case are checked. With a single stamp, the rows past it are
        // not asserted.
        for (std::size_t i = 0; i < c.column0.size(); ++i) {
            const FakeCell* cell = sheet.At(int(i) + 1, 0);
            ASSERT_NE(cell, nullptr);
            EXPECT_DOUBLE_EQ(cell->number, c.column0[i]);
            EXPECT_EQ(cell->style, c.style);
        }
        EXPECT_EQ(sheet.At(3, 1), nullptr) << "a shorter column simply ends";
        EXPECT_EQ(sheet.At(3, 2)->number, 3.0);
    }

    // A label not in year/month/day order must make the export throw VConversionError.
    VPowerQuality bad;
    AddSeries(bad, 1, 0, kAvg, {1.0f});
    bad.TimeLabels().Append(QStringLiteral("04.03.2024 10:00"));
    const VDrawGridController grid(bad);
    EXPECT_THROW(Book([&](VXlsExporter& e) {
                     e.SetRecording(bad);
                     WriteMeasurementSheets(e, grid);
                 }),
                 VConversionError);
}

TEST_F(XlsExport, RowsPastTheFormatContinueOnNewSheets)
{
    // 140000 rows need three .xls sheets, each a heading plus 65535 data rows. The first two take
    // 131070 rows, leaving 8930 for the third.
    constexpr int kRows = 140000;
    VPowerQuality recording;
    SetWye(recording);
    std::vector<float> samples(kRows);
    for (int i = 0; i < kRows; ++i)
        samples[std::size_t(i)] = float(i % 1000);
    AddSeries(recording, 1, 0, kAvg, samples);
    // A one-sample series that ends on the first sheet: the continuation sheets repeat its heading
    // but hold no value for it.
    AddSeries(recording, 5, 0, kAvg, {7.0f});
    const VDrawGridController grid(recording);
    const auto book = Book([&](VXlsExporter& e) {
        e.SetRecording(recording);
        WriteMeasurementSheets(e, grid);
    });
    ASSERT_EQ(SheetNames(*book), (QStringList{"Measurements 1", "Measurements 1 (2)", "Measurements 1 (3)"}));
    const FakeSheet& second = book->sheets[1];
    const FakeSheet& third = book->sheets[2];
    EXPECT_EQ(book->sheets[0].RowCount(), 65536);
    EXPECT_EQ(second.RowCount(), 65536);
    // 8930 data rows plus the heading: 8931.
    EXPECT_EQ(third.RowCount(), kRows - 2 * 65535 + 1);
    for (const FakeSheet* sheet : {&second, &third}) {
        EXPECT_EQ(RowTexts(*sheet, 0, 3), (QStringList{"Sample", "Voltage RMS L1 AVG", "Current RMS L1 AVG"}));
        EXPECT_EQ(sheet->Width(1), 2720);
    }
    // Sample numbers start at 1, so row r of the first sheet holds sample r.
    EXPECT_EQ(book->sheets[0].At(65535, 0)->number, 65535.0);
    EXPECT_EQ(second.At(1, 0)->number, 65536.0) << "sample numbers run on";
    // The second sheet's row 1 is sample index 65535 counted from zero, whose value is 65535 %
    // 1000 = 535.
    EXPECT_EQ(second.At(1, 1)->number, double(65535 % 1000));
    EXPECT_EQ(second.At(1, 2), nullptr);
    // The last data row, 8930, of the third sheet holds sample 140000.
    EXPECT_EQ(third.At(kRows - 2 * 65535, 0)->number, double(kRows));
    ASSERT_EQ(notices_.size(), 1);
    // The numbers carry the British thousands separator from the fixture's locale.
    EXPECT_EQ(notices_[0], "Measurements 1 has 140,000 rows, more than the 65,535 a sheet of this format holds; "
                           "rows 65,536 to 140,000 continue on \"Measurements 1 (2)\", \"Measurements 1 (3)\". "
                           "An .xlsx workbook holds them in one sheet.");

    const auto xlsx = Book(
        [&](VXlsExporter& e) {
            e.SetRecording(recording);
            WriteMeasurementSheets(e, grid);
        },
        VWorkbookFormat::Xlsx);
    ASSERT_EQ(SheetNames(*xlsx), QStringList{"Measurements 1"});
    // 140000 data rows plus the heading on one sheet. This call replaced notices_, which must now
    // be empty.
    EXPECT_EQ(xlsx->sheets[0].RowCount(), kRows + 1);
    EXPECT_TRUE(notices_.isEmpty());
}

TEST_F(XlsExport, NoTickedCellLeavesTheHeadingAlone)
{
    VPowerQuality recording;
    AddSeries(recording, 1, 0, kAvg, {1.0f});
    VDrawGridController grid(recording);
    // Unticks the only series; the sheet must still get the "Sample" heading in column 0 and
    // nothing else.
    grid.ClickCell(0, 2);
    const auto book = Book([&](VXlsExporter& e) {
        e.SetRecording(recording);
        WriteMeasurementSheets(e, grid);
    });
    ASSERT_EQ(SheetNames(*book), QStringList{"Measurements 1"});
    EXPECT_EQ(book->sheets[0].cells.size(), 1u);
    EXPECT_EQ(book->sheets[0].Text(0, 0), "Sample");
}

} // namespace
