// `gridscope-cli info FILE [--json]`: what the recording view shows of a recording.
#include "cli_command.h"
#include "cli_commands.h"
#include "cli_text.h"

#include "import/reader_choice.h"
#include "model/datetime.h"
#include "model/errors.h"
#include "model/names.h"
#include "view/recording_tables.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

using Table = std::vector<QStringList>; // rows, the first is the header

// The summary list: like the view, only binary recordings have one.
QList<VSummaryLine> SummaryLines(const VPowerQuality& recording)
{
    return recording.IsBinaryRecording() ? BuildSummaryLines(recording) : QList<VSummaryLine>{};
}

// The entries here are columns, not rows, until Transposed turns them round.
Table FromColumns(const VTextColumns& table)
{
    return Table(table.columns.begin(), table.columns.end());
}

// One row per measurement and phase: name, phase, and the sample count of each statistic.
Table MeasurementRows(const VPowerQuality& recording)
{
    const VPqaNames& names = VPqaNames::Instance();
    // The recording's naming kind decides how phases are named in the Phase column.
    const int naming = recording.SystemInfo().namingKind;
    // The header has three fixed columns, then one per statistic in kSeriesStatistics order. Each
    // data row appends its counts in that same order, so the columns line up.
    Table rows{{QStringLiteral("Measurement"), QStringLiteral("Id"), QStringLiteral("Phase")}};
    for (VStatistic statistic : kSeriesStatistics)
        rows[0] << names.StatisticName(int(statistic));
    for (int m = 0; m < recording.MeasurementCount(); ++m) {
        const VMeasurement& measurement = recording.Measurement(m);
        for (int p = 0; p < measurement.PhaseCount(); ++p) {
            const VPhase& phase = measurement.PhaseAt(p);
            QStringList row{names.MeasureDisplayName(measurement.Id()), QString::number(measurement.Id()),
                            names.PhaseName(phase.Number(), naming)};
            for (VStatistic statistic : kSeriesStatistics)
                row << QString::number(phase.Series(statistic)->Count());
            rows.push_back(row);
        }
    }
    return rows;
}

// The r-th cell of every column is appended to row r. Ragged columns give ragged rows: columns
// {A,1,2} and {B,3} give rows {A,B}, {1,3} and {2}.
Table Transposed(const Table& columns)
{
    Table rows;
    for (const QStringList& column : columns)
        for (qsizetype r = 0; r < column.size(); ++r) {
            if (rows.size() <= std::size_t(r))
                rows.resize(std::size_t(r) + 1);
            rows[std::size_t(r)] << column.at(r);
        }
    return rows;
}

Table ParameterColumns(const VPowerQuality& recording)
{
    return FromColumns(BuildParameterColumns(recording));
}

Table EventRows(const VPowerQuality& recording)
{
    // With no events the table is empty, so the text shows only "Events (0)" and the JSON event
    // array stays empty.
    if (recording.EventCount() == 0)
        return {};
    return Transposed(FromColumns(BuildEventColumns(recording)));
}

const QImage& ScreenOf(const VPowerQuality& recording)
{
    // The bitmap is used when there is one, else the PNG. If both are null, the result is a null
    // image and no screen is reported.
    return recording.ScreenBitmap().isNull() ? recording.ScreenPng() : recording.ScreenBitmap();
}

// A heading with the item count, then the table when it has rows beyond its header.
void PrintTable(QTextStream& out, const QString& title, int count, const Table& table)
{
    // Cells are escaped on a copy before the widths are measured, so the widths match the escaped
    // text that is printed.
    Table rows = table;
    for (QStringList& row : rows)
        for (QString& cell : row)
            cell = ForTerminal(cell);
    out << '\n' << title << " (" << count << ")\n";
    // A header without data rows prints only the heading.
    if (rows.size() < 2)
        return;
    // Each column is as wide as its widest cell over all rows, the header included.
    std::vector<qsizetype> widths;
    for (const QStringList& row : rows)
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (widths.size() <= std::size_t(c))
                widths.resize(std::size_t(c) + 1, 0);
            widths[std::size_t(c)] = std::max(widths[std::size_t(c)], row.at(c).size());
        }
    for (const QStringList& row : rows) {
        QString line = QStringLiteral("  ");
        for (qsizetype c = 0; c < row.size(); ++c)
            line += row.at(c).leftJustified(widths[std::size_t(c)]) + QStringLiteral("  ");
        // Every cell is followed by two spaces, and the last one is padded as well, so trailing
        // spaces are cut from each line.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        out << line << '\n';
    }
}

void PrintText(QTextStream& out, const QString& file, const VPowerQuality& recording)
{
    // The text comes in this order: the file, the summary lines, the screen size, then the three
    // tables.
    out << "File = " << ForTerminal(file) << '\n';
    for (const VSummaryLine& line : SummaryLines(recording))
        out << ForTerminal(line.key) << ' ' << ForTerminal(line.value) << '\n';
    const QImage& screen = ScreenOf(recording);
    if (!screen.isNull())
        out << "Screen = " << screen.width() << " x " << screen.height() << '\n';
    PrintTable(out, QStringLiteral("Measurements"), recording.MeasurementCount(), MeasurementRows(recording));
    PrintTable(out, QStringLiteral("Parameters"), recording.ParameterCount(), Transposed(ParameterColumns(recording)));
    PrintTable(out, QStringLiteral("Events"), recording.EventCount(), EventRows(recording));
}

