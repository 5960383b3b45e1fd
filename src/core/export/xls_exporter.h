#pragma once

#include "export_progress.h"
#include "workbook_writer.h"

#include <QString>
#include <QStringList>
#include <vector>

class VDrawGridController;
class VPowerQuality;
class VValues;

// Writes the sheets of an export workbook through a VWorkbookWriter (.xls or .xlsx): Summary,
// Parameters, Events and the measurement sheets, laid out as the analyzer software's users
// expect them. Measurement columns are collected per sheet and written row by row when the sheet
// is finished, as the streaming writer needs.
//
// A measurement sheet longer than the format's rows (65,535 data rows in .xls) continues on
// sheets named "<name> (2)", "<name> (3)", ... with the same headings and the time column
// running on; Notices() then says so. Nothing is ever cut off.
class VXlsExporter {
public:
    static constexpr int kXlsColumnsPerSheet = 254; // 255 columns with the time column

    explicit VXlsExporter(VWorkbookWriter& writer) : writer_(writer) {}

    void SetRecording(const VPowerQuality& recording) { recording_ = &recording; }
    void SetProgress(VProgressTracker* progress) { progress_ = progress; }

    void WriteSummary(const VPowerQuality& recording);
    void WriteParameters(const VPowerQuality& recording);
    void WriteEvents(const VPowerQuality& recording);

    // Measurement sheets: add, fill column by column, finish. Needs SetRecording (time column).
    void AddMeasurementSheet(const QString& name);
    void AddMeasurementColumn(const QString& heading, const VValues& values);
    // Writes the sheet (and its continuation sheets). Throws VConversionError for a time stamp
    // that does not read.
    void FinishMeasurementSheet();
    // Value columns per measurement sheet: 254 in .xls, as many as the format holds otherwise.
    int MeasurementColumnsPerSheet() const;

    void Save(const QString& fileName) { writer_.Save(fileName); }

    // Things the user should know about the workbook (continuation sheets).
    const QStringList& Notices() const { return notices_; }

private:
    struct Column {
        QString heading;
        const VValues* values;
    };
    void WriteSheetPart(const QString& name, qint64 firstRow, qint64 rowCount);

    VWorkbookWriter& writer_;
    const VPowerQuality* recording_ = nullptr;
    VProgressTracker* progress_ = nullptr;
    QString sheetName_;
    bool sheetOpen_ = false;
    std::vector<Column> columns_;
    qint64 rowCount_ = 0;
    QStringList notices_;
};

// The measurement sheets of the ticked cells of `grid`, in export order, "Measurements 1",
// "Measurements 2", ... with MeasurementColumnsPerSheet() value columns each. Headings are the
// grid's texts: measurement, phase, statistic.
void WriteMeasurementSheets(VXlsExporter& exporter, const VDrawGridController& grid);
