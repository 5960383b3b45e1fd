// One recording exported as .xls and as .xlsx by the real writers: the spreadsheet readers find
// the same cells in both, measured floats as the analyzer showed them; and the export's progress
// and cancel with each format's real writer.
#include "export/export_job.h"
#include "export/selection_grid.h"
#include "export_fixtures.h"
#include "model/datetime.h"
#include "model/errors.h"
#include "workbook_peers.h"

#include <QDir>
#include <QDirIterator>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace export_fixtures;

namespace {

constexpr VStatistic kAvg = VStatistic::Average, kMax = VStatistic::Maximum;

// Values a float shows noise for when widened to a double (132.4f is 132.39999389648438).
std::unique_ptr<VPowerQuality> FloatRecording()
{
    auto recording = std::make_unique<VPowerQuality>();
    SetWye(*recording);
    recording->SetBinaryRecording(true);
    VSystemInfo& info = recording->SystemInfo();
    info.start = VDateTime::FromDate(2024, 3, 4, 10, 20, 30);
    info.nominalVoltage = 127;
    info.nominalFrequency = 60;
    info.currentClamp = 100;
    // A widened float stored as a double parameter; the readback below expects 127.3, the float's
    // shortest decimal.
    recording->AddDoubleParameter(68, 0, double(127.3f));
    recording->AddDoubleParameter(68, 4, 0.1); // a double of its own stays as it is
    recording->AddEvent(27, 0, QStringLiteral("06/03/2024 03:40:00"), QStringLiteral("00:00:02.150"), 104.7f);
    // Values of mixed sign and size. 3e10f is not exactly 3e10, since floats that large lie 2048
    // apart, yet the readback expects 3e10.
    AddSeries(*recording, 1, 0, kAvg, {132.4f, 0.1f, 230.0123f, -0.3f});
    AddSeries(*recording, 1, 1, kMax, {59.98f, 1e-5f, 3e10f});
    // Four time stamps, one per sample of the longest series.
    for (const char* label : {"2024/03/04 10:20:30", "2024/03/04 10:30:30", "2024/03/04 10:40:30", "2024/03/04 10:50:30"})
        recording->TimeLabels().Append(QString::fromLatin1(label));
    return recording;
}

class XlsxExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        qputenv("GRIDSCOPE_TEMP_DIR", QFile::encodeName(dir_.filePath(QStringLiteral("tmp"))));
    }
    void TearDown() override
    {
        qunsetenv("GRIDSCOPE_TEMP_DIR");
        QLocale::setDefault(QLocale::c());
    }
    QString Export(const VPowerQuality& recording, VExportFormat format, const QString& name,
                   VExportProgressCallback progress = {})
    {
        // Each export builds a new grid with its default selection from the recording. The method
        // returns the first saved file, or an empty path if none was saved.
        const VDrawGridController grid(recording);
        VExportOptions options;
        options.format = format;
        options.chosenFile = dir_.filePath(name);
        VExportJob job(recording, grid, options);
        job.SetProgressCallback(std::move(progress));
        return job.Run().files.value(0);
    }
    // Every file left, temporary ones included.
    QStringList Files() const
    {
        // Lists files below dir_, hidden ones and those in subfolders too, as paths relative to
        // dir_. Folders themselves are not listed.
        QStringList files;
        QDirIterator it(dir_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(dir_.path()).relativeFilePath(it.next());
        return files;
    }
    QTemporaryDir dir_;
};

