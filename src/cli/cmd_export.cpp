// `gridscope-cli export FILE --out PATH ...`: what the export wizard writes, from a script.
#include "cli_command.h"
#include "cli_commands.h"
#include "cli_text.h"

#include "export/export_job.h"
#include "export/export_range.h"
#include "export/selection_grid.h"
#include "import/reader_choice.h"
#include "model/errors.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#ifdef GRIDSCOPE_CLI_CHARTS
#include "charts/chart_images.h"
#endif

namespace {

// The start of every usage, warning, note and error line of this command.
const char kPrefix[] = "gridscope-cli export: ";

// ParseArguments fills this and RunExport consumes it. options goes to VExportJob unchanged, while
// the range is kept apart because it is applied to the selection grid rather than to the options.
struct ExportArguments {
    QString file;
    VExportOptions options;
    // Read only by ChartImageWriter.
    bool inColour = false;
    QString imageFormat; // "bmp", "emf" or empty
    // When hasRange is false, rangeMin and rangeMax are ignored.
    bool hasRange = false;
    int rangeMin = 0;
    int rangeMax = 0;
};

// Fills `parsed` or returns the message of a usage error.
QString ParseArguments(const QCommandLineParser& parser, ExportArguments& parsed)
{
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        return QStringLiteral("expected one recording file");
    parsed.file = positional.first();
    // An empty --out counts as missing, so `--out ""` is a usage error too.
    if (!parser.isSet(QStringLiteral("out")) || parser.value(QStringLiteral("out")).isEmpty())
        return QStringLiteral("--out PATH is required");
    parsed.options.chosenFile = parser.value(QStringLiteral("out"));
    // A folder path such as "out/" or a bare ".xls" leaves no complete base name and is rejected.
    if (QFileInfo(parsed.options.chosenFile).completeBaseName().isEmpty())
        return QStringLiteral("--out needs a file name, not a folder: ") + parsed.options.chosenFile;

    // --format defaults to "xls", and lower-casing lets "XLSX" count as "xlsx".
    const QString format = parser.value(QStringLiteral("format")).toLower();
    if (format == QLatin1String("xls"))
        parsed.options.format = VExportFormat::Xls;
    else if (format == QLatin1String("xlsx"))
        parsed.options.format = VExportFormat::Xlsx;
    else if (format == QLatin1String("csv"))
        parsed.options.format = VExportFormat::Csv;
    else
        return QStringLiteral("unknown format '%1' (xls, xlsx or csv)").arg(format);

    // Without --sections the defaults of VExportOptions stay. With it, all four sections are first
    // switched off and only the listed ones are switched on again. Repeated names do no harm, and
    // "--sections ," switches on none, because empty parts are skipped.
    if (parser.isSet(QStringLiteral("sections"))) {
        VExportSections& sections = parsed.options.sections;
        sections = {false, false, false, false};
        for (const QString& word : parser.value(QStringLiteral("sections")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString name = word.trimmed().toLower();
            if (name == QLatin1String("summary"))
                sections.summary = true;
            else if (name == QLatin1String("parameters"))
                sections.parameters = true;
            else if (name == QLatin1String("events"))
                sections.events = true;
            else if (name == QLatin1String("measurements"))
                sections.measurements = true;
            else
                return QStringLiteral("unknown section '%1' (summary, parameters, events, measurements)").arg(word);
        }
    }

    if (parser.isSet(QStringLiteral("images"))) {
        parsed.imageFormat = parser.value(QStringLiteral("images")).toLower();
        if (parsed.imageFormat != QLatin1String("bmp") && parsed.imageFormat != QLatin1String("emf"))
            return QStringLiteral("unknown image format '%1' (bmp or emf)").arg(parsed.imageFormat);
        // Asking for images also turns on the trends, so the job draws the charts.
        parsed.options.trends = true;
    }
    parsed.inColour = parser.isSet(QStringLiteral("color"));
    parsed.options.screen = parser.isSet(QStringLiteral("screen"));

    if (parser.isSet(QStringLiteral("range"))) {
        // The regular expression is static, so it is compiled once. "2-25" yields 2 and 25, and
        // "5-5" is accepted; negative numbers, spaces and more than six digits do not match.
        static const QRegularExpression form(QStringLiteral("^(\\d{1,6})-(\\d{1,6})$"));
        const QRegularExpressionMatch match = form.match(parser.value(QStringLiteral("range")));
        if (!match.hasMatch())
            return QStringLiteral("--range takes MIN-MAX, for example 2-25");
        parsed.hasRange = true;
        parsed.rangeMin = match.captured(1).toInt();
        parsed.rangeMax = match.captured(2).toInt();
        if (parsed.rangeMin > parsed.rangeMax)
            return QStringLiteral("--range: MIN is above MAX");
    }
    // An empty string means the arguments are valid.
    return {};
}

// The returned writer keeps a reference to the recording, so it must not be called after the
// recording is gone; in RunExport both live inside the same try block. A build without charts
// returns an empty writer, and RunExport rejects --images beforehand.
VChartImageWriter ChartImageWriter(const VPowerQuality& recording, const ExportArguments& arguments)
{
#ifdef GRIDSCOPE_CLI_CHARTS
    const VChartImageFormat format = arguments.imageFormat == QLatin1String("emf") ? VChartImageFormat::Emf
                                                                                   : VChartImageFormat::Bitmap;
    const bool inColour = arguments.inColour;
    return [&recording, format, inColour](const QString& baseName) {
        return SaveRecordingChartImages(recording, baseName, inColour, format);
    };
#else
    Q_UNUSED(recording);
    Q_UNUSED(arguments);
    return {};
#endif
}

// Shared by ExportNeedsCharts and RunExport, so both parse exactly the same options.
void AddExportOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Exports a recording as the export wizard does. PATH is the file name one would pick in the save "
        "dialog: CSV files go to PATH's folder/NAME/NAME - <section>.csv, a workbook alone to "
        "PATH's folder/NAME.xls, and into the folder NAME when chart images or the screen are written too."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A .pqa or .csv recording."));
    parser.addOptions({
        {QStringLiteral("out"), QStringLiteral("The chosen file name (its folder must exist or is created)."),
         QStringLiteral("PATH")},
        {QStringLiteral("format"), QStringLiteral("xls (default), xlsx or csv."), QStringLiteral("FORMAT"),
         QStringLiteral("xls")},
        {QStringLiteral("sections"),
         QStringLiteral("Comma-separated: summary, parameters, events, measurements (default: all)."),
         QStringLiteral("LIST")},
        {QStringLiteral("images"), QStringLiteral("Also write the trend charts as bmp or emf images."),
         QStringLiteral("FORMAT")},
        {QStringLiteral("color"), QStringLiteral("Chart images in colour instead of grey levels.")},
        {QStringLiteral("screen"), QStringLiteral("Also write the analyzer's screen picture.")},
        {QStringLiteral("range"),
         QStringLiteral("Export only the harmonic (or transient) orders MIN to MAX of those rows."),
         QStringLiteral("MIN-MAX")},
    });
}

} // namespace

