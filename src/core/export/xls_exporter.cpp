/*
 * Writes the Summary, Parameters and Events sheets straight through the workbook writer, but holds
 * back each measurement sheet until it is finished. AddMeasurementSheet opens a sheet, and
 * AddMeasurementColumn records a heading and a pointer to each series. FinishMeasurementSheet then
 * splits the rows over continuation sheets, and WriteSheetPart writes each part row by row, which
 * needs SetRecording first. WriteMeasurementSheets drives this from the grid's selected cells and
 * opens a new sheet whenever the value columns reach MeasurementColumnsPerSheet.
 */
#include "xls_exporter.h"

#include "float_numbers.h"
#include "model/datetime.h"
#include "model/errors.h"
#include "model/names.h"
#include "model/number_format.h"
#include "model/power_quality.h"
#include "selection_grid.h"
#include "time_stamps.h"

#include <QLocale>
#include <charconv>
#include <cmath>

namespace {

// Widths in 1/256 of a character.
constexpr int kDefaultWidthCharacters = 8;
// 5280 / 256 = 20.625 characters; the value width 2720 is 10.625.
constexpr int kTimeColumnWidth = 5280;
constexpr int kValueColumnWidth = 2720;

// Up to 15 significant digits, no trailing zeros, the user's decimal separator: 230, 0.1 or 0,1.
QString GeneralText(double value)
{
    // Non-finite values are left to FormatGeneral.
    if (!std::isfinite(value))
        return FormatGeneral(value);
    char buffer[64];
    // General format with precision 15 gives 230 as "230", 0.1 as "0.1" and 1e20 as "1e+20"; 64
    // bytes hold any such result.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    // General format has no digit grouping, so the only '.' is the decimal point.
    const QChar point = DisplayDecimalPoint();
    if (point != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), point);
    return text;
}

// A measured value: as the float the analyzer stored, when it is one (see float_numbers.h).
void WriteMeasured(VWorkbookWriter& writer, int row, int column, double value)
{
    // When IsSingle accepts the value, it goes out as a float, otherwise as the full double.
    if (IsSingle(value))
        writer.WriteFloat(row, column, float(value), VCellStyle::Number);
    else
        writer.WriteNumber(row, column, value, VCellStyle::Number);
}

} // namespace

void VXlsExporter::WriteSummary(const VPowerQuality& recording)
{
    const VSystemInfo& info = recording.SystemInfo();
    writer_.AddSheet(QStringLiteral("Summary"));
    writer_.SetDefaultColumnWidth(kDefaultWidthCharacters);
    // 4512 / 256 = 17.625 characters.
    writer_.SetColumnWidth(0, 0, 4512);
    writer_.SetColumnWidth(1, 1, 5280);
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("Date"), VTimeStamp::DisplayFormat().Text(info.start)},
        {QStringLiteral("Wiring"), VPqaNames::Instance().WiringName(info.wiring)},
        {QStringLiteral("Nominal Voltage"), GeneralText(info.nominalVoltage) + QStringLiteral(" V")},
        {QStringLiteral("Nominal Frequency"), GeneralText(info.nominalFrequency) + QStringLiteral(" Hz")},
        {QStringLiteral("Current Clamp"), GeneralText(info.currentClamp) + QStringLiteral(" mV/A")},
    };
    // Summary has no heading row: key and value pairs start at row 0.
    int row = 0;
    for (const auto& [key, value] : rows) {
        writer_.WriteString(row, 0, key);
        writer_.WriteString(row, 1, value);
        ++row;
    }
}

