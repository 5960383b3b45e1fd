/*
 * Builds a LaTeX power-quality report for one recording, judged against the rules of a standard
 * file, and returns the list of generated files plus a verdict. Build makes a temporary build
 * folder and loads each piece from its template in the data folder. It then fills the cover,
 * heading, hyperlink and one piece per event, walks every rule and every phase of the matching
 * measurement, and writes a histogram piece or an indicator table per judged phase. Each phase
 * also adds a summary row. Finally the section lists, signature and master file are written; the
 * folder is kept only when every step succeeded. The Run struct carries the per-build state,
 * including file naming and progress/cancellation.
 */
#include "report_builder.h"

#include "event_descriptions.h"
#include "histogram.h"
#include "latex_pieces.h"
#include "standard.h"

#include "config/company_information.h"
#include "config/folders.h"
#include "model/datetime.h"
#include "model/errors.h"
#include "model/number_format.h"
#include "model/power_quality.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>

namespace {

// Number of bins handed to VHistogram::Build for every histogram rule.
constexpr int kHistogramBins = 14;
// 1008 readings of 600 s each span 604800 s, that is seven days; the campaign check compares the
// recording with these two values.
constexpr int kCampaignReadings = 1008;
constexpr double kCampaignIntervalSeconds = 600.0;

// LaTeX-ready result words for the pieces; kNotJudged is also the fallback for both result helpers
// below.
const QString kApproved = QStringLiteral("\\textcolor{aoenglish}{APROVADO}");
const QString kFailed = QStringLiteral("\\textcolor{red}{REPROVADO}");
const QString kNotJudged = QStringLiteral("\\textcolor{gray}{N\u00C3O AVALIADO}");
const QString kLeq = QStringLiteral("$\\leq$");

// Full coloured result word for a histogram or table piece and for the signature; any value
// outside the three cases also yields kNotJudged.
QString ResultText(VJudgement judgement)
{
    switch (judgement) {
    case VJudgement::Passed: return kApproved;
    case VJudgement::Failed: return kFailed;
    case VJudgement::NotJudged: break;
    }
    return kNotJudged;
}

// Short coloured result for a summary row; a phase that was not judged still gets the long
// not-judged text.
QString ShortResultText(VJudgement judgement)
{
    switch (judgement) {
    case VJudgement::Passed: return QStringLiteral("\\textcolor{aoenglish}{OK}");
    case VJudgement::Failed: return QStringLiteral("\\textcolor{red}{NOK}");
    case VJudgement::NotJudged: break;
    }
    return kNotJudged;
}

// Flicker (Pst) is a per-unit quantity; the other indicators are percentages.
bool PerUnit(int measurementId)
{
    // Only this id is treated as per unit; every other measurement id is formatted as a
    // percentage.
    return measurementId == 19;
}

// English text goes into the outcome's reasons, Portuguese text into the report's summary rows.
struct ProblemText {
    QString english;
    QString portuguese;
};

// VHistogramProblem::None, and any value not listed, gives two empty texts; callers only ask for a
// real problem.
ProblemText Describe(VHistogramProblem problem)
{
    switch (problem) {
    case VHistogramProblem::NoSamples:
        return {QStringLiteral("the phase has no samples"), QStringLiteral("a fase n\u00E3o tem amostras")};
    case VHistogramProblem::EqualLimits:
        return {QStringLiteral("the lower and upper limits are equal"),
                QStringLiteral("os limites inferior e superior s\u00E3o iguais")};
    case VHistogramProblem::InvertedLimits:
        return {QStringLiteral("the lower limit lies above the upper limit"),
                QStringLiteral("o limite inferior est\u00E1 acima do superior")};
    case VHistogramProblem::NoInnerBins:
        return {QStringLiteral("no histogram bin is left between the limits"),
                QStringLiteral("nenhuma classe do histograma fica entre os limites")};
    case VHistogramProblem::None: break;
    }
    return {};
}

// Folds one phase result into the overall verdict: Failed always wins, Passed only lifts
// NotJudged, and NotJudged changes nothing. Example: Passed, NotJudged, Failed gives Passed,
// Passed, Failed.
void Combine(VJudgement& verdict, VJudgement phase)
{
    if (phase == VJudgement::Failed)
        verdict = VJudgement::Failed;
    else if (phase == VJudgement::Passed && verdict == VJudgement::NotJudged)
        verdict = VJudgement::Passed;
}

// User text for a cell: escaped, and a blank for the empty text (which would leave the
// placeholder standing in the output).
QString UserText(const QString& text)
{
    // The blank test runs on the escaped text, so whitespace-only input also becomes a single
    // space rather than leaving the placeholder in place.
    const QString escaped = LatexEscape(text);
    return escaped.trimmed().isEmpty() ? QStringLiteral(" ") : escaped;
}

// A LaTeX-ready text of the data files; a blank for the empty text.
QString DataText(const QString& text)
{
    // Not escaped: the text from the data files is used as LaTeX already.
    return text.trimmed().isEmpty() ? QStringLiteral(" ") : text;
}

// A row without a piece of its own links to the section its piece would be in (labels of the
// shipped master template; another template shows "??" there).
QString SectionLabel(const VRule& rule)
{
    // Histogram rules point to the histogram section, indicator rules to the indicator section.
    return rule.histogram ? QStringLiteral("gs:histograms") : QStringLiteral("gs:indicators");
}

QString Minutes(double seconds)
{
    // Converts seconds to minutes rounded to one decimal: 605 s gives 605 / 6 = 100.83, rounded to
    // 101, divided by 10 = 10.1; 600 s gives 10. The text always uses '.'; the Portuguese note
    // swaps it later.
    return FormatGeneral(std::round(seconds / 6.0) / 10.0, QLatin1Char('.'));
}

} // namespace