// A command line that does not parse gives false here, and RunExport then reports the error.
bool ExportNeedsCharts(const QStringList& arguments)
{
    QCommandLineParser parser;
    AddExportOptions(parser);
    return parser.parse(arguments) && parser.isSet(QStringLiteral("images"));
}

int RunExport(const QStringList& arguments)
{
    QCommandLineParser parser;
    AddExportOptions(parser);
    if (const std::optional<int> exit = ParseCommand(parser, arguments, kPrefix))
        return *exit;
    ExportArguments parsed;
    const QString usage = ParseArguments(parser, parsed);
    if (!usage.isEmpty()) {
        CliErr() << kPrefix << usage << '\n';
        return kExitUsage;
    }
#ifndef GRIDSCOPE_CLI_CHARTS
    // Checked before the recording is opened, so a build without charts fails fast with a usage
    // error.
    if (parsed.options.trends) {
        CliErr() << kPrefix << "this build draws no charts (--images)\n";
        return kExitUsage;
    }
#endif

    try {
        const VOpenedRecording opened = OpenRecording(parsed.file);
        PrintDiagnostics(CliErr(), kPrefix, QFileInfo(parsed.file).fileName(), opened.diagnostics);
        // The reference stays valid only while `opened` lives, which is the whole try block.
        const VPowerQuality& recording = *opened.recording;

        VDrawGridController grid(recording);
        // The range is applied to the grid before the job is built. A recording whose range
        // selection is not visible keeps the full grid and gets a warning.
        if (parsed.hasRange) {
            VRangeSelection range(recording);
            if (range.IsVisible())
                range.Apply(parsed.rangeMin, parsed.rangeMax, grid);
            else
                CliErr() << kPrefix << "warning: the recording has no harmonics or transients; --range ignored\n";
        }

        const QString folder = QFileInfo(parsed.options.chosenFile).path();
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(folder))
            throw VError(QStringLiteral("Cannot create the folder %1").arg(folder));

        VExportJob job(recording, grid, parsed.options);
        job.SetChartImageWriter(ChartImageWriter(recording, parsed));
        // The effective options can differ from the requested ones; a requested screen that is
        // dropped here gets a warning.
        const VExportOptions& effective = job.EffectiveOptions();
        if (parsed.options.screen && !effective.screen)
            CliErr() << kPrefix << "warning: a .csv recording has no screen picture\n";
        const VExportResult result = job.Run();
        for (const QString& notice : result.notices)
            CliErr() << kPrefix << "note: " << notice << '\n';
        if (result.files.isEmpty())
            CliErr() << kPrefix << "note: nothing to export\n";
        // Notes on the error stream are flushed before the file list, so they come first when both
        // streams go to the same terminal.
        CliErr().flush();
        for (const QString& file : result.files)
            CliOut() << file << '\n';
        CliOut().flush();
    } catch (const VError& error) {
        CliErr() << kPrefix << ForTerminal(error.Message()) << '\n';
        return kExitFailure;
    } catch (const std::exception& error) {
        // Exceptions that are not application errors carry no file name of their own, so the
        // recording path is put in front.
        CliErr() << kPrefix << ForTerminal(parsed.file) << ": " << error.what() << '\n';
        return kExitFailure;
    }
    return kExitOk;
}