void VXlsExporter::WriteParameters(const VPowerQuality& recording)
{
    const VParameters& parameters = recording.Parameters();
    const VSystemInfo& info = recording.SystemInfo();
    const VPqaNames& names = VPqaNames::Instance();
    writer_.AddSheet(QStringLiteral("Parameters"));
    writer_.SetDefaultColumnWidth(kDefaultWidthCharacters);
    writer_.SetColumnWidth(0, 0, 9120);
    writer_.SetColumnWidth(1, 1, 2720);
    writer_.SetColumnWidth(2, 4, 2208);

    // Column of each phase number, -1 when the sheet has none for it.
    int columnOf[5] = {-1, -1, -1, -1, -1};
    // Column 0 holds the parameter names, so phase columns start at 1 and System and NEUTRAL take
    // the next free columns only when present.
    int next = 1;
    if (parameters.HasPhase(kPhaseSystem))
        columnOf[kPhaseSystem] = next++;
    if (parameters.HasPhase(kPhaseNeutral) && info.hasNeutral)
        columnOf[kPhaseNeutral] = next++;
    // The line phases always get a column, offset by their phase constant, whether or not the
    // recording has them; columnOf is indexed by phase constants, which must therefore lie in
    // 0..4.
    for (int phase = kPhaseL1; phase <= kPhaseL3; ++phase)
        columnOf[phase] = next + phase;

    writer_.WriteString(0, 0, QStringLiteral("Parameter"), VCellStyle::Heading);
    // A test against 0 is enough because absent phases hold -1 and column 0 is never a phase
    // column.
    if (columnOf[kPhaseSystem] > 0)
        writer_.WriteString(0, columnOf[kPhaseSystem], QStringLiteral("System"), VCellStyle::Heading);
    if (columnOf[kPhaseNeutral] > 0)
        writer_.WriteString(0, columnOf[kPhaseNeutral], QStringLiteral("NEUTRAL"), VCellStyle::Heading);
    for (int phase = kPhaseL1; phase <= kPhaseL3; ++phase)
        if (parameters.HasPhase(phase))
            writer_.WriteString(0, columnOf[phase], names.PhaseName(phase, info.namingKind), VCellStyle::Heading);

    // Cells go out row by row in column order: System, NEUTRAL, then the line phases.
    const int columnOrder[] = {kPhaseSystem, kPhaseNeutral, kPhaseL1, kPhaseL2, kPhaseL3};
    // Row 0 holds the headings, so parameter i lands on row i + 1.
    for (int i = 0; i < parameters.Count(); ++i) {
        const VParameter& parameter = parameters.Item(i);
        const int row = i + 1;
        writer_.WriteString(row, 0, names.ParameterName(parameter.Id()));
        for (int phase : columnOrder) {
            // Only System or NEUTRAL can be skipped here; the line phases were always given a
            // column.
            if (columnOf[phase] < 0)
                continue;
            // The first value of a phase, as the recording view shows it.
            if (const VParameterValue* value = parameter.Values().FindByPhase(phase))
                WriteMeasured(writer_, row, columnOf[phase], value->AsDouble());
        }
    }
}

void VXlsExporter::WriteEvents(const VPowerQuality& recording)
{
    const VPqaNames& names = VPqaNames::Instance();
    const int namingKind = recording.SystemInfo().namingKind;
    writer_.AddSheet(QStringLiteral("Events"));
    writer_.SetDefaultColumnWidth(kDefaultWidthCharacters);
    // Column widths in 1/256 of a character; for example, 1696 gives 6.625 characters for Phase.
    const int widths[] = {5280, 1696, 2720, 3232, 5280};
    for (int c = 0; c < 5; ++c)
        writer_.SetColumnWidth(c, c, widths[c]);
    const char* headings[] = {"Type", "Phase", "Maximum", "Duration", "Datetime"};
    for (int c = 0; c < 5; ++c)
        writer_.WriteString(0, c, QString::fromLatin1(headings[c]), VCellStyle::Heading);
    for (int i = 0; i < recording.EventCount(); ++i) {
        const VEvent& event = recording.Event(i);
        const int row = i + 1;
        writer_.WriteString(row, 0, names.EventName(event.Type()));
        writer_.WriteString(row, 1, names.PhaseName(event.Phase(), namingKind));
        // A spreadsheet cell cannot hold NaN; the view shows such a maximum as empty too.
        if (!std::isnan(event.MaximumValue()))
            writer_.WriteFloat(row, 2, event.MaximumValue(), VCellStyle::Number);
        // Duration and date go out as text, not as numbers or date cells.
        writer_.WriteString(row, 3, event.DurationText());
        writer_.WriteString(row, 4, event.DateText());
    }
}

int VXlsExporter::MeasurementColumnsPerSheet() const
{
    // Column 0 is the time or sample column, so the value columns are one fewer than the format
    // holds.
    return writer_.Format() == VWorkbookFormat::Xls ? kXlsColumnsPerSheet : writer_.MaxColumns() - 1;
}

void VXlsExporter::AddMeasurementSheet(const QString& name)
{
    // The open sheet is written before its columns are cleared, so the column list belongs to only
    // one sheet at a time.
    if (sheetOpen_)
        FinishMeasurementSheet();
    sheetName_ = name;
    sheetOpen_ = true;
    columns_.clear();
    rowCount_ = 0;
}

void VXlsExporter::AddMeasurementColumn(const QString& heading, const VValues& values)
{
    // Columns are only collected inside an open sheet.
    if (!sheetOpen_)
        throw VError(QStringLiteral("A measurement column needs a measurement sheet."));
    // One column is kept for time or sample.
    if (int(columns_.size()) >= writer_.MaxColumns() - 1)
        throw VError(QStringLiteral("%1 cannot hold more than %2 measurement columns.")
                         .arg(sheetName_)
                         .arg(writer_.MaxColumns() - 1));
    // Only a pointer is kept: the VValues must stay alive until FinishMeasurementSheet writes
    // them.
    columns_.push_back({heading, &values});
    // The sheet is as long as its longest column; shorter columns get blank cells further down.
    rowCount_ = std::max<qint64>(rowCount_, values.Count());
}

