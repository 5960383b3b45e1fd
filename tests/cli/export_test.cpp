// `gridscope-cli export`: where files land, what the options choose, exit codes; run as a real process.
#include "support/samples.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// exitCode stays -1 unless RunCli fills it in.
struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

// This runs the built executable. Relative --out paths resolve against workingDirectory, which is
// the test's own temporary folder.
Result RunCli(const QStringList& arguments, const QString& workingDirectory)
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(GRIDSCOPE_CLI_PATH), arguments);
    // The timeout is 300 seconds. On a timeout the test records a failure but still returns
    // whatever output was read.
    EXPECT_TRUE(process.waitForFinished(300000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The sample recordings are written once per suite into a shared folder that TearDownTestSuite
// deletes. Each test gets its own dir_ as working folder, so outputs never collide.
class CliExport : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        samples_ = new QTemporaryDir;
        WriteRt4410Samples(samples_->path());
    }
    static void TearDownTestSuite() { delete samples_; }
    static QString Sample(const char* name) { return samples_->filePath(QString::fromLatin1(name)); }

    Result Run(const QStringList& arguments) { return RunCli(arguments, dir_.path()); }
    QString Path(const QString& relative) const { return dir_.filePath(relative); }

    static QTemporaryDir* samples_;
    QTemporaryDir dir_;
};
QTemporaryDir* CliExport::samples_ = nullptr;

