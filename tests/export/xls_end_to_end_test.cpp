// The export's workbooks written by the real writers and read back by python3-xlrd and LibreOffice:
// the file holds exactly what the exporter put through the writer interface.
#include "export/export_job.h"
#include "export/selection_grid.h"
#include "export_fixtures.h"
#include "fake_workbook.h"
#include "model/datetime.h"
#include "workbook_peers.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace export_fixtures;

namespace {

// Short names for the statistics passed to AddSeries.
constexpr VStatistic kAvg = VStatistic::Average, kMin = VStatistic::Minimum, kMax = VStatistic::Maximum;

// Turns the fake book into a VSampleWorkbook; the fake book records what the exporter asked of the
// writer. That lets the same comparison helpers check it against the file the real writer saved.
VSampleWorkbook AsSample(const FakeWorkbook& book)
{
    VSampleWorkbook sample;
    for (const FakeSheet& sheet : book.sheets) {
        VSampleSheet out;
        out.name = sheet.name;
        out.defaultWidth = sheet.defaultWidth;
        // Each width entry is a first column, last column and width, copied as they are.
        for (const auto& [first, last, width] : sheet.widths)
            out.widths.push_back({first, last, width});
        for (const auto& [place, cell] : sheet.cells) {
            // place holds row then column. The value is filled in below from the number or the
            // text, whichever the fake cell marks as set.
            VSampleCell sampleCell{place.first, place.second, {}, cell.style};
            if (cell.isNumber)
                sampleCell.value = cell.number;
            else
                sampleCell.value = cell.text;
            out.cells.push_back(sampleCell);
        }
        sample.push_back(std::move(out));
    }
    return sample;
}

// Every sheet kind: summary, System/NEUTRAL/L1/L3 parameters, events, measurements with three
// statistics, time stamps and columns of different lengths.
std::unique_ptr<VPowerQuality> FullRecording()
{
    auto recording = std::make_unique<VPowerQuality>();
    SetWye(*recording);
    recording->SetBinaryRecording(true);
    VSystemInfo& info = recording->SystemInfo();
    info.start = VDateTime::FromDate(2024, 3, 4, 10, 20, 30);
    info.wiring = 0;
    info.nominalVoltage = 127;
    info.nominalFrequency = 60;
    info.currentClamp = 100;
    // Phases are added out of order, 4, 3, 0, 2, so the parameter columns must come out placed by
    // phase rather than in the order they were added.
    for (int phase : {4, 3, 0, 2})
        recording->AddDoubleParameter(68, phase, 100.0 + phase);
    recording->AddIntParameter(3, 0, 7);
    recording->AddEvent(27, 0, QStringLiteral("06/03/2024 03:40:00"), QStringLiteral("00:00:02.150"), 104.0f);
    recording->AddEvent(28, 1, QStringLiteral("10/03/2024 01:00:00"), QStringLiteral("00:00:00.433"), 139.5f);
    for (int phase = 0; phase < 3; ++phase) {
        AddSeries(*recording, 1, phase, kMax, {232.5f, 233.25f, 234.125f});
        AddSeries(*recording, 1, phase, kAvg, {230.0f, 231.0f, 232.0f});
        // The minimum series has two values, one of them negative, so its column ends a row before
        // the others.
        AddSeries(*recording, 1, phase, kMin, {228.0f, -0.5f});
    }
    AddSeries(*recording, 18, 4, kAvg, {59.98f});
    // Three time stamps, one per row of the longest series.
    for (const char* label : {"2024/03/04 10:20:30", "2024/03/04 10:30:30", "2024/03/04 10:40:30"})
        recording->TimeLabels().Append(QString::fromLatin1(label));
    return recording;
}

// Parameterised over the two workbook formats; Format() maps each one to the matching export
// format.
class XlsEndToEnd : public ::testing::TestWithParam<VWorkbookFormat> {
protected:
    void SetUp() override
    {
        // A fixed British English locale keeps the texts the exporter formats the same on every
        // run. TearDown returns to the C locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        qputenv("GRIDSCOPE_TEMP_DIR", QFile::encodeName(dir_.filePath(QStringLiteral("tmp"))));
    }
    void TearDown() override
    {
        qunsetenv("GRIDSCOPE_TEMP_DIR");
        QLocale::setDefault(QLocale::c());
    }
    VExportFormat Format() const { return GetParam() == VWorkbookFormat::Xls ? VExportFormat::Xls : VExportFormat::Xlsx; }

