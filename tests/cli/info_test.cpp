// `gridscope-cli info`: exit codes, one-line errors and parseable JSON, run as a real process.
#include "support/rt4410_writer.h"
#include "support/samples.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Exit code and the whole of stdout and stderr of one finished CLI run, decoded as UTF-8.
struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the built CLI at GRIDSCOPE_CLI_PATH and waits up to 120 seconds. A timeout counts as a
// test failure, but whatever exit code and output are there are still returned.
Result RunCli(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(GRIDSCOPE_CLI_PATH), arguments);
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// All tests in the suite share one temporary folder of sample recordings. SetUpTestSuite makes it
// once, and TearDownTestSuite deletes it together with its files.
class CliInfo : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        WriteRt4410Samples(dir_->path());
        // Reads the whole monitor sample written just above, so that a shortened copy can be made
        // from it.
        const QByteArray monitor = [] {
            QFile file(Path("rt4410_monitor.pqa"));
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }();
        // A copy cut after its first 300000 bytes. The truncated.pqa row below expects it to fail
        // with exit code 1 and a one-line error.
        QFile truncated(Path("truncated.pqa"));
        truncated.open(QIODevice::WriteOnly);
        truncated.write(monitor.left(300000));
        // A generated recording with a different type. The no_screen.pqa row expects it to load
        // with exit 0 and a warning about the screen picture.
        Rt4410Description noScreen;
        noScreen.type = 0x08;
        QFile plain(Path("no_screen.pqa"));
        plain.open(QIODevice::WriteOnly);
        plain.write(WriteRt4410(noScreen));
    }
    static void TearDownTestSuite() { delete dir_; }
    // Absolute path of a name inside the shared folder. It is only usable between SetUpTestSuite
    // and TearDownTestSuite, while dir_ is set.
    static QString Path(const char* name) { return dir_->filePath(QString::fromLatin1(name)); }

    static QTemporaryDir* dir_;
};
QTemporaryDir* CliInfo::dir_ = nullptr;

TEST_F(CliInfo, ExitCodesAndMessages)
{
    // One CLI call and what it must produce. outContains is a substring check, so an empty value
    // matches any stdout.
    struct Row {
        QStringList arguments;
        int exitCode;
        QString outContains;
        QString errStartsWith; // empty: stderr stays empty
    };
    // Exit 0 means success, warnings included. Exit 1 is a file that cannot be read, and exit 2 is
    // wrong usage: no file, two files or an unknown option.
    const Row rows[] = {
        {{"info", Path("rt4410_monitor.pqa")}, 0, "Data type = Monitor\nDate = ", ""},
        {{"info", Path("rt4410_harmonics.pqa")}, 0, "Wiring = 3Ø DELTA\n", ""},
        {{"info", Path("no_screen.pqa")}, 0, "Data type = Unbalance", "gridscope-cli info: warning: no_screen.pqa: the screen picture"},
        {{"info", Path("truncated.pqa")}, 1, "", "gridscope-cli info: truncated.pqa: record type 0x14 needs 952 134 bytes"},
        {{"info", Path("missing.pqa")}, 1, "", "gridscope-cli info: missing.pqa: no such file"},
        {{"info"}, 2, "", "gridscope-cli info: expected one recording file"},
        {{"info", Path("rt4410_scope.pqa"), Path("rt4410_flicker.pqa")}, 2, "", "gridscope-cli info: expected one"},
        {{"info", "--bogus", Path("rt4410_scope.pqa")}, 2, "", "gridscope-cli info: Unknown option"},
    };
    for (const Row& row : rows) {
        // Labels any failure with the arguments of the row that produced it.
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        const Result result = RunCli(row.arguments);
        // Prints stderr on a mismatch to show why the exit code differed.
        EXPECT_EQ(result.exitCode, row.exitCode) << result.err.toStdString();
        EXPECT_TRUE(result.out.contains(row.outContains)) << result.out.toStdString();
        if (row.errStartsWith.isEmpty())
            EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
        else
            EXPECT_TRUE(result.err.startsWith(row.errStartsWith)) << result.err.toStdString();
        // A read failure must leave stdout empty and write exactly one newline-terminated line to
        // stderr.
        if (row.exitCode == 1) {
            EXPECT_TRUE(result.out.isEmpty());
            EXPECT_EQ(result.err.count(QLatin1Char('\n')), 1) << "one line";
        }
    }
}

