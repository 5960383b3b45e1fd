/*
 * Builds the lines of the measurements CSV file from the ticked cells of a selection grid. The
 * constructor turns each ticked cell once into a column of values and a heading, and records the
 * longest series. Line then formats any single line by its index, so VExportJob can stream the
 * lines through CsvExporter and BuildMeasurementsTable can gather them all.
 */
#include "measurement_lines.h"

#include "csv_exporter.h"
#include "model/names.h"
#include "model/number_format.h"
#include "export/time_stamps.h"

VMeasurementLines::VMeasurementLines(const VPowerQuality& recording, const VDrawGridController& grid)
    : recording_(recording), decimalPoint_(DisplayDecimalPoint())
{
    // The view's time column: "Time" over the recording's time stamps, else "index" over 1, 2, ...
    timeStamps_ = !recording.TimeLabels().IsEmpty();
    const VPqaNames& names = VPqaNames::Instance();
    const int namingKind = recording.SystemInfo().namingKind;
    // The statistic word is added to headings only when the recording has more than one statistic.
    const bool withStatistic = recording.StatisticCount() > 1;
    for (VCell position : grid.SelectedCells()) {
        const VCellType& cell = grid.Cell(position);
        QString heading = names.MeasureName(cell.MeasurementId()) + QLatin1Char(' ') +
                          names.PhaseName(cell.Phase(), namingKind);
        if (withStatistic)
            heading += QLatin1Char(' ') + names.StatisticName(int(cell.Statistic()));
        columns_.push_back({cell.Values(), heading});
        // Columns of 100 and 250 values give rowCount_ 250 and Count() 251; a cell without values
        // still adds a column, which stays empty.
        rowCount_ = std::max<qint64>(rowCount_, cell.Values() ? cell.Values()->Count() : 0);
    }
}

QString VMeasurementLines::Line(qint64 index) const
{
    QStringList fields;
    fields.reserve(qsizetype(columns_.size()) + 1);
    if (index == 0) {
        fields << (timeStamps_ ? QStringLiteral("Time") : QStringLiteral("index"));
        for (const Column& column : columns_)
            fields << column.heading;
        return EncodeCsvRow(fields);
    }
    const int i = int(index - 1);
    const VTimeLabels& labels = recording_.TimeLabels();
    if (!timeStamps_)
        fields << QString::number(index);
    else if (i < labels.Count())
        fields << timeFormat_.Text(VTimeStamp::ParseOrThrow(labels.At(i)).days);
    else // a series longer than the time list has no stamp to show
        fields << QString();
    for (const Column& column : columns_) {
        // Three decimals with the display's decimal point; a column shorter than the longest
        // series gets empty fields past its end.
        if (column.values && i < column.values->Count())
            fields << FormatFixed(column.values->Data()[i], 3, decimalPoint_);
        else
            fields << QString();
    }
    return EncodeCsvRow(fields);
}

QStringList BuildMeasurementsTable(const VPowerQuality& recording, const VDrawGridController& grid)
{
    // Every line is built and held at once, so this suits only tables small enough to keep as
    // text.
    const VMeasurementLines lines(recording, grid);
    QStringList all;
    for (qint64 i = 0; i < lines.Count(); ++i)
        all << lines.Line(i);
    return all;
}