TEST_F(CliExport, CsvFilesLandInTheFolderOfTheChosenName)
{
    const Result result = Run({"export", Sample("rt4410_monitor.pqa"), "--format", "csv", "--out", "out/rec.csv"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // With --out out/rec.csv, the files go into a folder named after the base name, each called
    // "rec - <Section>.csv". Stdout lists each path on its own line, relative as given.
    EXPECT_EQ(result.out, "out/rec/rec - Parameters.csv\nout/rec/rec - Measurements.csv\nout/rec/rec - Events.csv\n"
                          "out/rec/rec - Summary.csv\n");
    EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
    // The output folder holds only the result folder, with no staging leftovers.
    EXPECT_EQ(QDir(Path("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"rec"});
    EXPECT_TRUE(ReadBytes(Path("out/rec/rec - Summary.csv")).startsWith("Data type =;Monitor\r\nDate =;"));
    EXPECT_TRUE(ReadBytes(Path("out/rec/rec - Summary.csv")).contains("Wiring =;3\xD8 WYE\r\n"));
    const QByteArray measurements = ReadBytes(Path("out/rec/rec - Measurements.csv"));
    EXPECT_TRUE(measurements.startsWith("index;\"Voltage RMS L1\";")) << measurements.left(80).toStdString();
    EXPECT_TRUE(measurements.endsWith("\r\n"));
    // The file has 2001 CRLF-ended lines.
    EXPECT_EQ(measurements.count("\r\n"), 2001);
    EXPECT_TRUE(ReadBytes(Path("out/rec/rec - Events.csv")).startsWith("Event;Phase;\"Maximum Value\";Duration;Date\r\n"));
}

TEST_F(CliExport, SectionsRangeAndScreen)
{
    Result result = Run({"export", Sample("rt4410_transients.pqa"), "--format=csv", "--out", "t.csv",
                         "--sections", "measurements", "--range", "2-3"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, "t/t - Measurements.csv\n");
    const QByteArray heading = ReadBytes(Path("t/t - Measurements.csv")).split('\r').first();
    // The trailing space keeps this from matching groups such as 10 or 12.
    EXPECT_FALSE(heading.contains("Transient Voltage 1 ")) << heading.toStdString();
    EXPECT_TRUE(heading.contains("\"Transient Voltage 2 L1\"")) << heading.toStdString();
    EXPECT_TRUE(heading.contains("\"Transient Voltage 3 L1\"")) << heading.toStdString();

    // An empty --sections= together with --screen writes only the screen bitmap, whose file begins
    // with "BM".
    result = Run({"export", Sample("rt4410_monitor.pqa"), "--format", "csv", "--out", "s.csv", "--sections=",
                  "--screen"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, "s/s - Screen.bmp\n");
    EXPECT_TRUE(ReadBytes(Path("s/s - Screen.bmp")).startsWith("BM"));

    // With nothing selected, the run still succeeds but warns and creates no folder.
    result = Run({"export", Sample("rt4410_monitor.pqa"), "--format", "csv", "--out", "n.csv", "--sections="});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(result.err.contains("nothing to export"));
    EXPECT_FALSE(QFileInfo::exists(Path("n")));

    // --range applies only to measurements, so with just events it is ignored with a warning.
    result = Run({"export", Sample("rt4410_monitor.pqa"), "--format", "csv", "--out", "r.csv", "--range", "1-2",
                  "--sections", "events"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.err.contains("--range ignored")) << result.err.toStdString();
}

// Sheet names as a spreadsheet reader sees them: xlrd for .xls, the package's workbook part for .xlsx.
QStringList SheetNames(const QString& file)
{
    // The script reads sheet names from the workbook part of an xlsx package, or through xlrd for
    // xls, and prints them joined by '|'.
    const char* script = R"PY(
import sys, zipfile, xml.etree.ElementTree as ET, xlrd
path = sys.argv[1]
if path.endswith('.xlsx'):
    book = ET.fromstring(zipfile.ZipFile(path).read('xl/workbook.xml'))
    names = [s.get('name') for s in book.iter('{http://schemas.openxmlformats.org/spreadsheetml/2006/main}sheet')]
else:
    names = [s.name for s in xlrd.open_workbook(path).sheets()]
print('|'.join(names))
)PY";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), file});
    EXPECT_TRUE(python.waitForFinished(120000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // trimmed removes the newline that print adds before splitting.
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(QLatin1Char('|'));
}

TEST_F(CliExport, WorkbooksOpenInASpreadsheetReader)
{
    struct Case {
        QStringList options;
        const char* out;
        const char* file;
        QStringList sheets;
    };
    const QStringList all{"Summary", "Parameters", "Events", "Measurements 1"};
    // Without --format, the export writes an xls workbook. A workbook is written under the given
    // name itself, except with --screen, which puts it in a folder next to the screen bitmap.
    const Case cases[] = {
        {{}, "rec.xls", "rec.xls", all},
        {{"--format", "xlsx"}, "out/rec.xlsx", "out/rec.xlsx", all},
        {{"--sections", "events,measurements", "--screen"}, "s.xls", "s/s.xls", {"Events", "Measurements 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        const Result result = Run(QStringList{"export", Sample("rt4410_monitor.pqa"), "--out", c.out} + c.options);
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        // Stdout begins with the workbook path.
        EXPECT_TRUE(result.out.startsWith(QString::fromLatin1(c.file) + '\n')) << result.out.toStdString();
        EXPECT_EQ(SheetNames(Path(c.file)), c.sheets);
    }
    EXPECT_TRUE(QFileInfo::exists(Path("s/s - Screen.bmp")));
}

TEST_F(CliExport, ChartImagesOffscreen)
{
    // --images bmp with --color adds chart bitmaps named "c - *.bmp" next to the selected CSV
    // files.
    const Result result = Run({"export", Sample("rt4410_monitor.pqa"), "--format", "csv", "--sections", "events",
                               "--out", "c.csv", "--images", "bmp", "--color"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QStringList images = QDir(Path("c")).entryList({"c - *.bmp"});
    EXPECT_GE(images.size(), 5) << result.out.toStdString();
    for (const QString& image : images)
        EXPECT_TRUE(ReadBytes(Path("c/" + image)).startsWith("BM"));
    EXPECT_TRUE(QFileInfo::exists(Path("c/c - Events.csv")));
}

TEST_F(CliExport, ExitCodesAndMessages)
{
    // A folder stands where one output file must go, which forces a write failure after parsing
    // succeeds.
    QDir().mkpath(Path("busy/busy/busy - Events.csv"));
    struct Row {
        QStringList arguments;
        int exitCode;
        QString errStartsWith;
    };
    const QString monitor = Sample("rt4410_monitor.pqa");
    // Usage errors exit with 2, and missing input or failed writes exit with 1.
    const Row rows[] = {
        {{"export", monitor}, 2, "gridscope-cli export: --out PATH is required"},
        {{"export", "--out", "x.csv"}, 2, "gridscope-cli export: expected one recording file"},
        {{"export", monitor, "--out", "x.csv", "--format", "pdf"}, 2, "gridscope-cli export: unknown format 'pdf'"},
        {{"export", monitor, "--out", "x.csv", "--sections", "trends"}, 2, "gridscope-cli export: unknown section"},
        {{"export", monitor, "--out", "x.csv", "--range", "3"}, 2, "gridscope-cli export: --range takes MIN-MAX"},
        {{"export", monitor, "--out", "x.csv", "--range", "5-2"}, 2, "gridscope-cli export: --range: MIN is above"},
        {{"export", monitor, "--out", "x.csv", "--images", "gif"}, 2, "gridscope-cli export: unknown image format"},
        {{"export", monitor, "--out", "x.csv", "--bogus"}, 2, "gridscope-cli export: Unknown option"},
        {{"export", Sample("missing.pqa"), "--out", "x.csv"}, 1, "gridscope-cli export: missing.pqa: no such file"},
        {{"export", monitor, "--format", "csv", "--out", "busy/busy.csv"}, 1,
         "gridscope-cli export: Cannot write busy/busy/busy - Events.csv: a folder of that name exists"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        const Result result = Run(row.arguments);
        EXPECT_EQ(result.exitCode, row.exitCode) << result.err.toStdString();
        EXPECT_TRUE(result.err.startsWith(row.errStartsWith)) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
        // Every error is exactly one line on stderr, and stdout stays empty.
        EXPECT_EQ(result.err.count(QLatin1Char('\n')), 1) << "one line";
    }
    // The failed export leaves the blocking folder as the only entry, with no partial files beside
    // it.
    EXPECT_EQ(QDir(Path("busy/busy")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"busy - Events.csv"});
    EXPECT_FALSE(QFileInfo::exists(Path("x")));
}

} // namespace
