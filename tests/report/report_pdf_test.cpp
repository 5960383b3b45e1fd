// Whole reports of the demo monitoring recordings, compiled by the real pdflatex and read back
// with pdftotext.
#include "report_fixtures.h"

#include "config/company_information.h"
#include "import/reader_choice.h"
#include "report/report_builder.h"
#include "support/samples.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Waits up to 60 seconds for the tool. A timeout is recorded as a non-fatal failure naming the
// program, and whatever standard output was captured is still returned, decoded as UTF-8.
QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(ReportPdf, MonitorRecordingsOfBothAnalyzers)
{
    // Both tools are hard preconditions: without pdflatex nothing compiles and without pdftotext
    // nothing can be checked, so the test stops here.
    ASSERT_FALSE(QStandardPaths::findExecutable("pdflatex").isEmpty()) << "scripts/install-deps.sh installs TeX Live";
    ASSERT_FALSE(QStandardPaths::findExecutable("pdftotext").isEmpty()) << "scripts/install-deps.sh --test installs poppler-utils";
    QTemporaryDir dir;
    // An empty user data folder: the shipped standard, descriptions and templates are used.
    qputenv("GRIDSCOPE_DATA_DIR", dir.filePath("user data").toLocal8Bit());
    qputenv("GRIDSCOPE_TEMP_DIR", dir.filePath("tmp dir").toLocal8Bit());
    const QStringList files = WriteRt4410Samples(dir.path()) + WriteKls8000Samples(dir.path());

    // The logo path mixes spaces, '#', '%', '_' and a non-ASCII letter, so path handling in the
    // generated LaTeX is exercised.
    const QString logoPath = dir.filePath("logos #2/Log\xC3\xB3 50% a_b.png");
    QDir().mkpath(QFileInfo(logoPath).absolutePath());
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    ASSERT_TRUE(logo.save(logoPath));
    VCompanyInformation company(dir.filePath("user data"));
    company.SetName("Medidas & Cia");
    company.SetLogo(logoPath);

    // The customer name holds '&', '%', '$', '#' and '_', all special to LaTeX; finding the name
    // verbatim in the extracted text shows they were printed literally.
    const QString customer = QStringLiteral("Acme & Filhos 100% $ #1 a_b");
    for (const char* name : {"rt4410_monitor.pqa", "kls8000_monitor.pqa"}) {
        SCOPED_TRACE(name);
        const VOpenedRecording opened = OpenRecording(dir.filePath(name));
        VReportFields fields = DefaultReportFields(*opened.recording, VUsersInformation(dir.filePath("user data")));
        fields.customer = customer;
        // Braces are special to LaTeX too, and the accented letter checks that UTF-8 reaches the
        // PDF intact.
        fields.operatorName = QStringLiteral("Jos\u00E9 {Silva}");
        VReportBuilder builder(*opened.recording, fields, company);
        const VReportOutcome outcome = builder.Build();
        const QString pdf = CompileReport(outcome.masterFile, {});
        const QString saved = SaveReport(pdf, dir.filePath(QString::fromLatin1(name) + ".pdf"), outcome.buildFolder);
        // SaveReport receives the build folder and is expected to remove it once the PDF is saved.
        EXPECT_FALSE(QDir(outcome.buildFolder).exists());

        const QString text = RunTool("pdftotext", {saved, "-"});
        EXPECT_TRUE(text.contains(JudgementWord(outcome.verdict)));
        EXPECT_TRUE(text.contains(customer)) << text.left(2000).toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Jos\u00E9 {Silva}")));
        // Counts only phases that both ask for a histogram and were actually judged, since only
        // those get an out-of-limits section.
        int histogramPhases = 0;
        for (const VPhaseJudgement& judgement : outcome.judgements) {
            if (judgement.histogram && judgement.result != VJudgement::NotJudged)
                ++histogramPhases;
            EXPECT_TRUE(text.contains(judgement.ruleName)) << judgement.ruleName.toStdString();
        }
        EXPECT_EQ(histogramPhases, 7); // DRP and DRC on three phases, frequency on the system
        // Each counted phase yields exactly one "Leituras fora dos limites" heading, so the two
        // counts must match.
        EXPECT_EQ(text.count(QStringLiteral("Leituras fora dos limites")), histogramPhases);
        EXPECT_TRUE(text.contains(QStringLiteral("Tens\u00E3o em regime permanente (DRP) - L3")));
        // The system-wide frequency rule must not be titled with a "System" phase suffix.
        EXPECT_FALSE(text.contains(QStringLiteral("Frequ\u00EAncia - System")));
        // The logo is on the cover and in every page heading.
        EXPECT_GE(RunTool("pdfimages", {"-list", saved}).count(QStringLiteral(" image ")), 1);
    }
    // Unset so later tests in the same process do not point at this temporary folder, which is
    // deleted when `dir` goes out of scope.
    qunsetenv("GRIDSCOPE_DATA_DIR");
    qunsetenv("GRIDSCOPE_TEMP_DIR");
}

} // namespace