// Choices offered for the connection mode; the first entry is the default in DefaultReportFields.
const QStringList& ReportConnectionModes()
{
    static const QStringList modes{
        QStringLiteral("3P WYE"),         QStringLiteral("3P IT"),          QStringLiteral("1P + NEUTRAL"),
        QStringLiteral("3P DELTA"),       QStringLiteral("1P SPLIT PHASE"), QStringLiteral("1P IT NO NEUTRAL"),
        QStringLiteral("3P HIGH LEG"),    QStringLiteral("3P OPEN LEG"),    QStringLiteral("2.5 - ELEMENT"),
        QStringLiteral("2 - ELEMENT")};
    return modes;
}

// Choices offered for the current clamp; the first entry is the default in DefaultReportFields.
const QStringList& ReportCurrentClamps()
{
    static const QStringList clamps{
        QStringLiteral("Flex 3000 A"), QStringLiteral("Flex 6000 A"), QStringLiteral("Clamp 1000 A"),
        QStringLiteral("Clamp 500 A"), QStringLiteral("Clamp 200 A"), QStringLiteral("Clamp 100 A"),
        QStringLiteral("Clamp 40 A"),  QStringLiteral("Clamp 20 A"),  QStringLiteral("Clamp 10 A"),
        QStringLiteral("Clamp 5 A"),   QStringLiteral("Custom")};
    return clamps;
}

// Editable starting values for the report form; most are sample texts the user is expected to
// replace.
VReportFields DefaultReportFields(const VPowerQuality& recording, const VUsersInformation& operators)
{
    VReportFields fields;
    fields.customer = QStringLiteral("Customer Name");
    fields.location = QStringLiteral("Monitoring Location");
    fields.siteOperator = QStringLiteral("Site Operator");
    // The first user of the list becomes the operator; with no user the name stays empty and later
    // prints as a blank through UserText.
    const QStringList names = operators.GetUsers(true);
    fields.operatorName = names.isEmpty() ? QString() : names.first();
    fields.deviceName = QStringLiteral("Device Name");
    fields.connectionMode = ReportConnectionModes().first();
    fields.currentClamp = ReportCurrentClamps().first();
    fields.ptRatio = QStringLiteral("1");
    // For this model the period comes from the recording's own start and end times.
    if (recording.Model() == VAnalyzerModel::KLS8000) {
        fields.deviceType = QStringLiteral("KLS8000");
        fields.period = VDateTime::DateTimeToString(recording.SystemInfo().start) + QStringLiteral(" - ") +
                        VDateTime::DateTimeToString(recording.SystemInfo().end);
    } else {
        fields.deviceType = QStringLiteral("RU-4410");
        fields.period = QStringLiteral("01/09/2017 13:30:00 - 08/09/2017 13:30:00");
    }
    return fields;
}

// The same three words as ResultText, without the LaTeX colour commands.
QString JudgementWord(VJudgement judgement)
{
    switch (judgement) {
    case VJudgement::Passed: return QStringLiteral("APROVADO");
    case VJudgement::Failed: return QStringLiteral("REPROVADO");
    case VJudgement::NotJudged: break;
    }
    return QStringLiteral("N\u00C3O AVALIADO");
}

VReportBuilder::VReportBuilder(const VPowerQuality& recording, VReportFields fields, const VCompanyInformation& company)
    : recording_(recording), fields_(std::move(fields)), company_(company)
{
}

// A data folder set on the builder overrides the system data folder for templates, the standard
// file and the event descriptions.
QString VReportBuilder::DataFile(const QString& relative) const
{
    if (!dataFolder_.isEmpty())
        return QDir(dataFolder_).filePath(relative);
    return VSystemFolders::Instance().GetDataFile(relative);
}

