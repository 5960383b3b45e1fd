// `gridscope-cli report FILE --out PATH.pdf ...`: the compliance report the report wizard builds.
#include "cli_command.h"
#include "cli_commands.h"

#include "config/company_information.h"
#include "config/folders.h"
#include "import/reader_choice.h"
#include "model/errors.h"
#include "model/number_format.h"
#include "report/report_builder.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Prefix of every stderr message this command writes, so a script reading stderr can tell which
// command spoke.
const char kPrefix[] = "gridscope-cli report: ";

// Ties one command-line option to the VReportFields member it fills. The pointer to data member
// lets the same table register the options and copy their values into the fields, without a
// separate case for each field.
struct FieldOption {
    const char* name;
    const char* description;
    QString VReportFields::*field;
};
// A row added here gives that report field an option, with `name` as both the option name and the
// lookup key when the value is applied.
const FieldOption kFieldOptions[] = {
    {"customer", "Customer company name.", &VReportFields::customer},
    {"location", "Customer monitoring location.", &VReportFields::location},
    {"site-operator", "Customer site operator.", &VReportFields::siteOperator},
    {"operator", "Operator (default: the first of the operator store).", &VReportFields::operatorName},
    {"period", "Acquisition period.", &VReportFields::period},
    {"device-name", "Device name.", &VReportFields::deviceName},
    {"connection-mode", "Connection mode.", &VReportFields::connectionMode},
    {"current-clamp", "Current clamp.", &VReportFields::currentClamp},
    {"pt-ratio", "PT ratio.", &VReportFields::ptRatio},
};

// Standard texts are LaTeX; the terminal gets them without markup.
QString PlainText(QString text)
{
    // The exact replacements run before the generic command stripping. For example, "U $\leq$
    // 1.05" first becomes "U <= 1.05"; stripping first would instead drop \leq and leave stray
    // dollar signs.
    static const std::pair<const char*, const char*> replacements[] = {
        {"$\\leq$", "<="}, {"$\\geq$", ">="}, {"\\textless", "<"}, {"\\textgreater", ">"}, {"\\%", "%"},
        {"\\&", "&"},      {"\\_", "_"},      {"\\#", "#"},        {"\\$", "$"},           {"~", " "},
    };
    for (const auto& [from, to] : replacements)
        text.replace(QLatin1String(from), QLatin1String(to));
    // Removes any remaining backslash command and the spaces after it. For example, "\textbf{DRP}"
    // becomes "{DRP}", and the brace removal below then leaves "DRP".
    static const QRegularExpression command(QStringLiteral("\\\\[a-zA-Z]+\\s*"));
    text.remove(command);
    text.remove(QLatin1Char('{'));
    text.remove(QLatin1Char('}'));
    text.remove(QLatin1Char('$'));
    // Collapses the gaps left by the removals, and the spaces that stood for "~", into single
    // spaces, and trims both ends.
    return text.simplified();
}

// NotJudged gets its own wording here; every other value is worded by JudgementWord.
QString ResultWord(VJudgement judgement)
{
    return judgement == VJudgement::NotJudged ? QStringLiteral("not judged") : JudgementWord(judgement);
}

// Fixed decimals with '.' as the separator, so the printed numbers read the same whatever the
// locale.
QString Number(double value, int decimals)
{
    return FormatFixed(value, decimals, QLatin1Char('.'));
}

// One text line per rule and phase. A non-empty reason means the rule could not be judged, so the
// line ends with that reason and carries no numbers.
QString JudgementLine(const VPhaseJudgement& j)
{
    QString line = PlainText(j.ruleName);
    if (!j.phase.isEmpty())
        line += QLatin1Char(' ') + j.phase;
    line += QStringLiteral(": ") + ResultWord(j.result);
    if (!j.reason.isEmpty())
        return line + QStringLiteral(" (") + j.reason + QLatin1Char(')');
    // Only "pu" is printed as a spaced unit; any other unit is shown as a percent sign.
    const QString unit = j.unit == QLatin1String("pu") ? QStringLiteral(" pu") : QStringLiteral("%");
    // Histogram rules report the share of samples outside the limit, e.g. "1.23% outside (limit
    // 5.0%), 12 of 1008 samples outside"; other rules report their P95 against the limit.
    if (j.histogram)
        line += QStringLiteral(", %1% outside (limit %2%), %3 of %4 samples outside")
                    .arg(Number(j.value, 2), Number(j.limit, 1))
                    .arg(j.outer)
                    .arg(j.samples);
    else
        line += QStringLiteral(", P95 %1%2 (limit below %3%2), %4 samples")
                    .arg(Number(j.value, 2), unit, Number(j.limit, 2))
                    .arg(j.samples);
    return line;
}