QJsonObject InfoJson(const QString& file, const VPowerQuality& recording, const std::vector<VImportDiagnostic>& notes)
{
    const VSystemInfo& info = recording.SystemInfo();
    const QImage& screen = ScreenOf(recording);
    QJsonObject summary;
    for (const VSummaryLine& line : SummaryLines(recording))
        summary[line.key.chopped(2)] = line.value;

    const VPqaNames& names = VPqaNames::Instance();
    QJsonArray measurements;
    for (int m = 0; m < recording.MeasurementCount(); ++m) {
        const VMeasurement& measurement = recording.Measurement(m);
        QJsonArray phases;
        for (int p = 0; p < measurement.PhaseCount(); ++p) {
            const VPhase& phase = measurement.PhaseAt(p);
            QJsonObject counts{{QStringLiteral("phase"), phase.Number()},
                               {QStringLiteral("name"), names.PhaseName(phase.Number(), info.namingKind)}};
            for (VStatistic statistic : kSeriesStatistics)
                counts[names.StatisticName(int(statistic))] = phase.Series(statistic)->Count();
            phases.append(counts);
        }
        measurements.append(QJsonObject{{QStringLiteral("id"), measurement.Id()},
                                        {QStringLiteral("name"), names.MeasureDisplayName(measurement.Id())},
                                        {QStringLiteral("phases"), phases}});
    }
    // Row 0 is the header and becomes parameters.header; the data rows start at index 1.
    const Table parameterRows = Transposed(ParameterColumns(recording));
    QJsonArray parameters;
    for (std::size_t r = 1; r < parameterRows.size(); ++r)
        parameters.append(QJsonArray::fromStringList(parameterRows[r]));
    QJsonArray events;
    const Table eventRows = EventRows(recording);
    // Each event becomes an object keyed by the header cells, so a header name that repeats keeps
    // only the last value.
    for (std::size_t r = 1; r < eventRows.size(); ++r) {
        QJsonObject event;
        for (qsizetype c = 0; c < eventRows[0].size(); ++c)
            event[eventRows[0].at(c)] = eventRows[r].at(c);
        events.append(event);
    }
    QJsonArray diagnostics;
    // The diagnostics are not escaped for the terminal, because the JSON encoder escapes control
    // characters itself.
    for (const VImportDiagnostic& note : notes)
        diagnostics.append(DiagnosticText(file, note));

    return QJsonObject{
        {QStringLiteral("file"), file},
        {QStringLiteral("summary"), summary},
        {QStringLiteral("dataType"), info.dataType},
        {QStringLiteral("start"), VDateTime::ToDateTime(info.start).toString(Qt::ISODate)},
        {QStringLiteral("wiring"), info.wiring},
        {QStringLiteral("phaseCount"), info.PhaseCount()},
        {QStringLiteral("namingKind"), info.namingKind},
        {QStringLiteral("hasNeutral"), info.hasNeutral},
        {QStringLiteral("nominalVoltage"), info.nominalVoltage},
        {QStringLiteral("nominalFrequency"), info.nominalFrequency},
        {QStringLiteral("currentClamp"), info.currentClamp},
        {QStringLiteral("binary"), recording.IsBinaryRecording()},
        {QStringLiteral("report"), recording.ReportFlag()},
        {QStringLiteral("screen"), screen.isNull() ? QJsonValue() : QJsonValue(QJsonObject{{QStringLiteral("width"), screen.width()},
                                                                                           {QStringLiteral("height"), screen.height()}})},
        {QStringLiteral("measurements"), measurements},
        {QStringLiteral("parameters"), QJsonObject{{QStringLiteral("header"), QJsonArray::fromStringList(parameterRows.front())},
                                                   {QStringLiteral("rows"), parameters}}},
        {QStringLiteral("events"), events},
        {QStringLiteral("diagnostics"), diagnostics},
    };
}

} // namespace

int RunInfo(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Prints the summary, measurements, parameters and events of a recording."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("json"), QStringLiteral("Print one JSON object instead of text.")});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A .pqa or .csv recording."));
    if (const std::optional<int> exit = ParseCommand(parser, arguments, "gridscope-cli info: "))
        return *exit;
    const QStringList positional = parser.positionalArguments();
    // The usage error is followed by the full help text.
    if (positional.size() != 1) {
        CliErr() << "gridscope-cli info: expected one recording file\n" << parser.helpText();
        return kExitUsage;
    }

    const QString path = positional.first();
    try {
        const VOpenedRecording opened = OpenRecording(path);
        // Output and diagnostics name only the file name, not the path given.
        const QString file = QFileInfo(path).fileName();
        // Diagnostics go to the error stream in both modes, so a JSON document on standard output
        // stays parseable; the JSON also contains them.
        PrintDiagnostics(CliErr(), "gridscope-cli info: ", file, opened.diagnostics);
        if (parser.isSet(QStringLiteral("json")))
            CliOut() << QJsonDocument(InfoJson(file, *opened.recording, opened.diagnostics)).toJson(QJsonDocument::Indented);
        else
            PrintText(CliOut(), file, *opened.recording);
        CliOut().flush();
    } catch (const VError& error) {
        CliErr() << "gridscope-cli info: " << ForTerminal(error.Message()) << '\n';
        return kExitFailure;
    } catch (const std::exception& error) {
        CliErr() << "gridscope-cli info: " << ForTerminal(path) << ": " << error.what() << '\n';
        return kExitFailure;
    }
    return kExitOk;
}