// The state of one build.
struct VReportBuilder::Run {
    // State of one Build call; it lives on Build's stack and is gone when Build returns or throws.
    Run(const VReportBuilder& builder, const VPowerQuality& recorded, QString buildFolder)
        : owner(builder), recording(recorded), folder(std::move(buildFolder))
    {
    }
    // Used for the progress callback and for the data folder when loading templates.
    const VReportBuilder& owner;
    const VPowerQuality& recording;
    QString folder;
    VReportOutcome outcome;
    double nominalVoltage = 0.0;
    double nominalFrequency = 0.0;
    // Decimal point for numbers shown in summary rows and Portuguese notes; histogram pieces use
    // '.' instead.
    QChar point = DisplayDecimalPoint();
    qint64 done = 0;
    // Starts at 1 so the progress callback never sees a zero total; Build sets the real count
    // before the first Step.
    qint64 total = 1;
    QStringList reportNotes; // Portuguese, LaTeX-ready

    // Every name made here is unique in the build folder and recorded in generatedFiles, so
    // templates and CSV files made this way are all listed in the outcome.
    QString NewName(const QString& extension)
    {
        const QString name = VUniqueFileName::Instance().MakeName(extension, folder);
        outcome.generatedFiles << name;
        return name;
    }

    // Counts one unit of work; a callback that returns false cancels the build by throwing
    // VCancelled, which also discards the temporary build folder.
    void Step()
    {
        ++done;
        if (owner.progress_ && !owner.progress_(done, total))
            throw VCancelled();
    }

    // Piece must be constructible from a file name and expose kTemplate, the template's name
    // relative to the data folder.
    template <typename Piece>
    std::unique_ptr<Piece> Load()
    {
        auto piece = std::make_unique<Piece>(NewName(QStringLiteral(".tex")));
        piece->Load(owner.DataFile(QString::fromLatin1(Piece::kTemplate)));
        return piece;
    }

    QString PhaseTitle(const VRule& rule, const VMeasurement& measurement, const VPhase& phase) const
    {
        // A measurement with at most one phase shows the bare rule name; otherwise the phase name
        // is appended, for example "rule - phase".
        if (measurement.PhaseCount() <= 1)
            return rule.name;
        return rule.name + QStringLiteral(" - ") +
               VPqaNames::Instance().PhaseName(phase.Number(), recording.SystemInfo().namingKind);
    }

    QString LimitText(const VRule& rule, float limit, QChar decimal) const
    {
        // Relative limits are scaled by the nominal voltage and shown without decimals: 0.92 with
        // 127 V is about 116.84, shown as 117V. Absolute limits are shown with one decimal in Hz,
        // such as 59.9Hz.
        if (rule.IsRelative())
            return FormatFixed(double(limit) * nominalVoltage, 0, decimal) + QLatin1Char('V');
        return FormatFixed(double(limit), 1, decimal) + QStringLiteral("Hz");
    }

    QString HistogramTolerance(const VRule& rule) const
    {
        // Produces "lower ≤ indicator ≤ upper" with both limits formatted by LimitText and the
        // display decimal point.
        return LimitText(rule, rule.limitInf, point) + QLatin1Char(' ') + kLeq + QLatin1Char(' ') + rule.indicator +
               QLatin1Char(' ') + kLeq + QLatin1Char(' ') + LimitText(rule, rule.limitSup, point);
    }

    QString IndicatorNumber(int measurementId, double value, int percentDecimals) const
    {
        // Per-unit values always get two decimals and " pu"; percentages get the requested
        // decimals and an escaped percent sign so LaTeX prints it.
        if (PerUnit(measurementId))
            return FormatFixed(value, 2, point) + QStringLiteral(" pu");
        return FormatFixed(value, percentDecimals, point) + QStringLiteral("\\%");
    }

    // A judgement pre-filled from the rule; Build adds samples, value, result or reason for each
    // phase.
    VPhaseJudgement NewJudgement(const VRule& rule, const QString& phaseName) const
    {
        VPhaseJudgement judgement;
        judgement.ruleName = rule.name;
        judgement.measurement = rule.meas;
        judgement.phase = phaseName;
        judgement.histogram = rule.histogram;
        // Histogram rules are always in percent; indicator rules use pu only for the per-unit
        // measurement.
        judgement.unit = !rule.histogram && PerUnit(rule.meas) ? QStringLiteral("pu") : QStringLiteral("%");
        // For histogram rules the limit is the share of samples as a percentage, so a rule sample
        // fraction of 0.03 gives 3.
        judgement.limit = rule.histogram ? double(rule.samples) * 100.0 : rule.IndicatorLimit();
        return judgement;
    }
};

