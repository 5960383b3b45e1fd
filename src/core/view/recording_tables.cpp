/*
 * Builds the text tables a recording is shown and exported as: summary lines, parameter columns,
 * event columns and the measurement table. The small tables are built at once into VTextColumns,
 * where row 0 of each column is its header. VMeasurementTable instead keeps, for each data column,
 * a pointer into the recording's series and formats a cell only when Cell asks for it, so the
 * recording must outlive the table.
 */
#include "recording_tables.h"

#include "model/datetime.h"
#include "model/number_format.h"

#include <cmath>

QList<VSummaryLine> BuildSummaryLines(const VPowerQuality& recording)
{
    const VSystemInfo& info = recording.SystemInfo();
    // Only a clamp of exactly 100 is shown in mV/A; any other value, 0 included, is shown in
    // mV/kA.
    const QString clampUnit = info.currentClamp == 100.0 ? QStringLiteral(" mV/A") : QStringLiteral(" mV/kA");
    return {
        {QStringLiteral("Data type ="), info.dataType},
        {QStringLiteral("Date ="), VDateTime::DateTimeToString(info.start)},
        {QStringLiteral("Wiring ="), VPqaNames::Instance().WiringName(info.wiring)},
        {QStringLiteral("System Voltage ="), FormatGeneral(info.nominalVoltage) + QStringLiteral(" V")},
        {QStringLiteral("System Frequency ="), FormatGeneral(info.nominalFrequency) + QStringLiteral(" Hz")},
        {QStringLiteral("Current Clamp ="), FormatGeneral(info.currentClamp) + clampUnit},
    };
}

QString VTextColumns::Cell(int row, int column) const
{
    // Coordinates out of range give an empty string rather than failing, so columns of unequal
    // length can still be read row by row.
    if (column < 0 || column >= ColumnCount())
        return {};
    const QStringList& cells = columns[column];
    return row >= 0 && row < cells.size() ? cells[row] : QString();
}

QList<int> ParameterColumnPhases(const VPowerQuality& recording)
{
    const VParameters& parameters = recording.Parameters();
    const VSystemInfo& info = recording.SystemInfo();
    QList<int> phases;
    // System comes first, then N only when the recording has a neutral and parameter values for
    // it, then the line phases from 0 to PhaseCount - 1 that have values.
    if (parameters.HasPhase(kPhaseSystem))
        phases.append(kPhaseSystem);
    if (parameters.HasPhase(kPhaseNeutral) && info.hasNeutral)
        phases.append(kPhaseNeutral);
    for (int phase = 0; phase < info.PhaseCount(); ++phase)
        if (parameters.HasPhase(phase))
            phases.append(phase);
    return phases;
}

VTextColumns BuildParameterColumns(const VPowerQuality& recording)
{
    const VParameters& parameters = recording.Parameters();
    VTextColumns table;
    table.columns.append(parameters.NamesColumn());
    // The values columns come out in ParameterColumnPhases order, so table column k (k >= 1)
    // belongs to entry k - 1 of that list.
    for (int phase : ParameterColumnPhases(recording))
        table.columns.append(parameters.ValuesColumn(phase, recording.SystemInfo().namingKind, false));
    return table;
}

QString EventMaximumText(float maximum)
{
    // NaN and values below 0.000001, including 0 and any negative value, print as an empty cell;
    // all others go to FormatFixed with 3 decimals.
    if (std::isnan(maximum) || maximum < 0.000001f)
        return {};
    return FormatFixed(double(maximum), 3);
}

VTextColumns BuildEventColumns(const VPowerQuality& recording)
{
    const VPqaNames& names = VPqaNames::Instance();
    const int namingKind = recording.SystemInfo().namingKind;
    VTextColumns table;
    // Each column starts with its header, which makes row 0 the header row.
    table.columns = {{QStringLiteral("Event")},
                     {QStringLiteral("Phase")},
                     {QStringLiteral("Maximum Value")},
                     {QStringLiteral("Duration")},
                     {QStringLiteral("Date")}};
    for (int i = 0; i < recording.EventCount(); ++i) {
        const VEvent& event = recording.Event(i);
        table.columns[0].append(names.EventDisplayName(event.Type()));
        table.columns[1].append(names.PhaseName(event.Phase(), namingKind));
        table.columns[2].append(EventMaximumText(event.MaximumValue()));
        table.columns[3].append(event.DurationText());
        table.columns[4].append(event.DateText());
    }
    // With no events every column gets one empty row, so the table always has a data row below its
    // headers.
    if (recording.EventCount() == 0)
        for (QStringList& column : table.columns)
            column.append(QString());
    return table;
}