void VXlsExporter::FinishMeasurementSheet()
{
    if (!sheetOpen_)
        return;
    sheetOpen_ = false;
    // For .xls, MaxRows 65536 leaves 65535 data rows.
    const qint64 perSheet = writer_.MaxRows() - 1; // row 0 holds the headings
    // A sheet that fits keeps its name and adds no notice.
    if (rowCount_ <= perSheet) {
        WriteSheetPart(sheetName_, 0, rowCount_);
        return;
    }
    QStringList continuations;
    // For 150000 rows and 65535 per sheet, there are three parts: rows 0..65534 under the name,
    // then "X (2)" from 65535, then "X (3)" with the last 18930.
    for (qint64 first = 0, part = 1; first < rowCount_; first += perSheet, ++part) {
        const QString name = part == 1 ? sheetName_ : sheetName_ + QStringLiteral(" (%1)").arg(part);
        if (part > 1)
            continuations << QLatin1Char('"') + name + QLatin1Char('"');
        WriteSheetPart(name, first, std::min(perSheet, rowCount_ - first));
    }
    // The default locale groups digits in the notice, as in 150,000.
    const QLocale locale;
    // %2, the total row count, appears twice, and arg fills both places.
    QString notice = QStringLiteral("%1 has %2 rows, more than the %3 a sheet of this format holds; rows %4 to %2 "
                                    "continue on %5.")
                         .arg(sheetName_, locale.toString(rowCount_), locale.toString(perSheet),
                              locale.toString(perSheet + 1), continuations.join(QStringLiteral(", ")));
    if (writer_.Format() == VWorkbookFormat::Xls)
        notice += QStringLiteral(" An .xlsx workbook holds them in one sheet.");
    notices_ << notice;
}

void VXlsExporter::WriteSheetPart(const QString& name, qint64 firstRow, qint64 rowCount)
{
    // The time column needs the recording's time labels.
    if (!recording_)
        throw VError(QStringLiteral("A measurement sheet needs a recording."));
    const VTimeLabels& labels = recording_->TimeLabels();
    // Without time labels, column 0 numbers the samples instead.
    const bool timeStamps = !labels.IsEmpty();
    const int lastColumn = int(columns_.size());

    writer_.AddSheet(name);
    writer_.SetDefaultColumnWidth(kDefaultWidthCharacters);
    if (timeStamps)
        writer_.SetColumnWidth(0, 0, kTimeColumnWidth);
    // A sheet with no columns gets only the first heading.
    if (lastColumn >= 1)
        writer_.SetColumnWidth(1, lastColumn, kValueColumnWidth);

    writer_.WriteString(0, 0, timeStamps ? QStringLiteral("Time") : QStringLiteral("Sample"), VCellStyle::Heading);
    for (int c = 1; c <= lastColumn; ++c)
        writer_.WriteString(0, c, columns_[std::size_t(c - 1)].heading, VCellStyle::HeadingWrapped);

    for (qint64 r = 0; r < rowCount; ++r) {
        // The index runs on across parts, so times and sample numbers continue rather than
        // restart.
        const qint64 index = firstRow + r; // sample index
        const int row = int(r + 1);
        // Sample numbers count from 1: index 65535 is shown as 65536.
        if (!timeStamps)
            writer_.WriteNumber(row, 0, double(index + 1));
        else if (index < labels.Count()) // a series longer than the time list has no stamp to show
            writer_.WriteNumber(row, 0, VTimeStamp::ParseOrThrow(labels.At(int(index))).days, VCellStyle::DateTime);
        for (int c = 1; c <= lastColumn; ++c) {
            const VValues& values = *columns_[std::size_t(c - 1)].values;
            // Cells past the end of a shorter series are left out.
            if (index < values.Count())
                WriteMeasured(writer_, row, c, values.Data()[index]);
        }
        // Progress moves once per written row, across all parts.
        if (progress_)
            progress_->Advance();
    }
}

void WriteMeasurementSheets(VXlsExporter& exporter, const VDrawGridController& grid)
{
    const int perSheet = exporter.MeasurementColumnsPerSheet();
    int sheet = 1;
    int columns = 0;
    // The first sheet is opened before the loop, so a selection with no values still yields
    // "Measurements 1", holding only its first heading.
    exporter.AddMeasurementSheet(QStringLiteral("Measurements %1").arg(sheet));
    for (VCell position : grid.SelectedCells()) {
        const VCellType& cell = grid.Cell(position);
        // Cells without values are skipped and do not count toward the sheet's columns.
        if (!cell.Values())
            continue;
        // With 254 columns per sheet, the 255th column finishes the sheet, opens "Measurements 2"
        // and becomes its first column.
        if (++columns > perSheet) {
            columns = 1;
            exporter.FinishMeasurementSheet();
            exporter.AddMeasurementSheet(QStringLiteral("Measurements %1").arg(++sheet));
        }
        // The heading joins the row's text in column 0 with the column's texts in rows 0 and 1.
        const QString heading = grid.Text(0, position.row) + QLatin1Char(' ') + grid.Text(position.col, 0) +
                                QLatin1Char(' ') + grid.Text(position.col, 1);
        exporter.AddMeasurementColumn(heading, *cell.Values());
    }
    exporter.FinishMeasurementSheet();
}
