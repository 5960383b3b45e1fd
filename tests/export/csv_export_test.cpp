/*
 * Checks how the CSV writer quotes rows, the exact bytes the exporter writes, that a failed write
 * keeps earlier files, the measurement table built from a recording and its tick grid, and the
 * time-stamp parser. Each test starts with a British English default locale, and the C locale is
 * restored afterwards. This fixes decimal points and day/month order unless a test changes the
 * locale itself. Files go into a temporary folder and are read back as raw bytes.
 */
#include "export/csv/csv_exporter.h"
#include "support/file_bytes.h"
#include "export/csv/measurement_lines.h"
#include "export/selection_grid.h"
#include "export/time_stamps.h"
#include "export_fixtures.h"
#include "model/datetime.h"
#include "model/errors.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace export_fixtures;

namespace {

// Short names for the statistic kinds the series are recorded under.
constexpr VStatistic kAvg = VStatistic::Average, kMin = VStatistic::Minimum, kMax = VStatistic::Maximum;

class CsvExport : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    // Base gives a path with no extension; the exporter adds .csv, which File appends when reading
    // the file back.
    QString Base(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    QByteArray File(const char* name) const { return ReadBytes(Base(name) + QStringLiteral(".csv")); }
    QTemporaryDir dir_;
};

TEST_F(CsvExport, RowEncoding)
{
    struct Case {
        QStringList fields;
        const char* line;
    };
    // The cases show the rule: a field with spaces, quotes, semicolons, tabs or control characters
    // is quoted with its inner quotes doubled, and so is a single empty field. Plain text, commas,
    // non-ASCII letters and empty fields among others are left bare and joined by ';'.
    const Case cases[] = {
        {{"Voltage RMS L1", "1.234", "a\"b"}, "\"Voltage RMS L1\";1.234;\"a\"\"b\""},
        {{"x;y", "plain", "tab\there"}, "\"x;y\";plain;\"tab\there\""},
        {{""}, "\"\""},
        {{"", ""}, ";"},
        {{"", "1"}, ";1"},
        {{"1,5", "é", "-0.000"}, "1,5;é;-0.000"},
        {{"\x01"}, "\"\x01\""},
        {{"\"\""}, "\"\"\"\"\"\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeCsvRow(c.fields), QString::fromUtf8(c.line)) << c.fields.join('|').toStdString();
}

TEST_F(CsvExport, WritersAreByteExact)
{
    const CsvExporter csv;
    VTextColumns grid;
    grid.columns = {{"Parameter", "Voltage Rms (Vrms)", "Ünïcode Ø €"}, {"L1", "230.500", ""}};
    csv.ExportGrid(grid, Base("grid"));
    // Each column list becomes one column, and row i takes item i of each list. Lines end in CRLF,
    // non-ASCII characters come out as single bytes rather than UTF-8 sequences, and the empty
    // last cell leaves a trailing ';'.
    EXPECT_EQ(File("grid"), QByteArray("Parameter;L1\r\n\"Voltage Rms (Vrms)\";230.500\r\n"
                                       "\"\xDCn\xEF" "code \xD8 \x80\";\r\n"));

    VTextColumns single;
    single.columns = {{"Event", ""}};
    csv.ExportGrid(single, Base("single"));
    // A single column with an empty cell writes "" so that the line is not blank.
    EXPECT_EQ(File("single"), QByteArray("Event\r\n\"\"\r\n"));

    csv.ExportKeyValueList({{"Data type =", "Mon;itor \"x\""}, {"Wiring =", "3Ø WYE"}}, Base("summary"));
    // Key-value pairs are written with no quoting, even when the value holds ';' and '"'.
    EXPECT_EQ(File("summary"), QByteArray("Data type =;Mon;itor \"x\"\r\nWiring =;3\xD8 WYE\r\n"));

    csv.ExportLines(QStringList{"a b", ""}, Base("lines"));
    EXPECT_EQ(File("lines"), QByteArray("a b\r\n\r\n"));
    csv.ExportLines(QStringList{}, Base("empty"));
    // No lines give an empty file, not a lone line break.
    EXPECT_EQ(File("empty"), QByteArray());
}

TEST_F(CsvExport, WriteFailureKeepsTheOldFile)
{
    const CsvExporter csv;
    csv.ExportLines(QStringList{"good"}, Base("kept"));
    // A folder named folder.csv means that path cannot be written as a file.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder.csv")));
    try {
        csv.ExportLines(QStringList{"x"}, Base("folder"));
        FAIL() << "no error";
    } catch (const VError& error) {
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Cannot write ") + Base("folder") + ".csv"))
            << error.what();
    }
    EXPECT_THROW(csv.ExportLines(QStringList{"x"}, Base("missing/sub")), VError);
    EXPECT_EQ(File("kept"), QByteArray("good\r\n"));
    // Only kept.csv remains, hidden files included, so neither failed write left a temporary or
    // partial file.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).join(','), "kept.csv");
}

// Voltage RMS on L1 and L2 (L2 longer), Current RMS on N.
std::unique_ptr<VPowerQuality> AveragesOnly()
{
    auto recording = std::make_unique<VPowerQuality>();
    SetWye(*recording);
    AddSeries(*recording, 1, 0, kAvg, {230.1234f, 231.0f});
    AddSeries(*recording, 1, 1, kAvg, {229.5f, 229.75f, 230.0f});
    AddSeries(*recording, 5, 3, kAvg, {-0.25f});
    return recording;
}

TEST_F(CsvExport, MeasurementTableWithAveragesOnly)
{
    const auto recording = AveragesOnly();
    VDrawGridController grid(*recording);
    // Columns follow the order the series were added. Each row holds a 1-based index and values
    // with three decimals, so 230.1234 becomes 230.123. A shorter series leaves its cell empty, so
    // row 3 has only L2.
    EXPECT_EQ(BuildMeasurementsTable(*recording, grid),
              (QStringList{"index;\"Voltage RMS L1\";\"Voltage RMS L2\";\"Current RMS N\"",
                           "1;230.123;229.500;-0.250", "2;231.000;229.750;", "3;;230.000;"}));

    // Removing L2 also drops the third row, which only L2 filled.
    grid.ClickCell(2, 0); // untick L2
    EXPECT_EQ(BuildMeasurementsTable(*recording, grid),
              (QStringList{"index;\"Voltage RMS L1\";\"Current RMS N\"", "1;230.123;-0.250", "2;231.000;"}));

    grid.ClickCell(0, 2);
    grid.ClickCell(0, 3);
    EXPECT_EQ(BuildMeasurementsTable(*recording, grid), (QStringList{"index"})) << "nothing ticked: the heading alone";

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // After the switch to a German locale, the column ticked back shows its value with a decimal
    // comma.
    grid.ClickCell(0, 3);
    EXPECT_EQ(BuildMeasurementsTable(*recording, grid), (QStringList{"index;\"Current RMS N\"", "1;-0,250"}));
}

TEST_F(CsvExport, MeasurementTableWithTimeStampsAndStatistics)
{
    VPowerQuality recording;
    SetWye(recording, false, 2);
    AddSeries(recording, 1, 0, kMax, {232.0f, 233.0f, 234.0f});
    AddSeries(recording, 1, 0, kAvg, {230.0f, 231.0f, 232.0f});
    AddSeries(recording, 1, 0, kMin, {228.0f, 229.0f, 230.0f});
    for (const char* label : {"2024/03/04 10:20:30", "2024/03/05 00:00:00", "2024/3/5 7:05:09"})
        recording.TimeLabels().Append(QString::fromLatin1(label));
    VDrawGridController grid(recording);
    // With the average unticked, the maximum and minimum columns remain, in that order.
    grid.ClickCell(2, 0 + 1); // AVG heading
    // With time labels the first column is Time. Under the British locale dates come out
    // day/month/year with single-digit parts padded, and a midnight time drops its time part. A
    // stamp with a space is quoted.
    EXPECT_EQ(BuildMeasurementsTable(recording, grid),
              (QStringList{"Time;\"Voltage RMS L12 MAX\";\"Voltage RMS L12 MIN\"",
                           "\"04/03/2024 10:20:30\";232.000;228.000", "05/03/2024;233.000;229.000",
                           "\"05/03/2024 07:05:09\";234.000;230.000"}));

    recording.TimeLabels().Append(QStringLiteral("not a time"));
    AddSeries(recording, 1, 0, kMax, {235.0f});
    const VDrawGridController longer(recording);
    // An unreadable label on a row being exported throws a conversion error instead of writing a
    // bad cell.
    EXPECT_THROW(BuildMeasurementsTable(recording, longer), VConversionError);
}

TEST_F(CsvExport, TimeLabelsShorterThanTheSeries)
{
    VPowerQuality recording;
    SetWye(recording);
    AddSeries(recording, 18, 4, kAvg, {60.0f, 60.1f});
    AddSeries(recording, 18, 4, kMax, {60.2f, 60.3f, 60.4f});
    recording.TimeLabels().Append(QStringLiteral("10:00:00"));
    const VDrawGridController grid(recording);
    // Rows beyond the last label get an empty Time cell, and 60.1f still prints as 60.100.
    EXPECT_EQ(BuildMeasurementsTable(recording, grid),
              (QStringList{"Time;\"Frequency System MAX\";\"Frequency System AVG\"", "10:00:00;60.200;60.000",
                           ";60.300;60.100", ";60.400;"}));
}

} // namespace

namespace {

TEST(TimeStamps, Forms)
{
    struct Case {
        const char* text;
        bool reads;
        double days;
        bool hasDate;
        bool hasTime;
    };
    // Dates count days from 1899/12/30, and the time adds its fraction of a day away from zero. So
    // 2024/03/04 12:00 is 45355.5 and 1899/12/29 06:00 is -1 - 0.25 = -1.25; a time alone is just
    // the fraction, and 18:00 is 0.75. Outer spaces are accepted, but dashes, month 13, a T
    // separator, hour 25, trailing text and an hour with no minutes are not.
    const Case cases[] = {
        {"2024/03/04 12:00:00", true, 45355.5, true, true},
        {" 2024/3/4 6:0:0 ", true, 45355.25, true, true},
        {"2024/03/04", true, 45355.0, true, false},
        {"18:00", true, 0.75, false, true},
        {"00:00:00.5", true, 0.5 / 86400.0, false, true},
        {"1899/12/29 06:00:00", true, -1.25, true, true},
        {"", false, 0, false, false},
        {" ", false, 0, false, false},
        {"2024-03-04 10:00:00", false, 0, false, false},
        {"2024/13/04", false, 0, false, false},
        {"2024/03/04T10:00:00", false, 0, false, false},
        {"25:00:00", false, 0, false, false},
        {"10:00:00 x", false, 0, false, false},
        {"2024/03/04 10", false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        VTimeStamp::Parsed parsed;
        // ASSERT ends the test when the read/no-read result is wrong, so the value checks never
        // run on an unexpected result.
        ASSERT_EQ(VTimeStamp::Parse(QString::fromLatin1(c.text), parsed), c.reads);
        if (!c.reads)
            continue;
        EXPECT_DOUBLE_EQ(parsed.days, c.days);
        EXPECT_EQ(parsed.hasDate, c.hasDate);
        EXPECT_EQ(parsed.hasTime, c.hasTime);
    }
    // ParseOrThrow reports the failure as VConversionError rather than returning false.
    EXPECT_THROW(VTimeStamp::ParseOrThrow(u"soon"), VConversionError);
}

} // namespace