TEST_F(CliInfo, JsonHoldsTheRecording)
{
    // The same monitor file in --json form, where stdout must hold a single JSON document.
    const Result result = RunCli({"info", "--json", Path("rt4410_monitor.pqa")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(result.out.toUtf8(), &error);
    // Stops here on a parse error, since every lookup below would otherwise read an empty object.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonObject info = document.object();
    EXPECT_EQ(info["dataType"].toString(), "Monitor");
    EXPECT_EQ(info["start"].toString(), "2024-03-04T00:00:00");
    EXPECT_TRUE(info["report"].toBool());
    EXPECT_EQ(info["summary"].toObject()["Wiring"].toString(), "3Ø WYE");
    const QJsonArray measurements = info["measurements"].toArray();
    // ASSERT rather than EXPECT, because the index 0 lookup just below needs at least one entry.
    ASSERT_EQ(measurements.size(), 5);
    // The AVG field of the first phase of the first measurement.
    EXPECT_EQ(measurements[0].toObject()["phases"].toArray()[0].toObject()["AVG"].toInt(), 2000);
    const QJsonObject parameters = info["parameters"].toObject();
    EXPECT_EQ(parameters["header"].toArray().size(), 5); // names, System, L1 to L3
    EXPECT_EQ(parameters["rows"].toArray().size(), 68);
    const QJsonArray events = info["events"].toArray();
    // ASSERT so that events[0] exists. Maximum Value stays a formatted string with three decimals,
    // not a JSON number.
    ASSERT_EQ(events.size(), 6);
    EXPECT_EQ(events[0].toObject()["Event"].toString(), "DIPs");
    EXPECT_EQ(events[0].toObject()["Maximum Value"].toString(), "104.000");
}

TEST_F(CliInfo, CsvExportWarningsAndErrors)
{
    // Writes bytes into the shared folder and returns the path, so each CSV can be made inline.
    auto write = [](const char* name, const QByteArray& bytes) {
        QFile file(Path(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return Path(name);
    };
    // The third heading names an unknown column. The file must still load, with that column
    // skipped.
    const QString unknown = write("unknown.csv", "TIME,VRMS(V) L1 AVG,VRMS(V) L9 AVG\r\n2017/09/01 13:30:00,127.5,1\r\n");
    // The quoted value uses a comma as decimal separator, which must fail the whole read.
    const QString comma = write("comma.csv", "TIME,VRMS(V) L1 AVG\r\n2017/09/01 13:30:00,\"127,5\"\r\n");

    const Result ok = RunCli({"info", unknown});
    EXPECT_EQ(ok.exitCode, 0);
    EXPECT_TRUE(ok.out.contains("Voltage RMS (Vrms)")) << ok.out.toStdString();
    // A skipped column is only a warning: exit 0 and a single stderr line giving the column
    // number, counted from 1, and the heading.
    EXPECT_EQ(ok.err, "gridscope-cli info: warning: unknown.csv: column 3: unknown heading \"VRMS(V) L9 AVG\"; "
                      "the column was skipped\n");
    const Result json = RunCli({"info", "--json", unknown});
    // In --json mode the same warning appears once in the diagnostics array.
    const QJsonArray diagnostics = QJsonDocument::fromJson(json.out.toUtf8()).object()["diagnostics"].toArray();
    ASSERT_EQ(diagnostics.size(), 1);
    EXPECT_TRUE(diagnostics[0].toString().contains("unknown heading \"VRMS(V) L9 AVG\""));

    const Result bad = RunCli({"info", comma});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.out.isEmpty());
    EXPECT_EQ(bad.err, "gridscope-cli info: comma.csv: line 2, column 2 \"VRMS(V) L1 AVG\": \"127,5\" is not a number "
                       "(the decimal separator must be \".\")\n");
}

} // namespace
