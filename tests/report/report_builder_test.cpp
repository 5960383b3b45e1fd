/*
 * Builds whole reports from recordings through VReportBuilder, in a fixture that gives every test
 * its own data folder. The shipped LaTeX templates and event descriptions are copied in, and a
 * three-rule standard is written beside them. Build returns a VReportOutcome with the overall
 * verdict, one judgement per rule and phase, notes, the build folder, the master file and the
 * generated files, which FileWith searches by content. Tests check verdicts, escaping, units,
 * locale handling and unjudged phases, and that failed or cancelled builds leave no folder behind.
 */
#include "report_fixtures.h"

#include "config/company_information.h"
#include "config/folders.h"
#include "model/errors.h"
#include "report/report_builder.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Rule 1 is relative, so its limits scale with the nominal voltage: 1.05 * 220 = 231 V. The
// samples value is the share of readings allowed outside the limits, so 1008 readings allow 0.03 *
// 1008 = 30.24. Only rule 1 asks for a histogram.
const QByteArray kRules = R"(<?xml version="1.0" encoding="UTF-8"?>
<standard>
  <rule meas="1" name="Tens&#227;o"><description>band</description><histogram>true</histogram><type>relative</type>
    <limitSup>1.05</limitSup><limitInf>0.9182</limitInf><samples>0.03</samples><xlabel>V</xlabel><indicator>TL</indicator></rule>
  <rule meas="20" name="DTT"><description>thd</description><histogram>false</histogram><type>absolute</type>
    <limitSup>0.10</limitSup><limitInf>0</limitInf><samples>0.05</samples><xlabel>x</xlabel><indicator>DTT95</indicator></rule>
  <rule meas="19" name="Pst"><description>flicker</description><histogram>false</histogram><type>absolute</type>
    <limitSup>0.01</limitSup><limitInf>0</limitInf><samples>0.05</samples><xlabel>x</xlabel><indicator>Pst95</indicator></rule>
</standard>
)";

// A data folder with the shipped templates and descriptions and a standard of its own.
class ReportBuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test before its body when the folder or the shipped data is
        // missing.
        ASSERT_TRUE(root_.isValid());
        const QString shipped = VSystemFolders::Instance().GetShippedDataFolder();
        ASSERT_FALSE(shipped.isEmpty());
        data_ = root_.filePath(QStringLiteral("data"));
        // Copies each template file by name into the test's own tex_templates folder, so a test
        // may overwrite one without touching the shipped copy.
        QDirIterator it(shipped + QStringLiteral("tex_templates"), QDir::Files);
        while (it.hasNext()) {
            const QString file = it.next();
            WriteFile(data_ + QStringLiteral("/tex_templates/") + QFileInfo(file).fileName(), ReadFile(file));
        }
        WriteFile(data_ + QStringLiteral("/event_description.xml"), ReadFile(shipped + QStringLiteral("event_description.xml")));
        WriteFile(data_ + QStringLiteral("/prodist_partial.xml"), kRules);
        // The report folder is only a path here; the build folders appear inside it.
        reports_ = root_.filePath(QStringLiteral("reports"));
    }

    // Makes a new builder for each call, using the fixture's folders; fields default to empty.
    VReportOutcome Build(const VPowerQuality& recording, VReportFields fields = {})
    {
        VReportBuilder builder(recording, std::move(fields), company_);
        builder.SetDataFolder(data_);
        builder.SetReportFolder(reports_);
        return builder.Build();
    }

    // Returns the first generated file whose bytes contain the text, or an empty array when none
    // does.
    static QByteArray FileWith(const VReportOutcome& outcome, const char* text)
    {
        for (const QString& file : outcome.generatedFiles) {
            const QByteArray bytes = ReadFile(file);
            if (bytes.contains(text))
                return bytes;
        }
        return {};
    }

    QTemporaryDir root_;
    QString data_;
    QString reports_;
    VCompanyInformation company_{QDir::tempPath()};
};