// Carries the same data as the text line, but keeps every key and uses null instead of leaving
// text out: phase is null when empty, value and outer are null when not judged, and reason is null
// when judged.
QJsonObject JudgementJson(const VPhaseJudgement& j)
{
    const bool judged = j.reason.isEmpty();
    return QJsonObject{
        {QStringLiteral("name"), PlainText(j.ruleName)},
        {QStringLiteral("measurement"), j.measurement},
        {QStringLiteral("phase"), j.phase.isEmpty() ? QJsonValue() : QJsonValue(j.phase)},
        {QStringLiteral("kind"), j.histogram ? QStringLiteral("histogram") : QStringLiteral("indicator")},
        {QStringLiteral("result"), ResultWord(j.result)},
        {QStringLiteral("value"), judged ? QJsonValue(j.value) : QJsonValue()},
        {QStringLiteral("limit"), j.limit},
        {QStringLiteral("unit"), j.unit},
        {QStringLiteral("samples"), j.samples},
        {QStringLiteral("outer"), j.histogram && judged ? QJsonValue(j.outer) : QJsonValue()},
        {QStringLiteral("reason"), judged ? QJsonValue() : QJsonValue(j.reason)},
    };
}

// Copies the build's .tex and .csv files into `folder`.
void KeepTex(const VReportOutcome& outcome, const QString& folder)
{
    // mkpath also succeeds when the folder already exists, so a rerun into the same DIR works.
    if (!QDir().mkpath(folder))
        throw VError(QStringLiteral("%1: cannot make the folder").arg(folder));
    for (const QString& file : outcome.generatedFiles) {
        const QString target = QDir(folder).filePath(QFileInfo(file).fileName());
        // QFile::copy does not overwrite an existing target, so the old copy is removed first; a
        // rerun therefore replaces the earlier files.
        QFile::remove(target);
        if (!QFile::copy(file, target))
            throw VError(QStringLiteral("%1: cannot copy %2 there").arg(folder, QFileInfo(file).fileName()));
    }
    // The master needs the logo beside it.
    const QDir build(outcome.buildFolder);
    // Unlike the .tex and .csv files, a failed logo copy is ignored and does not stop the command.
    for (const QString& logo : build.entryList({QStringLiteral("logo.*")}, QDir::Files)) {
        QFile::remove(QDir(folder).filePath(logo));
        QFile::copy(build.filePath(logo), QDir(folder).filePath(logo));
    }
}

} // namespace