// Throws VError when the recording has no measurement; any exception thrown after the temporary
// folder exists removes that folder, since it is kept only at the end.
VReportOutcome VReportBuilder::Build()
{
    if (recording_.MeasurementCount() == 0)
        throw VError(QStringLiteral("The recording holds no measurement; there is nothing to report."));

    // The trailing slash lets the folder be joined by plain concatenation below.
    QString base = reportFolder_.isEmpty() ? VSystemFolders::Instance().GetReportFolder() : reportFolder_;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    QDir().mkpath(base);
    // QTemporaryDir replaces XXXXXX with random characters, so several builds in the same report
    // folder never clash.
    QTemporaryDir made(base + QStringLiteral("build_XXXXXX"));
    if (!made.isValid())
        throw VError(QStringLiteral("%1: cannot make a folder for the report: %2").arg(base, made.errorString()));

    Run run(*this, recording_, made.path() + QLatin1Char('/'));
    run.outcome.buildFolder = run.folder;
    run.nominalVoltage = recording_.SystemInfo().nominalVoltage;
    run.nominalFrequency = recording_.SystemInfo().nominalFrequency;
    const VPqaNames& names = VPqaNames::Instance();
    const int naming = recording_.SystemInfo().namingKind;

    // Step 2: the pieces.
    auto report = run.Load<VLatexReport>();
    // The section lists take their names from NewName but load their templates through DataFile
    // directly.
    auto histograms = std::make_unique<VLatexHistogramList>(run.NewName(QStringLiteral(".tex")));
    histograms->Load(DataFile(QString::fromLatin1(VLatexHistogramList::kTemplate)));
    auto summary = run.Load<VLatexSummary>();
    // A single row template reused for every summary row; it has no file name and is never
    // written, only rendered. Each row sets every placeholder it needs before Render so no value
    // from an earlier row leaks in.
    auto entry = std::make_unique<VLatexSummaryEntry>(QString());
    entry->Load(DataFile(QString::fromLatin1(VLatexSummaryEntry::kTemplate)));
    auto tables = std::make_unique<VLatexTableList>(run.NewName(QStringLiteral(".tex")));
    tables->Load(DataFile(QString::fromLatin1(VLatexTableList::kTemplate)));
    auto events = std::make_unique<VLatexEventList>(run.NewName(QStringLiteral(".tex")));
    events->Load(DataFile(QString::fromLatin1(VLatexEventList::kTemplate)));

    VStandard standard;
    // A standard file set on the builder replaces the standard from the data folder.
    standard.LoadFromFile(standardFile_.isEmpty() ? DataFile(QStringLiteral("prodist_partial.xml")) : standardFile_);
    EventDescriptionList descriptions;
    descriptions.LoadFromFile(DataFile(QStringLiteral("event_description.xml")));

    // Progress total: one unit per event, one per phase of each rule (one for a rule whose
    // measurement is absent), plus a fixed four.
    run.total = recording_.EventCount() + 4;
    for (int r = 0; r < standard.Count(); ++r) {
        const VMeasurement* measurement = recording_.Measurements().Find(standard.GetRule(r).meas);
        run.total += measurement ? measurement->PhaseCount() : 1;
    }

    // The logo is copied in under a plain name, so no path character reaches LaTeX.
    QString logo = QStringLiteral("logo.png");
    // The logo path is taken through GetLogoPath(false).
    const QString logoSource = company_.GetLogoPath(false);
    const QString suffix = QFileInfo(logoSource).suffix().toLower();
    // PNG, JPEG and PDF files are copied unchanged; the suffix is lower-cased, so "Logo.PNG"
    // becomes "logo.png" in the build folder.
    if (!logoSource.isEmpty() && QFileInfo(logoSource).isFile() &&
        (suffix == QLatin1String("png") || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") ||
         suffix == QLatin1String("pdf"))) {
        logo = QStringLiteral("logo.") + suffix;
        if (!QFile::copy(logoSource, run.folder + logo))
            throw VError(QStringLiteral("%1: cannot copy the logo into the report").arg(logoSource));
    } else {
        // Other picture formats are converted; without a logo a blank picture keeps the layout.
        QImage image = logoSource.isEmpty() ? QImage() : QImage(logoSource);
        if (image.isNull()) {
            // A 1x1 transparent picture keeps the logo include valid when there is no usable logo.
            image = QImage(1, 1, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
        }
        if (!image.save(run.folder + logo, "PNG"))
            throw VError(QStringLiteral("%1: cannot write the logo").arg(run.folder + logo));
    }

    // Step 3: cover, heading, hyperlink, events.
    const QString companyName = UserText(company_.GetName());
    const QString customer = UserText(fields_.customer);
    const QString operatorName = UserText(fields_.operatorName);
    const QString siteOperator = UserText(fields_.siteOperator);
    auto cover = run.Load<VLatexCover>();
    cover->SetValue(QStringLiteral("(-Logo-)"), logo);
    cover->SetValue(QStringLiteral("(-CustomerName-)"), customer);
    cover->SetValue(QStringLiteral("(-CustomerMonitoringLocation-)"), UserText(fields_.location));
    cover->SetValue(QStringLiteral("(-SiteOperator-)"), siteOperator);
    cover->SetValue(QStringLiteral("(-Standard-)"), QStringLiteral("PRODIST M\u00F3dulo 8 (\\textless 1kV) - Brasil"));
    cover->SetValue(QStringLiteral("(-Operator-)"), operatorName);
    cover->SetValue(QStringLiteral("(-DeviceType-)"), UserText(fields_.deviceType));
    cover->SetValue(QStringLiteral("(-DeviceName-)"), UserText(fields_.deviceName));
    cover->SetValue(QStringLiteral("(-ConnectionMode-)"), UserText(fields_.connectionMode));
    cover->SetValue(QStringLiteral("(-CurrentClamp-)"), UserText(fields_.currentClamp));
    // Numbers on the cover use the display decimal point.
    cover->SetValue(QStringLiteral("(-NominalVoltage-)"), FormatGeneral(run.nominalVoltage, run.point));
    cover->SetValue(QStringLiteral("(-NominalFrequency-)"), FormatGeneral(run.nominalFrequency, run.point));
    cover->SetValue(QStringLiteral("(-PtRatio-)"), UserText(fields_.ptRatio));
    cover->SetValue(QStringLiteral("(-CtRatio-)"), FormatGeneral(recording_.SystemInfo().currentClamp, run.point));

    auto heading = run.Load<VLatexHeading>();
    heading->SetValue(QStringLiteral("(-CompanyLogo-)"), logo);
    heading->SetValue(QStringLiteral("(-CompanyName-)"), companyName);
    heading->SetValue(QStringLiteral("(-CustomerName-)"), customer);
    auto hyperlink = run.Load<VLatexHyperlink>();
    hyperlink->SetValue(QStringLiteral("(-Operator-)"), operatorName);
    hyperlink->SetValue(QStringLiteral("(-CompanyName-)"), companyName);

    // One piece per event, each written at once and then collected by the event list, which
    // repeats its section for every piece.
    for (int e = 0; e < recording_.EventCount(); ++e) {
        const VEvent& event = recording_.Event(e);
        auto piece = run.Load<VLatexEvent>();
        const EventDescriptionItem* description = descriptions.FindByType(event.Type());
        // A description from the data file is used as LaTeX already; the fallback event name comes
        // from the naming table and is escaped.
        const QString title = description ? description->Name() : LatexEscape(names.EventName(event.Type()));
        piece->SetValue(QStringLiteral("(-eventTitle-)"),
                        title + QLatin1Char(' ') + LatexEscape(names.PhaseName(event.Phase(), naming)));
        piece->SetValue(QStringLiteral("(-eventDate-)"), BrazilianDateText(ParseEventDate(event.DateText())));
        const QString text = description ? description->Description() : QString();
        // A single space keeps an event without a description from leaving the placeholder in the
        // output.
        piece->SetValue(QStringLiteral("(-eventDescription-)"), text.isEmpty() ? QStringLiteral(" ") : text);
        piece->Write();
        events->Add(std::move(piece));
        run.Step();
    }

    // Steps 5 to 7: the rules.
    for (int r = 0; r < standard.Count(); ++r) {
        const VRule& rule = standard.GetRule(r);
        const VMeasurement* measurement = recording_.Measurements().Find(rule.meas);
        // A rule with no matching measurement, or one without phases, gets one NotJudged row, an
        // English note in the outcome and a Portuguese note in the report; the verdict is left
        // untouched.
        if (!measurement || measurement->PhaseCount() == 0) {
            VPhaseJudgement skipped = run.NewJudgement(rule, QString());
            skipped.reason = QStringLiteral("the recording has no %1 measurement (id %2); the rule was skipped")
                                 .arg(names.MeasureName(rule.meas))
                                 .arg(rule.meas);
            run.outcome.judgements.push_back(skipped);
            run.outcome.notes << QStringLiteral("rule \"%1\": %2").arg(rule.name, skipped.reason);
            run.reportNotes << QStringLiteral("A regra \u201C%1\u201D n\u00E3o foi avaliada: a grava\u00E7\u00E3o n\u00E3o tem a medi\u00E7\u00E3o %2.")
                                   .arg(rule.name, LatexEscape(names.MeasureName(rule.meas)));
            // No piece exists for this row, so its link goes to the section label instead.
            entry->SetValue(QStringLiteral("(-UniqueLabel-)"), SectionLabel(rule));
            entry->SetValue(QStringLiteral("(-VariableName-)"), rule.name);
            entry->SetValue(QStringLiteral("(-VariableTolerance-)"), QStringLiteral("medi\u00E7\u00E3o ausente na grava\u00E7\u00E3o"));
            entry->SetValue(QStringLiteral("(-VariableApproved-)"), kNotJudged);
            summary->AddEntry(entry->Render());
            run.Step();
            continue;
        }
        // Limits in measurement units used to bin the histogram; they are worked out once per rule
        // from the nominal voltage.
        const auto [lower, upper] = rule.WorkingLimits(run.nominalVoltage);
        for (int p = 0; p < measurement->PhaseCount(); ++p) {
            const VPhase& phase = measurement->PhaseAt(p);
            // Every judgement uses the phase's average series.
            const VValues& series = phase.Average();
            const QString title = run.PhaseTitle(rule, *measurement, phase);
            VPhaseJudgement judgement = run.NewJudgement(rule, names.PhaseName(phase.Number(), naming));
            const int n = series.Count();
            judgement.samples = n;

            if (rule.histogram) {
                VHistogram histogram(rule.meas);
                histogram.SetValues(&series);
                const VHistogramProblem problem = histogram.Build(kHistogramBins, lower, upper);
                // The tolerance column is set before the problem check, so it shows on judged and
                // unjudged rows alike.
                entry->SetValue(QStringLiteral("(-VariableTolerance-)"), run.HistogramTolerance(rule));
                // A histogram that cannot be built leaves the phase not judged: no piece and no
                // CSV file are made, and the row names the problem in Portuguese.
                if (problem != VHistogramProblem::None) {
                    const ProblemText why = Describe(problem);
                    judgement.reason = why.english;
                    entry->SetValue(QStringLiteral("(-UniqueLabel-)"), SectionLabel(rule));
                    entry->SetValue(QStringLiteral("(-VariableName-)"), title + QStringLiteral(" (") + why.portuguese + QLatin1Char(')'));
                    entry->SetValue(QStringLiteral("(-VariableApproved-)"), kNotJudged);
                } else {
                    const VBins& bins = histogram.GetBins();
                    judgement.outer = bins.OuterCount();
                    // The share of samples outside the inner bins, in percent: with 1008 samples
                    // and 1000 inside, 100 - 99.21 = 0.79.
                    judgement.value = 100.0 - 100.0 * bins.InnerCount() / n;
                    judgement.result = rule.HistogramPasses(judgement.outer, n) ? VJudgement::Passed : VJudgement::Failed;
                    // The bin data goes to its own CSV file in the build folder; the piece refers
                    // to it by base name without the extension.
                    const QString data = run.NewName(QStringLiteral(".csv"));
                    histogram.WriteCsv(data);

                    auto piece = run.Load<VLatexHistogram>();
                    // Numbers in the histogram piece always use '.', whatever the display decimal
                    // point is.
                    const QChar dot = QLatin1Char('.');
                    piece->SetValue(QStringLiteral("(-ParameterTitle-)"), title);
                    piece->SetValue(QStringLiteral("(-NominalValue-)"),
                                    rule.IsRelative() ? FormatGeneral(run.nominalVoltage, dot) + QLatin1Char('V')
                                                      : FormatGeneral(run.nominalFrequency, dot) + QStringLiteral("Hz"));
                    piece->SetValue(QStringLiteral("(-MinimumRule-)"), run.LimitText(rule, rule.limitInf, dot));
                    piece->SetValue(QStringLiteral("(-MaximumRule-)"), run.LimitText(rule, rule.limitSup, dot));
                    piece->SetValue(QStringLiteral("(-ParameterDescription-)"), DataText(rule.description));
                    piece->SetValue(QStringLiteral("(-SamplesCount-)"), QString::number(n));
                    piece->SetValue(QStringLiteral("(-OuterSamples-)"), QString::number(judgement.outer));
                    piece->SetValue(QStringLiteral("(-OuterLimits-)"),
                                    FormatFixed(double(static_cast<long double>(rule.AllowedOuterSamples(n))), 0, dot));
                    piece->SetValue(QStringLiteral("(-PercentageLimit-)"), FormatFixed(double(rule.samples) * 100.0, 1, dot) + QStringLiteral("\\%"));
                    piece->SetValue(QStringLiteral("(-PercentageValidSamples-)"), FormatFixed(judgement.value, 1, dot) + QStringLiteral("\\%"));
                    piece->SetValue(QStringLiteral("(-AverageValue-)"), FormatFixed(histogram.GetAverage(), 3, dot));
                    piece->SetValue(QStringLiteral("(-MinimumValue-)"), FormatFixed(histogram.GetMinimum(), 3, dot));
                    piece->SetValue(QStringLiteral("(-MaximumValue-)"), FormatFixed(histogram.GetMaximum(), 3, dot));
                    piece->SetValue(QStringLiteral("(-HistoMaxY-)"), QString::number(bins.MaxCount()));
                    piece->SetValue(QStringLiteral("(-HistoMinX-)"), FormatGeneral(bins.First().Low(), dot));
                    piece->SetValue(QStringLiteral("(-HistoMaxX-)"), FormatGeneral(bins.Last().High(), dot));
                    piece->SetValue(QStringLiteral("(-HistoYLabel-)"), QStringLiteral("Ocorr\u00EAncias"));
                    piece->SetValue(QStringLiteral("(-HistoXLabel-)"), DataText(rule.xlabel));
                    piece->SetValue(QStringLiteral("(-Result-)"), ResultText(judgement.result));
                    piece->SetValue(QStringLiteral("(-HistoData-)"), QFileInfo(data).completeBaseName());
                    piece->Write();
                    // The summary row links to this piece's own label.
                    entry->SetValue(QStringLiteral("(-UniqueLabel-)"), piece->Label());
                    entry->SetValue(QStringLiteral("(-VariableName-)"), title);
                    entry->SetValue(QStringLiteral("(-VariableApproved-)"), ShortResultText(judgement.result));
                    histograms->Add(std::move(piece));
                }
            } else {
                // Tolerance for indicator rules is "indicator ≤ limit", the limit without
                // decimals.
                const QString tolerance = rule.indicator + QLatin1Char(' ') + kLeq + QLatin1Char(' ') +
                                          run.IndicatorNumber(rule.meas, rule.IndicatorLimit(), 0);
                entry->SetValue(QStringLiteral("(-VariableTolerance-)"), tolerance);
                // An empty series is reported with the same no-samples text as the histogram case
                // and stays not judged.
                if (n == 0) {
                    judgement.reason = Describe(VHistogramProblem::NoSamples).english;
                    entry->SetValue(QStringLiteral("(-UniqueLabel-)"), SectionLabel(rule));
                    entry->SetValue(QStringLiteral("(-VariableName-)"),
                                    title + QStringLiteral(" (") + Describe(VHistogramProblem::NoSamples).portuguese + QLatin1Char(')'));
                    entry->SetValue(QStringLiteral("(-VariableApproved-)"), kNotJudged);
                } else {
                    // The indicator is the 95th percentile of the phase averages; n > 0 here, so
                    // the series has a minimum and a maximum to read.
                    judgement.value = series.Percentile(95);
                    judgement.result = rule.IndicatorPasses(judgement.value) ? VJudgement::Passed : VJudgement::Failed;
                    auto piece = run.Load<VLatexTable>();
                    piece->SetValue(QStringLiteral("(-ParameterTitle-)"), title);
                    piece->SetValue(QStringLiteral("(-ParameterDescription-)"), DataText(rule.description));
                    piece->SetValue(QStringLiteral("(-SamplesCount-)"), QString::number(n));
                    piece->SetValue(QStringLiteral("(-IndicatorLimit-)"), run.IndicatorNumber(rule.meas, rule.IndicatorLimit(), 0));
                    piece->SetValue(QStringLiteral("(-IndicatorValue-)"), run.IndicatorNumber(rule.meas, judgement.value, 2));
                    piece->SetValue(QStringLiteral("(-MinimumValue-)"), run.IndicatorNumber(rule.meas, series.Minimum()->Value(), 2));
                    piece->SetValue(QStringLiteral("(-MaximumValue-)"), run.IndicatorNumber(rule.meas, series.Maximum()->Value(), 2));
                    piece->SetValue(QStringLiteral("(-indicator-)"), DataText(rule.indicator));
                    piece->SetValue(QStringLiteral("(-Result-)"), ResultText(judgement.result));
                    piece->Write();
                    entry->SetValue(QStringLiteral("(-UniqueLabel-)"), piece->Label());
                    entry->SetValue(QStringLiteral("(-VariableName-)"), title);
                    entry->SetValue(QStringLiteral("(-VariableApproved-)"), ShortResultText(judgement.result));
                    tables->Add(std::move(piece));
                }
            }
            // Every phase adds exactly one summary row, judged or not, and one judgement to the
            // outcome.
            summary->AddEntry(entry->Render());
            Combine(run.outcome.verdict, judgement.result);
            run.outcome.judgements.push_back(judgement);
            run.Step();
        }
    }

    // A campaign of PRODIST is 1008 consecutive ten-minute readings; say how this one differs.
    const VMeasurement* voltage = recording_.Measurements().Find(1);
    // Readings come from measurement 1 when the recording has it, otherwise from the largest
    // sample count over all measurements.
    const int readings = voltage ? voltage->Phases().MaxSampleCount() : recording_.Measurements().MaxSampleCount();
    const VSystemInfo& info = recording_.SystemInfo();
    // Both conditions guard the division: no end time after the start, or no readings, leaves the
    // interval unknown.
    const bool timed = info.end > info.start && readings > 0;
    // start and end count in days, so multiplying by 86400 gives seconds: seven days over 1008
    // readings gives 600 s.
    const double interval = timed ? (info.end - info.start) * 86400.0 / readings : 0.0;
    // An interval more than one second away from 600 s counts as different; an unknown interval
    // never does, so then only the reading count decides.
    const bool otherInterval = timed && std::fabs(interval - kCampaignIntervalSeconds) > 1.0;
    if (readings != kCampaignReadings || otherInterval) {
        const QString found = timed ? QStringLiteral(" at an interval of %1 min").arg(Minutes(interval))
                                    : QStringLiteral(" (the file records no end time, so the interval is unknown)");
        run.outcome.notes << QStringLiteral("not a full PRODIST campaign: %1 readings%2, where PRODIST judges %3 valid "
                                            "consecutive 10-minute readings")
                                 .arg(readings)
                                 .arg(found)
                                 .arg(kCampaignReadings);
        // The Portuguese note shows the minutes with the display decimal point.
        const QString achado = timed ? QStringLiteral(" com intervalo de %1 min").arg(Minutes(interval).replace(QLatin1Char('.'), run.point))
                                     : QStringLiteral(" (o arquivo n\u00E3o registra o fim, intervalo desconhecido)");
        // Prepended so the campaign note comes before any rule notes in the report.
        run.reportNotes.prepend(QStringLiteral("Esta grava\u00E7\u00E3o n\u00E3o \u00E9 uma campanha completa do PRODIST: "
                                               "tem %1 leituras%2; o PRODIST avalia %3 leituras v\u00E1lidas "
                                               "consecutivas de 10 minutos.")
                                    .arg(readings)
                                    .arg(achado)
                                    .arg(kCampaignReadings));
    }
    // Left at NotJudged only when no phase was judged, including when every rule was skipped.
    if (run.outcome.verdict == VJudgement::NotJudged)
        run.outcome.notes << QStringLiteral("no phase of any rule could be judged");

    // Step 8: assembly.
    entry->SetValue(QStringLiteral("(-UniqueLabel-)"), events->Label());
    entry->SetValue(QStringLiteral("(-VariableName-)"), QStringLiteral("Lista de Eventos"));
    entry->SetValue(QStringLiteral("(-VariableTolerance-)"), QStringLiteral(" "));
    entry->SetValue(QStringLiteral("(-VariableApproved-)"), QStringLiteral(" "));
    summary->AddEntry(entry->Render());

    // Each note starts its own unindented paragraph with a bold label.
    QString notes;
    for (const QString& note : run.reportNotes)
        notes += QStringLiteral("\\par\\noindent\\textbf{Nota:} ") + note;
    const QString period = UserText(fields_.period);
    // Placeholders lists key=value entries, so a key followed by '=' shows whether the cover
    // template has a campaign-note placeholder; such a template gets the notes there, any other
    // gets them appended to the period.
    if (cover->Placeholders().join(QLatin1Char('\n')).contains(QStringLiteral("(-CampaignNote-)="), Qt::CaseInsensitive)) {
        cover->SetValue(QStringLiteral("(-AquisitionPeriod-)"), period);
        // A single space keeps an empty note from leaving the placeholder in the cover.
        cover->SetValue(QStringLiteral("(-CampaignNote-)"), notes.isEmpty() ? QStringLiteral(" ") : notes);
    } else {
        cover->SetValue(QStringLiteral("(-AquisitionPeriod-)"), notes.isEmpty() ? period : period + notes);
    }

    histograms->Write();
    cover->Write();
    heading->Write();
    hyperlink->Write();
    summary->Write();
    tables->Write();
    events->Write();
    // The signature is loaded only now, after all rules are combined, so its result shows the
    // final verdict.
    auto signature = run.Load<VLatexSignature>();
    signature->SetValue(QStringLiteral("(-UniqueLabel-)"), signature->Label());
    signature->SetValue(QStringLiteral("(-Result-)"), ResultText(run.outcome.verdict));
    signature->SetValue(QStringLiteral("(-CompanyName-)"), companyName);
    signature->SetValue(QStringLiteral("(-CustomerName-)"), customer);
    signature->SetValue(QStringLiteral("(-OperatorName-)"), operatorName);
    signature->SetValue(QStringLiteral("(-SiteOperator-)"), siteOperator);
    signature->Write();

    // The master file refers to every piece by bare name, since all pieces lie in the same build
    // folder; only the heading is named without ".tex".
    report->SetValue(QStringLiteral("(-front_cover-)"), cover->BaseName(true));
    report->SetValue(QStringLiteral("(-header-)"), heading->BaseName(false));
    report->SetValue(QStringLiteral("(-hyperlink-)"), hyperlink->BaseName(true));
    report->SetValue(QStringLiteral("(-Summary-)"), summary->BaseName(true));
    report->SetValue(QStringLiteral("(-histograms-)"), QFileInfo(histograms->FileName()).fileName());
    report->SetValue(QStringLiteral("(-tables-)"), QFileInfo(tables->FileName()).fileName());
    report->SetValue(QStringLiteral("(-signature_sheet-)"), signature->BaseName(true));
    report->SetValue(QStringLiteral("(-event_list-)"), QFileInfo(events->FileName()).fileName());
    report->SetValue(QStringLiteral("(-UniqueLabel-)"), events->Label());
    report->Write();
    run.outcome.masterFile = report->FileName();
    run.Step();

    // Reached only when every step succeeded; from here the build folder stays on disk for the
    // caller.
    made.setAutoRemove(false);
    return std::move(run.outcome);
}