TEST_F(ReportBuild, VerdictFromThePhases)
{
    struct Case {
        const char* what;
        std::function<double(int, int, int)> value;
        VJudgement verdict;
    };
    // Each value function receives the measurement id, the phase and the reading index, so a case
    // can change one phase of one rule.
    const Case cases[] = {
        {"all pass", GoodValue, VJudgement::Passed},
        // 31 of 1008 readings above 231 V: 30.24 allowed.
        {"one voltage phase fails", [](int id, int p, int i) { return id == 1 && p == 1 && i < 31 ? 240.0 : GoodValue(id, p, i); },
         VJudgement::Failed},
        {"30 readings outside pass", [](int id, int p, int i) { return id == 1 && p == 1 && i < 30 ? 240.0 : GoodValue(id, p, i); },
         VJudgement::Passed},
        {"one indicator phase fails", [](int id, int p, int i) { return id == 20 && p == 2 ? 12.0 : GoodValue(id, p, i); },
         VJudgement::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto recording = MonitorRecording(1008, c.value);
        const VReportOutcome outcome = Build(*recording);
        EXPECT_EQ(outcome.verdict, c.verdict);
        // Three rules times three phases give nine judgements.
        EXPECT_EQ(outcome.judgements.size(), 9u);
        EXPECT_TRUE(outcome.notes.isEmpty()) << outcome.notes.join('\n').toStdString();
        // Each case builds into a fresh folder, which is removed before the next case.
        RemoveBuildFolder(outcome.buildFolder);
    }
}

TEST_F(ReportBuild, PiecesOfOneBuild)
{
    auto recording = MonitorRecording(1008, GoodValue);
    recording->AddEvent(27, 0, QStringLiteral("06/03/2024 03:40:00"), QStringLiteral("00:00:02"), 104.0f);
    recording->AddEvent(30, 1, QStringLiteral("2024/03/07 00:00:00"), QString(), 9.0f);
    // The replaced description file knows only type 27, so the event of type 30 takes the
    // fallback.
    WriteFile(data_ + QStringLiteral("/event_description.xml"),
              R"(<eventDescription><event type="27" name="Afundamento"><description>texto</description></event></eventDescription>)");
    VReportFields fields;
    fields.customer = QStringLiteral("Acme & Sons 100% $ #1 a_b");
    const VReportOutcome outcome = Build(*recording, fields);

    QDir folder(outcome.buildFolder);
    EXPECT_TRUE(folder.exists());
    EXPECT_TRUE(outcome.masterFile.startsWith(outcome.buildFolder));
    // three histogram pieces with their data files
    EXPECT_EQ(folder.entryList({QStringLiteral("*.csv")}).size(), 3);
    const QByteArray cover = FileWith(outcome, "Empresa");
    EXPECT_TRUE(cover.contains("Acme \\& Sons 100\\% \\$ \\#1 a\\_b")) << cover.constData();
    // No placeholder marker may survive on the cover.
    EXPECT_FALSE(cover.contains("(-")) << cover.constData();

    // Every indicator row states its own tolerance, in the unit of its quantity.
    const QByteArray summary = FileWith(outcome, "Resumo dos resultados");
    // 0.10 is written as 10 percent for DTT, and the voltage tolerance is the 231 V from the
    // relative rule. Each appears once per phase.
    EXPECT_EQ(summary.count("DTT95 $\\leq$ 10\\%"), 3);
    EXPECT_EQ(summary.count("Pst95 $\\leq$ 1.00 pu"), 3);
    EXPECT_EQ(summary.count("TL $\\leq$ 231V"), 3);
    EXPECT_EQ(summary.count("Lista de Eventos"), 1);
    const QByteArray pst = FileWith(outcome, "subsection{Pst - L1}");
    EXPECT_TRUE(pst.contains(" pu")) << pst.constData();
    EXPECT_FALSE(pst.contains("\\%")) << pst.constData();

    // A known event type takes its description; another falls back to its name and no text.
    EXPECT_TRUE(FileWith(outcome, "Afundamento L1").contains("06/03/2024 03:40:00"));
    const QByteArray fallback = FileWith(outcome, "Rapid Voltage Changes L2");
    EXPECT_TRUE(fallback.contains("07/03/2024")) << fallback.constData();
    // The date is rewritten day first, and the fallback shows no time of day.
    EXPECT_FALSE(fallback.contains("07/03/2024 00:00")) << fallback.constData();

    // Labels and names keep counting in a second build, in a folder of its own.
    const VReportOutcome second = Build(*recording, fields);
    EXPECT_NE(second.buildFolder, outcome.buildFolder);
    EXPECT_TRUE(QFileInfo::exists(outcome.masterFile));
    // "file_" is five characters, so mid(5) reads the file number. The second build's master file
    // must be numbered above every file of the first build.
    EXPECT_GT(QFileInfo(second.masterFile).completeBaseName().mid(5).toInt(),
              QFileInfo(outcome.generatedFiles.last()).completeBaseName().mid(5).toInt());
    RemoveBuildFolder(outcome.buildFolder);
    RemoveBuildFolder(second.buildFolder);
    EXPECT_FALSE(QFileInfo::exists(outcome.buildFolder));
}

TEST_F(ReportBuild, HistogramNumbersUseDotsOthersTheLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Measurement 20 gets 2.5 on every reading, giving a known value to look for in its table.
    const auto recording = MonitorRecording(1008, [](int id, int p, int i) { return id == 20 ? 2.5 : GoodValue(id, p, i); });
    const VReportOutcome outcome = Build(*recording);
    QLocale::setDefault(saved);
    const QByteArray histogram = FileWith(outcome, "subsection{Tens");
    const QString text = QString::fromUtf8(histogram);
    // The histogram piece writes numbers with a dot and three decimals despite the comma locale,
    // while the DTT table uses the locale's comma.
    EXPECT_TRUE(text.contains(QRegularExpression("M\u00E9dia & 2[0-9][0-9]\\.[0-9]{3}\\\\"))) << histogram.constData();
    EXPECT_TRUE(text.contains(QRegularExpression("\\\\def\\\\gsFirst\\{[0-9]+\\.[0-9]+\\}"))) << histogram.constData();
    EXPECT_TRUE(text.contains("Parcela fora dos limites & 0.0\\%")) << histogram.constData();
    const QByteArray table = FileWith(outcome, "subsection{DTT - L1}");
    EXPECT_TRUE(table.contains("2,50\\%")) << table.constData();
    RemoveBuildFolder(outcome.buildFolder);
}

TEST_F(ReportBuild, OpenCases)
{
    // No flicker measurement; phase L3 of the voltage without samples; 500 readings at 5 min.
    auto recording = std::make_unique<VPowerQuality>();
    // Start and end are counted in days, so 500 readings of 300 s add 500 * 300 / 86400; the notes
    // report this as 500 readings at 5 min.
    recording->SystemInfo().nominalVoltage = 220.0;
    recording->SystemInfo().namingKind = 1;
    recording->SystemInfo().start = 45355.0;
    recording->SystemInfo().end = 45355.0 + 500 * 300.0 / 86400.0;
    std::vector<float> volts(500, 220.0f), thd(500, 2.0f);
    for (int p = 0; p < 2; ++p)
        recording->AddSamples(1, p, volts.data(), 500);
    // Asking for the series creates an empty average series, so phase L3 exists without samples.
    recording->Series(1, 2, VStatistic::Average);
    recording->AddSamples(20, 0, thd.data(), 500);

    const VReportOutcome outcome = Build(*recording);
    EXPECT_EQ(outcome.verdict, VJudgement::Passed);
    // Three voltage phases, one DTT phase and one entry for the absent flicker rule.
    ASSERT_EQ(outcome.judgements.size(), 5u);
    const VPhaseJudgement& empty = outcome.judgements[2];
    EXPECT_EQ(empty.phase, QStringLiteral("L3"));
    EXPECT_EQ(empty.result, VJudgement::NotJudged);
    EXPECT_EQ(empty.reason, QStringLiteral("the phase has no samples"));
    const VPhaseJudgement& skipped = outcome.judgements[4];
    EXPECT_EQ(skipped.result, VJudgement::NotJudged);
    // The missing measurement gives a judgement with no phase, covering the whole rule.
    EXPECT_TRUE(skipped.phase.isEmpty());
    EXPECT_TRUE(skipped.reason.contains(QStringLiteral("no Flicker measurement"))) << skipped.reason.toStdString();

    const QString notes = outcome.notes.join('\n');
    EXPECT_TRUE(notes.contains(QStringLiteral("rule \"Pst\""))) << notes.toStdString();
    EXPECT_TRUE(notes.contains(QStringLiteral("500 readings at an interval of 5 min"))) << notes.toStdString();
    const QByteArray cover = FileWith(outcome, "Empresa");
    EXPECT_TRUE(cover.contains("500 leituras com intervalo de 5 min")) << cover.constData();
    EXPECT_TRUE(cover.contains("\xE2\x80\x9CPst\xE2\x80\x9D n\xC3\xA3o foi avaliada")) << cover.constData();
    const QByteArray summary = FileWith(outcome, "Resumo dos resultados");
    // Two not-judged marks: one for phase L3 and one for the flicker rule.
    EXPECT_EQ(summary.count("N\xC3\x83O AVALIADO"), 2);
    RemoveBuildFolder(outcome.buildFolder);

    // Nothing judged at all: the verdict says so.
    auto bare = std::make_unique<VPowerQuality>();
    bare->SystemInfo().nominalVoltage = 220.0;
    // There is only an empty series, so no phase of any rule has samples.
    bare->Series(1, 0, VStatistic::Average);
    const VReportOutcome none = Build(*bare);
    EXPECT_EQ(none.verdict, VJudgement::NotJudged);
    EXPECT_TRUE(none.notes.join('\n').contains(QStringLiteral("no phase of any rule could be judged")));
    EXPECT_TRUE(FileWith(none, "Parecer").contains("N\xC3\x83O AVALIADO"));
    RemoveBuildFolder(none.buildFolder);
}

TEST_F(ReportBuild, FailuresLeaveNoFolder)
{
    const auto recording = MonitorRecording(1008, GoodValue);
    struct Case {
        const char* what;
        QString file;
        QByteArray content;
        QString message;
    };
    // Each case breaks one data file: a rule without a description, an event without a type, or a
    // list template without markers. The message must name the file and the place.
    const Case cases[] = {
        {"standard", QStringLiteral("prodist_partial.xml"), "<standard><rule meas=\"1\" name=\"V\"/></standard>",
         QStringLiteral("prodist_partial.xml: rule 1 \"V\": no \"description\" element")},
        {"descriptions", QStringLiteral("event_description.xml"), "<eventDescription><event name=\"x\"/></eventDescription>",
         QStringLiteral("event_description.xml: description 1: the \"type\" attribute is no integer")},
        {"list template", QStringLiteral("tex_templates/histograms.tex"), "\\input{(-HistogramFile-)}\r\n",
         QStringLiteral("histograms.tex: the template has no")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = data_ + QLatin1Char('/') + c.file;
        // The original bytes are written back after each case, so later cases start from working
        // files.
        const QByteArray saved = ReadFile(path);
        WriteFile(path, c.content);
        try {
            Build(*recording);
            ADD_FAILURE() << "built";
        } catch (const VError& error) {
            EXPECT_TRUE(error.Message().startsWith(c.message)) << error.what();
        }
        WriteFile(path, saved);
        // The failed build must have removed its folder.
        EXPECT_TRUE(QDir(reports_).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    }

    VReportBuilder builder(*recording, {}, company_);
    builder.SetDataFolder(data_);
    builder.SetReportFolder(reports_);
    // The callback receives the progress so far and a total; returning false once done reaches 3
    // cancels the build with VCancelled.
    builder.SetProgress([](qint64 done, qint64) { return done < 3; });
    EXPECT_THROW(builder.Build(), VCancelled);
    EXPECT_TRUE(QDir(reports_).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());

    // A recording with nothing in it is refused with VError.
    VPowerQuality nothing;
    EXPECT_THROW(Build(nothing), VError);
}

} // namespace