// Returns kExitUsage for bad arguments and kExitFailure when any error is thrown. It returns
// kExitOk once the report is built, even when the verdict is a failure.
int RunReport(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Builds the PRODIST compliance report of a monitoring recording as a PDF.\n"
        "Exit codes: 0 report built (whatever its verdict), 1 cannot be built, 2 usage."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("out"), QStringLiteral("The PDF to write (its extension becomes .pdf)."), QStringLiteral("PATH")},
        {QStringLiteral("keep-tex"), QStringLiteral("Copy the generated .tex and histogram .csv files into DIR."), QStringLiteral("DIR")},
        {QStringLiteral("no-compile"), QStringLiteral("Stop before pdflatex; nothing is written to --out.")},
        {QStringLiteral("standard"), QStringLiteral("A standard file instead of the shipped prodist_partial.xml."), QStringLiteral("FILE")},
        {QStringLiteral("json"), QStringLiteral("Print one JSON object instead of text.")},
    });
    // Each field option takes a TEXT value.
    for (const FieldOption& option : kFieldOptions)
        parser.addOption({QString::fromLatin1(option.name), QString::fromLatin1(option.description), QStringLiteral("TEXT")});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A monitoring recording (.pqa)."));
    // When ParseCommand yields an exit code, the command stops with it and nothing else runs.
    if (const std::optional<int> exit = ParseCommand(parser, arguments, kPrefix))
        return *exit;
    const QStringList positional = parser.positionalArguments();
    // The checks run in order and only the first failure is reported. For example, "--out
    // reports/" or "--out .pdf" has an empty base name and is rejected.
    QString usage;
    if (positional.size() != 1)
        usage = QStringLiteral("expected one recording file");
    else if (parser.value(QStringLiteral("out")).isEmpty())
        usage = QStringLiteral("--out PATH.pdf is required");
    else if (QFileInfo(parser.value(QStringLiteral("out"))).completeBaseName().isEmpty())
        usage = QStringLiteral("--out needs a file name, not a folder: ") + parser.value(QStringLiteral("out"));
    if (!usage.isEmpty()) {
        CliErr() << kPrefix << usage << '\n' << parser.helpText();
        return kExitUsage;
    }

    const QString path = positional.first();
    const QString file = QFileInfo(path).fileName();
    // Declared outside the try so the handlers can name or remove its build folder; if the error
    // comes before Build, it still holds its default value.
    VReportOutcome outcome;
    try {
        const VOpenedRecording opened = OpenRecording(path);
        const VPowerQuality& recording = *opened.recording;
        // Only recordings whose ReportFlag is set can be reported. The message names the binary
        // data type, or "CSV" for other recordings.
        if (!recording.ReportFlag())
            throw VError(QStringLiteral("%1: a %2 recording; the compliance report needs a monitoring recording "
                                        "(record type 0x14, \"Monitor\")")
                             .arg(file, recording.IsBinaryRecording() ? QStringLiteral("\"%1\"").arg(recording.SystemInfo().dataType)
                                                                       : QStringLiteral("CSV")));
        // The warning appears only when company.info loads and names a logo that is not a file;
        // the report is still built.
        VCompanyInformation company;
        if (company.Load(QStringLiteral("company.info")) && !company.GetLogoPath(false).isEmpty() &&
            !QFileInfo(company.GetLogoPath(false)).isFile())
            CliErr() << kPrefix << "warning: the company logo " << company.GetLogoPath(false) << " is missing\n";
        VUsersInformation operators;
        operators.Load(QStringLiteral("users.info"));
        // The defaults come from the recording and the operator store. An option overrides its
        // field whenever it is set, even with empty text.
        VReportFields fields = DefaultReportFields(recording, operators);
        for (const FieldOption& option : kFieldOptions)
            if (parser.isSet(QString::fromLatin1(option.name)))
                fields.*option.field = parser.value(QString::fromLatin1(option.name));

        // Each notice is printed with the data folder prepended, naming the file that replaced a
        // shipped one.
        for (const QString& overridden : VSystemFolders::Instance().TakeOverrideNotice())
            CliErr() << kPrefix << "note: " << VSystemFolders::Instance().GetDataFolder() + overridden
                     << " overrides the shipped file of that name\n";

        VReportBuilder builder(recording, fields, company);
        if (parser.isSet(QStringLiteral("standard")))
            builder.SetStandardFile(parser.value(QStringLiteral("standard")));
        outcome = builder.Build();
        for (const QString& note : outcome.notes)
            CliErr() << kPrefix << "warning: " << PlainText(note) << '\n';
        // Flushed here so the build warnings are out before compiling starts.
        CliErr().flush();
        // The copy is made before compiling, so the files are kept even when the compile then
        // fails.
        if (parser.isSet(QStringLiteral("keep-tex")))
            KeepTex(outcome, parser.value(QStringLiteral("keep-tex")));
        // With --no-compile the build folder is removed and nothing is written to --out, but the
        // verdict and rules are still printed below.
        if (!parser.isSet(QStringLiteral("no-compile"))) {
            const QString pdf = CompileReport(outcome.masterFile, CompileOptionsFromSettings());
            const QString out = parser.value(QStringLiteral("out"));
            // Creates the folder for --out if it is missing; its result is not checked, and
            // SaveReport is also given the build folder.
            QDir().mkpath(QFileInfo(out).absolutePath());
            SaveReport(pdf, out, outcome.buildFolder);
        } else {
            RemoveBuildFolder(outcome.buildFolder);
        }
    } catch (const VCompileError& error) {
        // A failed compile keeps its folder for inspection.
        CliErr() << kPrefix << error.Message() << "\nThe generated files are kept in " << outcome.buildFolder << '\n';
        // Only this handler leaves the build folder in place.
        return kExitFailure;
    } catch (const VError& error) {
        RemoveBuildFolder(outcome.buildFolder);
        CliErr() << kPrefix << error.Message() << '\n';
        return kExitFailure;
    } catch (const std::exception& error) {
        RemoveBuildFolder(outcome.buildFolder);
        // The path is added because a generic exception message may not name the recording.
        CliErr() << kPrefix << path << ": " << error.what() << '\n';
        return kExitFailure;
    }

    // With --json, stdout holds one indented object with verdict, rules and notes, and nothing
    // else.
    if (parser.isSet(QStringLiteral("json"))) {
        QJsonArray rules;
        for (const VPhaseJudgement& judgement : outcome.judgements)
            rules.append(JudgementJson(judgement));
        QJsonArray notes;
        for (const QString& note : outcome.notes)
            notes.append(PlainText(note));
        CliOut() << QJsonDocument(QJsonObject{{QStringLiteral("verdict"), JudgementWord(outcome.verdict)},
                                              {QStringLiteral("rules"), rules},
                                              {QStringLiteral("notes"), notes}})
                        .toJson(QJsonDocument::Indented);
    } else {
        // Text output: the verdict, then one indented line per rule and phase, then the notes.
        CliOut() << "Verdict: " << JudgementWord(outcome.verdict) << '\n';
        for (const VPhaseJudgement& judgement : outcome.judgements)
            CliOut() << "  " << JudgementLine(judgement) << '\n';
        for (const QString& note : outcome.notes)
            CliOut() << "Note: " << PlainText(note) << '\n';
    }
    CliOut().flush();
    // Reached only after the report was built.
    return kExitOk;
}
