// `gridscope-cli report`: options, exit codes, text and JSON output, run as a real process with
// folders of its own for data, temporary files and settings.
#include "support/samples.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Exit code and full UTF-8 stdout and stderr of one report run.
struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

// The suite shares one temporary folder that holds the RT4410, KLS8000 and CSV samples, plus a
// config folder. Run points XDG_CONFIG_HOME at that folder, so settings a test writes stay inside
// it.
class CliReport : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        WriteRt4410Samples(dir_->path());
        WriteKls8000Samples(dir_->path());
        WriteCsvSamples(dir_->path(), false);
        // Made up front, so the config folder exists before any run uses it as XDG_CONFIG_HOME.
        QDir().mkpath(Path("config"));
    }
    static void TearDownTestSuite() { delete dir_; }
    static QString Path(const QString& name) { return dir_->filePath(name); }
    // Writes a file under the shared folder, making any missing parent folders first.
    static void Write(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(Path(name)).absolutePath());
        QFile file(Path(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }

    // Runs `report` with the data, temporary and settings folders redirected into the shared
    // folder, and waits up to 180 seconds. This keeps the builds under tmp/report, where
    // BuildFolders can see them.
    static Result Run(const QStringList& arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("GRIDSCOPE_DATA_DIR", Path("user data"));
        environment.insert("GRIDSCOPE_TEMP_DIR", Path("tmp"));
        environment.insert("XDG_CONFIG_HOME", Path("config"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(GRIDSCOPE_CLI_PATH), QStringList{"report"} + arguments);
        EXPECT_TRUE(process.waitForFinished(180000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Names of the build folders left under tmp/report. Every test expects none, except the
    // failing pdflatex test, which expects exactly one.
    static QStringList BuildFolders() { return QDir(Path("tmp/report")).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }

    static QTemporaryDir* dir_;
};
QTemporaryDir* CliReport::dir_ = nullptr;

TEST_F(CliReport, ExitCodesAndMessages)
{
    // A standard whose only rule has no description element, used by the last row.
    Write("bad.xml", "<standard><rule meas=\"1\" name=\"Volts\"><histogram>true</histogram></rule></standard>");
    struct Row {
        QStringList arguments;
        int exitCode;
        QString errStartsWith;
    };
    // Every row fails before any PDF is made: exit 2 for usage errors and exit 1 for input the
    // report cannot use.
    const Row rows[] = {
        {{Path("kls8000_monitor.pqa")}, 2, "gridscope-cli report: --out PATH.pdf is required"},
        {{"--out", Path("x.pdf")}, 2, "gridscope-cli report: expected one recording file"},
        {{Path("kls8000_monitor.pqa"), "--out", Path("x.pdf"), "--bogus"}, 2, "gridscope-cli report: Unknown option"},
        {{Path("rt4410_harmonics.pqa"), "--out", Path("x.pdf")}, 1,
         "gridscope-cli report: rt4410_harmonics.pqa: a \"Harmonics\" recording; the compliance report needs a monitoring recording"},
        {{Path("rt4410_export_wye.csv"), "--out", Path("x.pdf")}, 1,
         "gridscope-cli report: rt4410_export_wye.csv: a CSV recording; the compliance report needs a monitoring recording"},
        {{Path("missing.pqa"), "--out", Path("x.pdf")}, 1, "gridscope-cli report: missing.pqa: no such file"},
        {{Path("kls8000_monitor.pqa"), "--out", Path("x.pdf"), "--standard", Path("bad.xml")}, 1,
         "gridscope-cli report: bad.xml: rule 1 \"Volts\": no \"description\" element"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        const Result result = Run(row.arguments);
        EXPECT_EQ(result.exitCode, row.exitCode) << result.err.toStdString();
        EXPECT_TRUE(result.err.startsWith(row.errStartsWith)) << result.err.toStdString();
        // A failure must not write anything to stdout.
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    }
    // No row may leave a PDF or a build folder behind.
    EXPECT_FALSE(QFile::exists(Path("x.pdf")));
    EXPECT_TRUE(BuildFolders().isEmpty()) << BuildFolders().join(' ').toStdString();
}

TEST_F(CliReport, BuildsThePdfAndPrintsEveryRulePhase)
{
    // The --out name ends in .txt, yet the checks below expect out/kls.pdf and no .txt file. The
    // test never creates the out folder itself.
    const Result result = Run({Path("kls8000_monitor.pqa"), "--out", Path("out/kls.txt"), "--customer", "A & B"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString(); // 1008 readings of 10 minutes: no note
    // A size above 10000 bytes is taken as a sign that a real PDF was written.
    EXPECT_TRUE(QFile(Path("out/kls.pdf")).size() > 10000);
    EXPECT_FALSE(QFile::exists(Path("out/kls.txt")));
    const QStringList lines = result.out.split('\n', Qt::SkipEmptyParts);
    // One verdict line followed by 14 rule-phase lines, each indented by two spaces.
    ASSERT_EQ(lines.size(), 15) << result.out.toStdString();
    EXPECT_EQ(lines[0], "Verdict: APROVADO");
    // 0 of 1008 samples outside gives 0.00%, below the 3.0% limit, so the rule passes.
    EXPECT_EQ(lines[1], "  Tens\u00E3o em regime permanente (DRP) L1: APROVADO, 0.00% outside (limit 3.0%), 0 of 1008 samples outside");
    // Only the prefix and suffix of the flicker line are checked, because its digits depend on the
    // sample data.
    EXPECT_TRUE(lines[14].startsWith("  Flutua\u00E7\u00E3o de tens\u00E3o (cintila\u00E7\u00E3o) L3: APROVADO, P95 0.")) << lines[14].toStdString();
    EXPECT_TRUE(lines[14].endsWith(" pu (limit below 1.00 pu), 1008 samples")) << lines[14].toStdString();
    EXPECT_TRUE(BuildFolders().isEmpty());
}

// Two CLI processes build at the same time in the same temporary folder. Each PDF must show only
// its own customer and voltage, so neither build may use the other's intermediate files.
TEST_F(CliReport, TwoBuildsAtOnceKeepTheirOwnPieces)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("GRIDSCOPE_DATA_DIR", Path("user data"));
    environment.insert("GRIDSCOPE_TEMP_DIR", Path("tmp"));
    environment.insert("XDG_CONFIG_HOME", Path("config"));
    QProcess first, second;
    // Both processes get the same redirected folders, so their builds meet in one tmp/report.
    for (QProcess* process : {&first, &second})
        process->setProcessEnvironment(environment);
    first.start(QStringLiteral(GRIDSCOPE_CLI_PATH), {"report", Path("rt4410_monitor.pqa"), "--out", Path("twice/a.pdf"), "--customer", "Cliente A"});
    second.start(QStringLiteral(GRIDSCOPE_CLI_PATH), {"report", Path("kls8000_monitor.pqa"), "--out", Path("twice/b.pdf"), "--customer", "Cliente B"});
    // Both processes are started before either is waited on, so their builds overlap in time.
    for (QProcess* process : {&first, &second}) {
        ASSERT_TRUE(process->waitForFinished(180000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().constData();
    }
    // Extracts the text of a PDF with pdftotext from the PATH. If the tool does not run, it gives
    // no text, and the checks below then fail.
    const auto text = [](const QString& pdf) {
        QProcess tool;
        tool.start("pdftotext", {pdf, "-"});
        tool.waitForFinished(60000);
        return QString::fromUtf8(tool.readAllStandardOutput());
    };
    const QString a = text(Path("twice/a.pdf")), b = text(Path("twice/b.pdf"));
    EXPECT_TRUE(a.contains("Cliente A") && !a.contains("Cliente B"));
    EXPECT_TRUE(b.contains("Cliente B") && !b.contains("Cliente A"));
    // 127 V and 220 V tell the two recordings apart in the PDF text.
    EXPECT_TRUE(a.contains("127 V") && b.contains("220 V"));
    EXPECT_TRUE(BuildFolders().isEmpty());
}

TEST_F(CliReport, KeepTexWithoutCompile)
{
    // With --no-compile and --keep-tex, the LaTeX sources and CSV data go into tex/ and no PDF is
    // made. With --json, stdout holds JSON instead of the text summary.
    const Result result = Run({Path("rt4410_monitor.pqa"), "--out", Path("none.pdf"), "--no-compile", "--keep-tex",
                               Path("tex"), "--json", "--operator", "Ana_1"});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_FALSE(QFile::exists(Path("none.pdf")));
    const QStringList tex = QDir(Path("tex")).entryList({"*.tex"});
    EXPECT_EQ(QDir(Path("tex")).entryList({"*.csv"}).size(), 7);
    EXPECT_GE(tex.size(), 20); // master, lists, cover, ..., 7 histograms, 7 tables, 6 events
    EXPECT_TRUE(BuildFolders().isEmpty());
    // This warning goes to stderr while the JSON goes to stdout. The KLS8000 build above gave no
    // such note.
    EXPECT_TRUE(result.err.contains("warning: not a full PRODIST campaign: 2000 readings")) << result.err.toStdString();

    QJsonParseError error;
    const QJsonObject report = QJsonDocument::fromJson(result.out.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << result.out.toStdString();
    EXPECT_EQ(report["verdict"].toString(), "APROVADO");
    const QJsonArray rules = report["rules"].toArray();
    // 14 rules, the same count as the rule-phase lines of the text output above.
    ASSERT_EQ(rules.size(), 14);
    const QJsonObject first = rules[0].toObject();
    EXPECT_EQ(first["kind"].toString(), "histogram");
    EXPECT_EQ(first["phase"].toString(), "L1");
    EXPECT_EQ(first["measurement"].toInt(), 1);
    EXPECT_EQ(first["samples"].toInt(), 2000);
    // outer is a number for this histogram rule and null for the indicator rule checked below.
    // reason is null in this passing run.
    EXPECT_TRUE(first["outer"].isDouble());
    EXPECT_TRUE(first["reason"].isNull());
    const QJsonObject flicker = rules[13].toObject();
    EXPECT_EQ(flicker["kind"].toString(), "indicator");
    EXPECT_EQ(flicker["unit"].toString(), "pu");
    EXPECT_TRUE(flicker["outer"].isNull());
    // Exactly one note is expected in the JSON, alongside the campaign warning on stderr.
    EXPECT_EQ(report["notes"].toArray().size(), 1);
}

TEST_F(CliReport, AFailingPdflatexIsNoSuccess)
{
    // A shell script used as pdflatex. It writes a LaTeX error line into the .log file named after
    // its last argument, then exits 1. The space in its path tests that the CLI quotes the
    // command.
    Write("fake pdflatex", "#!/bin/sh\nfor last; do :; done\nprintf '! LaTeX Error: File `x.sty'\"'\"' not found.\\n' > \"${last%.tex}.log\"\nexit 1\n");
    // Owner read, write and execute, so that the CLI can run the script.
    QFile::setPermissions(Path("fake pdflatex"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Points the report settings at the script. The settings file sits under the XDG_CONFIG_HOME
    // that Run sets.
    Write("config/Voltara/GridScope30.conf", "[report]\npdflatex=" + Path("fake pdflatex").toUtf8() + "\n");
    const Result result = Run({Path("kls8000_monitor.pqa"), "--out", Path("failed.pdf")});
    // Removed right after the run, so later tests in the suite do not pick up the script.
    QFile::remove(Path("config/Voltara/GridScope30.conf"));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.isEmpty());
    // The first of two pdflatex runs fails. The message must give the run number and exit code,
    // and quote the error line from the .log.
    EXPECT_TRUE(result.err.startsWith("gridscope-cli report: pdflatex failed (run 1 of 2, exit code 1)")) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains("! LaTeX Error: File `x.sty' not found.")) << result.err.toStdString();
    EXPECT_FALSE(QFile::exists(Path("failed.pdf")));
    // The build stays for inspection, named in the message.
    ASSERT_EQ(BuildFolders().size(), 1);
    // The kept build folder is named in the message. It is then removed so that later tests find
    // no build folders.
    EXPECT_TRUE(result.err.contains(BuildFolders().first()));
    QDir(Path("tmp/report/") + BuildFolders().first()).removeRecursively();
}

} // namespace