QString VMeasurementTable::SeriesHeader(const VPowerQuality& recording, int measurementId, int phase,
                                        VStatistic statistic)
{
    const VPqaNames& names = VPqaNames::Instance();
    QString suffix;
    // Average gets the AVG suffix only when the recording holds more than one statistic, so a
    // recording of averages alone shows no suffix; Unknown adds none.
    switch (statistic) {
    case VStatistic::Maximum: suffix = QStringLiteral(" MAX"); break;
    case VStatistic::Minimum: suffix = QStringLiteral(" MIN"); break;
    case VStatistic::Average:
        if (recording.StatisticCount() > 1)
            suffix = QStringLiteral(" AVG");
        break;
    case VStatistic::Unknown: break;
    }
    // The header is the measure name, a blank, the phase name and the suffix, followed by the unit
    // in parentheses only when the unit is non-empty.
    QString header = names.MeasureName(measurementId) + QLatin1Char(' ') +
                     names.PhaseName(phase, recording.SystemInfo().namingKind) + suffix;
    const QString unit = names.MeasureUnit(measurementId);
    if (!unit.isEmpty())
        header += QStringLiteral(" (") + unit + QLatin1Char(')');
    return header;
}

VMeasurementTable::VMeasurementTable(const VPowerQuality& recording)
    : recording_(recording), decimalPoint_(DisplayDecimalPoint())
{
    // One row more than the longest series holds the header; shorter series leave their trailing
    // cells empty in Cell.
    rowCount_ = recording.Measurements().MaxSampleCount() + 1;
    // Maximum, average, minimum: the order the analyzer's own tables use.
    const std::pair<VStatistic, bool> blocks[] = {{VStatistic::Maximum, recording.HasMaximum()},
                                                  {VStatistic::Average, recording.HasAverage()},
                                                  {VStatistic::Minimum, recording.HasMinimum()}};
    for (int m = 0; m < recording.MeasurementCount(); ++m) {
        const VMeasurement& measurement = recording.Measurement(m);
        // Within each measurement the blocks go maximum, average, minimum, with phases in stored
        // order inside each block, so a measurement with two phases and all three statistics gives
        // six columns.
        for (const auto& [statistic, present] : blocks) {
            if (!present)
                continue;
            for (int p = 0; p < measurement.PhaseCount(); ++p) {
                const VPhase& phase = measurement.PhaseAt(p);
                const VValues* series = phase.Series(statistic);
                // Series has to return a non-null pointer for each statistic the recording has;
                // empty series get no column.
                if (series->IsEmpty())
                    continue;
                columns_.push_back({measurement.Id(), phase.Number(), statistic, series,
                                    SeriesHeader(recording, measurement.Id(), phase.Number(), statistic)});
            }
        }
    }
}

QString VMeasurementTable::Cell(int row, int column) const
{
    if (row < 0 || row >= rowCount_ || column < 0 || column >= ColumnCount())
        return {};
    const VTimeLabels& labels = recording_.TimeLabels();
    // Column 0 holds time or index: its header is "Time" when the recording has labels, else
    // "index", and data row r shows label r - 1 or, without labels, the number r itself, so data
    // row 1 shows 1.
    if (column == 0) {
        if (row == 0)
            return labels.IsEmpty() ? QStringLiteral("index") : QStringLiteral("Time");
        if (labels.IsEmpty())
            return QString::number(row);
        return row - 1 < labels.Count() ? labels.At(row - 1) : QString();
    }
    // Data columns sit one place right of the time column, so table column 3 reads columns_[2].
    const Column& data = columns_[std::size_t(column - 1)];
    if (row == 0)
        return data.header;
    // Row r shows sample r - 1; a series shorter than rowCount_ - 1 gives empty cells past its
    // end.
    if (row - 1 >= data.series->Count())
        return {};
    // Formatted with 3 decimals and the decimal point captured at construction, so a display
    // setting changed after the table was built does not alter its cells.
    return FormatFixed(data.series->Data()[row - 1], 3, decimalPoint_);
}
