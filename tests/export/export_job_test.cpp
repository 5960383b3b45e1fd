/*
 * Runs whole export jobs on small recordings in a temporary folder, using a FakeWorkbook shared
 * with its factory and a chart-image callback that writes small files. Run builds the tick grid,
 * clears the shared workbook, and sets the factory, chart writer and progress callback before
 * starting the job. Listing then shows every file and folder left behind. The tests check where
 * each format puts its files, the CSV and image content, and that a failed or cancelled export
 * leaves the folder exactly as it was. They also check which export choices a recording offers.
 */
#include "export/export_job.h"
#include "support/file_bytes.h"
#include "export/selection_grid.h"
#include "export_fixtures.h"
#include "fake_workbook.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace export_fixtures;

namespace {

constexpr VStatistic kAvg = VStatistic::Average;

// Builds a recording with one average series, an optional double parameter and one event. A binary
// recording also gets an 8x6 blue screen, stored as PNG for the KLS8000 and as a bitmap for other
// models.
std::unique_ptr<VPowerQuality> Recording(bool binary, VAnalyzerModel model = VAnalyzerModel::RT4410,
                                         bool parameters = true)
{
    auto recording = std::make_unique<VPowerQuality>();
    SetWye(*recording);
    recording->SetBinaryRecording(binary);
    recording->SetModel(model);
    AddSeries(*recording, 1, 0, kAvg, {230.0f, 231.0f});
    if (parameters)
        recording->AddDoubleParameter(68, 0, 230.0);
    recording->AddEvent(27, 0, QStringLiteral("01/02/2020 10:00:00"), QStringLiteral("0.040 s"), 104.0f);
    if (binary) {
        QImage screen(8, 6, QImage::Format_RGB32);
        screen.fill(Qt::blue);
        if (model == VAnalyzerModel::KLS8000)
            recording->SetScreenPng(screen);
        else
            recording->SetScreenBitmap(screen);
    }
    return recording;
}

class ExportJob : public ::testing::Test {
public:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    QString Path(const QString& relative) const { return dir_.filePath(relative); }
    // Every file and folder under the temporary folder, hidden ones included, relative and sorted.
    QStringList Listing() const
    {
        QStringList entries;
        QDirIterator it(dir_.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            entries << QDir(dir_.path()).relativeFilePath(it.next());
        entries.sort();
        return entries;
    }
    VExportResult Run(const VPowerQuality& recording, VExportOptions options, VChartImageWriter charts = {},
                      VExportProgressCallback progress = {})
    {
        const VDrawGridController grid(recording);
        // The workbook is shared with the fixture, so its sheets are cleared to keep one run's
        // content out of the next.
        book_->sheets.clear();
        VExportJob job(recording, grid, std::move(options));
        job.SetWorkbookFactory(FakeWorkbookWriter::Factory(book_));
        // An empty chart callback is replaced by the default writer, which makes one Voltage RMS
        // image.
        job.SetChartImageWriter(charts ? charts : ChartWriter());
        job.SetProgressCallback(std::move(progress));
        return job.Run();
    }
    // Writes one chart image per name, as the chart manager would.
    static VChartImageWriter ChartWriter(QStringList titles = {"Voltage RMS"}, bool failAtLast = false)
    {
        // titles and failAtLast are captured by value, so the returned writer stays usable after
        // this call returns.
        return [titles, failAtLast](const QString& baseName) {
            QStringList written;
            for (const QString& title : titles) {
                const QString file = baseName + QStringLiteral(" - ") + title + QStringLiteral(".bmp");
                // The failing variant throws before the last image, with the earlier images
                // already on disk, so the job must clean up partial chart output.
                if (failAtLast && title == titles.last())
                    throw VError(QStringLiteral("Cannot write %1: disk full").arg(file));
                QFile out(file);
                if (!out.open(QIODevice::WriteOnly))
                    throw VError(QStringLiteral("Cannot write ") + file);
                // Two bytes are enough, since the tests check file names and leave the image
                // content alone.
                out.write("BM");
                written << file;
            }
            return written;
        };
    }

    QTemporaryDir dir_;
    // The pointer is shared so that a test can set failSave on the same workbook its factory
    // writes.
    std::shared_ptr<FakeWorkbook> book_ = std::make_shared<FakeWorkbook>();
};

TEST_F(ExportJob, FilesLandWhereTheChosenNameSays)
{
    struct Case {
        const char* name;
        bool binary;
        VAnalyzerModel model;
        bool parameters;
        VExportFormat format;
        bool trends;
        bool screen;
        VExportSections sections;
        QStringList files; // relative, in writing order
    };
    // Sections built by default tick every part, while none unticks all four.
    const VExportSections all;
    const VExportSections none{false, false, false, false};
    // The cases show the rules. CSV files and any extra files go into a folder named after the
    // chosen file without its extension, and each file name starts with that name. A workbook
    // alone sits beside the chosen name but moves into the folder once chart images or a screen
    // join it. A recording that is not binary gives no summary or screen, and with nothing ticked,
    // CSV creates no folder.
    const Case cases[] = {
        {"csv, every section", true, VAnalyzerModel::RT4410, true, VExportFormat::Csv, false, false, all,
         {"rec/rec - Parameters.csv", "rec/rec - Measurements.csv", "rec/rec - Events.csv", "rec/rec - Summary.csv"}},
        {"csv, only the screen", true, VAnalyzerModel::RT4410, true, VExportFormat::Csv, false, true, none,
         {"rec/rec - Screen.bmp"}},
        {"csv, nothing ticked: no folder", true, VAnalyzerModel::RT4410, true, VExportFormat::Csv, false, false, none,
         {}},
        {"csv recording: no summary, no screen", false, VAnalyzerModel::RT4410, true, VExportFormat::Csv, false, true,
         all, {"rec/rec - Parameters.csv", "rec/rec - Measurements.csv", "rec/rec - Events.csv"}},
        {"events without parameters", false, VAnalyzerModel::RT4410, false, VExportFormat::Csv, false, false,
         {false, true, true, false}, {"rec/rec - Events.csv"}},
        {"xls alone: beside the chosen name", true, VAnalyzerModel::RT4410, true, VExportFormat::Xls, false, false,
         all, {"rec.xls"}},
        {"xls, nothing ticked: an empty workbook", true, VAnalyzerModel::RT4410, true, VExportFormat::Xls, false,
         false, none, {"rec.xls"}},
        {"xls with trends: in the folder", true, VAnalyzerModel::RT4410, true, VExportFormat::Xls, true, false, all,
         {"rec/rec.xls", "rec/rec - Voltage RMS.bmp"}},
        {"xls with a KLS8000 screen", true, VAnalyzerModel::KLS8000, true, VExportFormat::Xls, false, true, all,
         {"rec/rec.xls", "rec/rec - Screen.png"}},
        {"xlsx", true, VAnalyzerModel::RT4410, true, VExportFormat::Xlsx, false, false, all, {"rec.xlsx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder so that files from earlier cases cannot count in
        // the listing.
        QDir(dir_.path()).removeRecursively();
        QDir().mkpath(dir_.path());
        const auto recording = Recording(c.binary, c.model, c.parameters);
        VExportOptions options;
        options.chosenFile = Path("rec.chosen");
        options.format = c.format;
        options.trends = c.trends;
        options.screen = c.screen;
        options.sections = c.sections;
        const VExportResult result = Run(*recording, options);
        QStringList expected, expectedListing;
        for (const QString& file : c.files) {
            expected << Path(file);
            expectedListing << file;
            // The folder itself shows in the listing once any expected file sits inside it.
            if (file.startsWith("rec/") && !expectedListing.contains("rec"))
                expectedListing << "rec";
        }
        expectedListing.sort();
        EXPECT_EQ(result.files, expected);
        EXPECT_EQ(Listing(), expectedListing) << "nothing else, no staging folder";
        // result.folder is filled only when the export created the folder.
        EXPECT_EQ(result.folder, expectedListing.contains("rec") ? Path("rec") : QString());
    }
}

TEST_F(ExportJob, CsvContentAndScreenPicture)
{
    const auto recording = Recording(true);
    VExportOptions options;
    options.chosenFile = Path("day one.csv");
    options.format = VExportFormat::Csv;
    options.screen = true;
    const VExportResult result = Run(*recording, options);
    // The space in the chosen name carries into both the folder and the file names.
    EXPECT_EQ(ReadBytes(Path("day one/day one - Measurements.csv")),
              QByteArray("index;\"Voltage RMS L1\"\r\n1;230.000\r\n2;231.000\r\n"));
    EXPECT_EQ(ReadBytes(Path("day one/day one - Parameters.csv")),
              QByteArray("Parameter;L1\r\n\"Voltage Rms (Vrms)\";230.000\r\n"));
    // The summary date reads 30/12/1899, the day the time-stamp tests count from as zero.
    EXPECT_TRUE(ReadBytes(Path("day one/day one - Summary.csv")).startsWith("Data type =;\r\nDate =;30/12/1899"));
    // The bitmap screen is saved as BMP and reads back at the recording's 8x6 size.
    const QImage screen(Path("day one/day one - Screen.bmp"), "BMP");
    EXPECT_EQ(screen.size(), QSize(8, 6));
    // Files get the permissions any new file gets, not a temporary file's owner-only ones.
    SaveBytes(Path("plain"), "x");
    EXPECT_EQ(QFile::permissions(Path("day one/day one - Events.csv")), QFile::permissions(Path("plain")));
}

TEST_F(ExportJob, FailedWritesLeaveNothingBehind)
{
    struct Case {
        const char* name;
        VExportFormat format;
        bool trends;
        std::function<void(ExportJob&)> prepare;
        std::function<void(VExportJob&)> configure;
        const char* messageStart; // relative to the temporary folder; empty: any
    };
    // Each case breaks a different step: a folder blocking a later CSV file, the third chart
    // image, the workbook save, or a plain file where the output folder belongs.
    const Case cases[] = {
        {"a folder named like a later file", VExportFormat::Csv, false,
         [](ExportJob& t) { QDir().mkpath(t.Path("rec/rec - Events.csv")); }, {},
         "Cannot write %1/rec/rec - Events.csv: a folder of that name exists"},
        {"the chart images fail midway", VExportFormat::Csv, true, {},
         [](VExportJob& job) { job.SetChartImageWriter(ChartWriter({"A", "B", "C"}, true)); },
         "Cannot write %1/rec/rec - C.bmp: disk full"},
        {"the workbook cannot be saved", VExportFormat::Xls, true, [](ExportJob& t) { t.book_->failSave = true; },
         {}, "Cannot write %1/rec/rec.xls: disk full"},
        {"a file where the folder belongs", VExportFormat::Csv, false,
         [](ExportJob& t) {
             QDir(t.Path("rec")).removeRecursively();
             SaveBytes(t.Path("rec"), "a file");
         },
         {}, "Cannot write %1/rec: a file of that name exists"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir_.path()).removeRecursively();
        // The output folder and two files from an earlier export are made before each case; a
        // prepare step may then change them.
        QDir().mkpath(Path("rec"));
        book_->failSave = false;
        // A good earlier export that must survive.
        SaveBytes(Path("rec/rec - Parameters.csv"), "old parameters");
        SaveBytes(Path("rec/rec.xls"), "old workbook");
        if (c.prepare)
            c.prepare(*this);
        // The state before the run is the expected state after the failure: nothing added and
        // nothing removed.
        const QStringList before = Listing();

        const auto recording = Recording(true);
        const VDrawGridController grid(*recording);
        VExportOptions options;
        options.chosenFile = Path("rec.csv");
        options.format = c.format;
        options.trends = c.trends;
        // The job is built here instead of through Run so that configure can override its
        // defaults, such as the chart writer, after they are set.
        VExportJob job(*recording, grid, options);
        job.SetWorkbookFactory(FakeWorkbookWriter::Factory(book_));
        job.SetChartImageWriter(ChartWriter());
        if (c.configure)
            c.configure(job);
        try {
            job.Run();
            ADD_FAILURE() << "no error";
        } catch (const VError& error) {
            // %1 becomes the temporary folder path, so the message must name the full blocked
            // path.
            EXPECT_TRUE(error.Message().startsWith(QString::fromLatin1(c.messageStart).arg(dir_.path())))
                << error.what();
        }
        EXPECT_EQ(Listing(), before);
        // When the folder survives, the earlier files must still hold their old bytes, so the
        // failed export did not overwrite them.
        if (QFileInfo(Path("rec")).isDir()) {
            EXPECT_EQ(ReadBytes(Path("rec/rec - Parameters.csv")), "old parameters");
            EXPECT_EQ(ReadBytes(Path("rec/rec.xls")), "old workbook");
        }
    }
}

TEST_F(ExportJob, FolderThatDoesNotExist)
{
    VExportOptions options;
    options.chosenFile = Path("missing/rec.csv");
    options.format = VExportFormat::Csv;
    const auto recording = Recording(true);
    EXPECT_THROW(Run(*recording, options), VError);
    // A missing parent folder means nothing gets created, not even that parent.
    EXPECT_TRUE(Listing().isEmpty());
}

TEST_F(ExportJob, FolderWithoutWritePermission)
{
    // The root user can write into folders without write permission, so the export would succeed
    // and the test would prove nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    VExportOptions options;
    options.format = VExportFormat::Csv;
    const auto recording = Recording(true);
    QDir().mkpath(Path("locked"));
    QFile::setPermissions(Path("locked"), QFile::ReadOwner | QFile::ExeOwner);
    options.chosenFile = Path("locked/rec.csv");
    EXPECT_THROW(Run(*recording, options), VError);
    // Write permission is given back so that the temporary folder can be removed when the test
    // ends.
    QFile::setPermissions(Path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(Listing(), QStringList{"locked"});
}

TEST_F(ExportJob, ProgressAndCancel)
{
    VPowerQuality recording;
    SetWye(recording);
    recording.SetBinaryRecording(true);
    // 20000 samples give the job enough work to report progress several times.
    AddSeries(recording, 1, 0, kAvg, std::vector<float>(20000, 1.0f));
    recording.AddDoubleParameter(68, 0, 230.0);
    VExportOptions options;
    options.chosenFile = Path("rec.csv");
    options.format = VExportFormat::Csv;

    for (VExportFormat format : {VExportFormat::Csv, VExportFormat::Xls}) {
        options.format = format;
        std::vector<std::pair<qint64, qint64>> reports;
        // Each report gives done and total; returning true lets the job go on.
        Run(recording, options, {}, [&reports](qint64 done, qint64 total) {
            reports.emplace_back(done, total);
            return true;
        });
        // There are at least three reports: done starts at 0, never goes down, and ends equal to
        // total.
        ASSERT_GE(reports.size(), 3u);
        EXPECT_EQ(reports.front().first, 0);
        EXPECT_EQ(reports.back().first, reports.back().second);
        for (std::size_t i = 1; i < reports.size(); ++i)
            EXPECT_LE(reports[i - 1].first, reports[i].first);
    }

    QDir(dir_.path()).removeRecursively();
    QDir().mkpath(dir_.path());
    int calls = 0;
    options.format = VExportFormat::Csv;
    // Returning false on the third call cancels the job, which throws VCancelled and must leave no
    // file behind.
    EXPECT_THROW(Run(recording, options, {}, [&calls](qint64, qint64) { return ++calls < 3; }), VCancelled);
    EXPECT_TRUE(Listing().isEmpty());
}

TEST_F(ExportJob, UnreadableTimeStampStopsTheExport)
{
    auto recording = Recording(false);
    // The second label cannot be parsed, so both formats must throw and leave the folder empty.
    recording->TimeLabels().Append(QStringLiteral("2024/03/04 10:00:00"));
    recording->TimeLabels().Append(QStringLiteral("yesterday"));
    VExportOptions options;
    options.chosenFile = Path("rec.csv");
    for (VExportFormat format : {VExportFormat::Csv, VExportFormat::Xls}) {
        options.format = format;
        EXPECT_THROW(Run(*recording, options), VConversionError);
        EXPECT_TRUE(Listing().isEmpty());
    }
}

TEST(ExportChoices, EnabledWhenTheRecordingHasContent)
{
    const auto binary = Recording(true);
    // A binary recording with a series, a parameter, an event and a screen offers every choice.
    const VExportChoices all = VExportChoices::Available(*binary);
    EXPECT_TRUE(all.summary && all.parameters && all.events && all.measurements && all.trends && all.screen);
    VPowerQuality empty;
    // An empty recording offers none.
    const VExportChoices none = VExportChoices::Available(empty);
    EXPECT_FALSE(none.summary || none.parameters || none.events || none.measurements || none.trends || none.screen);
    const auto csv = Recording(false, VAnalyzerModel::RT4410, false);
    const VExportChoices csvChoices = VExportChoices::Available(*csv);
    // A recording that is not binary and has no parameters offers no summary, screen or
    // parameters, but still offers events, measurements and trends from its event and series.
    EXPECT_FALSE(csvChoices.summary || csvChoices.screen || csvChoices.parameters);
    EXPECT_TRUE(csvChoices.events && csvChoices.measurements && csvChoices.trends);
}

} // namespace