TEST_F(XlsxExport, SameCellsAsTheXlsOfTheSameExport)
{
    const auto recording = FloatRecording();
    const QString xls = Export(*recording, VExportFormat::Xls, QStringLiteral("rec.xls"));
    const QString xlsx = Export(*recording, VExportFormat::Xlsx, QStringLiteral("rec.xlsx"));
    const auto fromXls = ReadWithPythonPeer(xls);
    const auto fromXlsx = ReadWithPythonPeer(xlsx);
    ASSERT_TRUE(fromXls && fromXlsx);
    // Both readers must see the same sheet count before the sheets are paired by index.
    ASSERT_EQ(fromXlsx->size(), fromXls->size());
    std::map<QString, double> measured; // "sheet!row,column" -> value
    for (std::size_t s = 0; s < fromXls->size(); ++s) {
        const VPeerSheet& a = (*fromXls)[s];
        const VPeerSheet& b = (*fromXlsx)[s];
        EXPECT_EQ(b.name, a.name);
        ASSERT_EQ(b.cells.size(), a.cells.size()) << a.name.toStdString();
        for (std::size_t i = 0; i < a.cells.size(); ++i) {
            const VPeerCell& x = a.cells[i];
            const VPeerCell& y = b.cells[i];
            // An R1C1 label with 1-based row and column, used only in failure messages.
            const std::string where = QStringLiteral("%1!R%2C%3").arg(a.name).arg(x.row + 1).arg(x.column + 1).toStdString();
            EXPECT_EQ(std::pair(y.row, y.column), std::pair(x.row, x.column)) << where;
            EXPECT_EQ(y.type, x.type) << where;
            if (x.type == kXlrdDate) { // openpyxl reads dates to the microsecond
                // 1e-9 of a day is about 86 microseconds, so a microsecond rounding fits inside
                // it.
                EXPECT_NEAR(y.value.toDouble(), x.value.toDouble(), 1e-9) << where;
            } else {
                EXPECT_EQ(y.value, x.value) << where;
            }
            // Only whether each font is Verdana must agree; other font names may differ between
            // the two formats.
            EXPECT_EQ(y.font == QLatin1String("Verdana"), x.font == QLatin1String("Verdana")) << where;
            EXPECT_EQ(y.bold, x.bold) << where;
            EXPECT_EQ(y.wrap, x.wrap) << where;
            EXPECT_EQ(y.format, x.format) << where;
            // Number cells are keyed with 0-based row and column, the same form as the expected
            // places below.
            if (x.type == kXlrdNumber)
                measured[QStringLiteral("%1!%2,%3").arg(a.name).arg(x.row).arg(x.column)] = x.value.toDouble();
        }
    }
    // The shortest decimals of the floats, not their widened doubles; a double stays exact.
    const std::pair<const char*, double> expected[] = {
        {"Measurements 1!1,1", 132.4}, {"Measurements 1!2,1", 0.1},   {"Measurements 1!3,1", 230.0123},
        {"Measurements 1!4,1", -0.3},  {"Measurements 1!1,2", 59.98}, {"Measurements 1!2,2", 1e-5},
        {"Measurements 1!3,2", 3e10},  {"Events!1,2", 104.7},         {"Parameters!1,2", 127.3},
        {"Parameters!1,1", 0.1},
    };
    // operator[] yields 0 for a place that was not read, so a missing cell fails against its
    // expected value.
    for (const auto& [place, value] : expected)
        EXPECT_EQ(measured[QString::fromLatin1(place)], value) << place;

    // The reader checks above stay recorded; without soffice only the LibreOffice comparison is
    // skipped.
    if (!HasLibreOffice())
        GTEST_SKIP() << "soffice is not installed";
    const auto shownXls = ReadWithLibreOffice(xls, dir_.filePath(QStringLiteral("lo-xls")));
    const auto shownXlsx = ReadWithLibreOffice(xlsx, dir_.filePath(QStringLiteral("lo-xlsx")));
    ASSERT_TRUE(shownXls && shownXlsx);
    // LibreOffice must show the same texts for both files.
    EXPECT_EQ(*shownXlsx, *shownXls);
}

TEST_F(XlsxExport, ProgressFollowsTheRowsAndCancelStopsEveryFormat)
{
    constexpr int kRows = 60000;
    VPowerQuality recording;
    SetWye(recording);
    std::vector<float> samples(kRows);
    for (int i = 0; i < kRows; ++i)
        samples[std::size_t(i)] = float(i) * 0.25f;
    // Three series of 60000 samples each.
    for (int phase = 0; phase < 3; ++phase)
        AddSeries(recording, 1, phase, kAvg, samples);
    const struct {
        VExportFormat format;
        const char* name;
    } formats[] = {{VExportFormat::Xls, "rec.xls"}, {VExportFormat::Xlsx, "rec.xlsx"}, {VExportFormat::Csv, "rec.csv"}};
    for (const auto& [format, name] : formats) {
        SCOPED_TRACE(name);
        std::vector<qint64> done;
        qint64 total = 0;
        Export(recording, format, QString::fromLatin1(name), [&](qint64 d, qint64 t) {
            done.push_back(d);
            total = t;
            return true;
        });
        ASSERT_GE(total, kRows);
        // At least 60000 / 4096 = 14 reports, by integer division, so progress is reported while
        // the rows are written.
        EXPECT_GE(done.size(), std::size_t(kRows / 4096)) << "reported as the rows go";
        EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
        EXPECT_EQ(done.back(), total);
        // removeRecursively deletes dir_ itself; mkpath recreates it empty, so Files() below sees
        // only what the cancelled run leaves.
        QDir(dir_.path()).removeRecursively();
        QDir().mkpath(dir_.path());

        // Cancelled half-way: no report after the refusal, and no file.
        int calls = 0, afterCancel = 0;
        bool cancelled = false;
        EXPECT_THROW(Export(recording, format, QString::fromLatin1(name),
                            [&](qint64 d, qint64) {
                                afterCancel += cancelled ? 1 : 0;
                                ++calls;
                                // The first report at or past 30000 rows refuses; any later call
                                // would count in afterCancel.
                                cancelled = cancelled || d >= kRows / 2;
                                return !cancelled;
                            }),
                     VCancelled);
        EXPECT_EQ(afterCancel, 0);
        // Files() also lists temporary files, so neither a partial result nor a temporary file may
        // remain.
        EXPECT_TRUE(Files().isEmpty()) << Files().join(' ').toStdString();
    }
}

} // namespace