    // Exports through the fake writer (what the exporter asked for) and through the real one.
    std::pair<VSampleWorkbook, QString> Export(const VPowerQuality& recording, const VDrawGridController& grid,
                                               const QString& name, QStringList* notices = nullptr)
    {
        VExportOptions options;
        options.format = Format();
        // The fake run writes into its own "fake" subfolder, created on the next line, apart from
        // the path the real run saves to.
        options.chosenFile = dir_.filePath(QStringLiteral("fake/") + name);
        QDir().mkpath(dir_.filePath(QStringLiteral("fake")));
        auto book = std::make_shared<FakeWorkbook>();
        VExportJob fake(recording, grid, options);
        // The factory gives the job writers over the shared book, so after Run the book holds
        // every sheet and cell the exporter produced.
        fake.SetWorkbookFactory(FakeWorkbookWriter::Factory(book));
        fake.Run();

        options.chosenFile = dir_.filePath(name);
        VExportJob real(recording, grid, options);
        // The real run uses the job's own writer for the format; its single file is the one the
        // tests read back.
        const VExportResult result = real.Run();
        EXPECT_EQ(result.files.size(), 1);
        if (notices)
            *notices = result.notices;
        // value(0) gives an empty path when the real run saved no file; the EXPECT above reports
        // that case.
        return {AsSample(*book), result.files.value(0)};
    }

    QTemporaryDir dir_;
};

TEST_P(XlsEndToEnd, PythonReaderReadsWhatTheExporterWrote)
{
    const auto recording = FullRecording();
    const VDrawGridController grid(*recording);
    const auto [expected, file] = Export(*recording, grid, QStringLiteral("rec.xls"));
    // The chosen name ends in .xls, yet the Xlsx run must save rec.xlsx: the saved name follows
    // the format.
    EXPECT_EQ(QFileInfo(file).fileName(), GetParam() == VWorkbookFormat::Xls ? "rec.xls" : "rec.xlsx");
    // FullRecording yields four sheets: summary, parameters, events and measurements.
    ASSERT_EQ(expected.size(), 4u);
    const auto sheets = ReadWithPythonPeer(file);
    ASSERT_TRUE(sheets);
    ExpectSameWorkbook(expected, *sheets, GetParam());
}

TEST_P(XlsEndToEnd, LibreOfficeShowsTheSheets)
{
    if (!HasLibreOffice())
        GTEST_SKIP() << "soffice is not installed";
    const auto recording = FullRecording();
    const VDrawGridController grid(*recording);
    const auto [expected, file] = Export(*recording, grid, QStringLiteral("shown.xls"));
    const QString work = dir_.filePath(QStringLiteral("libreoffice"));
    ASSERT_TRUE(QDir().mkpath(work));
    const auto shown = ReadWithLibreOffice(file, work);
    ASSERT_TRUE(shown);
    ExpectSameTexts(expected, *shown, GetParam());
}

TEST_P(XlsEndToEnd, LongColumnsContinueOnNewSheetsInXlsOnly)
{
    // 70000 rows exceed the 65535 data rows an .xls sheet holds below its heading, so .xls must go
    // on to a second sheet. The values are quarter steps, exact in a float.
    constexpr int kRows = 70000;
    VPowerQuality recording;
    SetWye(recording);
    std::vector<float> samples(kRows);
    for (int i = 0; i < kRows; ++i)
        samples[std::size_t(i)] = float(i % 977) / 4.0f;
    AddSeries(recording, 1, 0, kAvg, samples);
    const VDrawGridController grid(recording);
    QStringList notices;
    const auto [expected, file] = Export(recording, grid, QStringLiteral("long.xls"), &notices);
    const auto sheets = ReadWithPythonPeer(file);
    ASSERT_TRUE(sheets);
    ExpectSameWorkbook(expected, *sheets, GetParam());
    QStringList names;
    for (const VPeerSheet& sheet : *sheets)
        names << sheet.name;
    if (GetParam() == VWorkbookFormat::Xls) {
        EXPECT_EQ(names, (QStringList{"Measurements 1", "Measurements 1 (2)"}));
        ASSERT_EQ(notices.size(), 1);
        // Only the end of the notice is checked here: it must point to .xlsx as the format that
        // keeps the rows together.
        EXPECT_TRUE(notices[0].endsWith("An .xlsx workbook holds them in one sheet."));
    } else {
        EXPECT_EQ(names, QStringList{"Measurements 1"});
        // .xlsx takes all 70000 rows on one sheet and raises no notice.
        EXPECT_TRUE(notices.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, XlsEndToEnd, ::testing::Values(VWorkbookFormat::Xls, VWorkbookFormat::Xlsx),
                         [](const auto& info) { return info.param == VWorkbookFormat::Xls ? "Xls" : "Xlsx"; });

} // namespace
