#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class VSampleTimes;
class VTimeLabels;

// One series as the cursor readouts and the range export read it. Not owned.
struct VCursorSeries {
    QString name;
    const double* values = nullptr;
    int count = 0;
};

// Mean, minimum and maximum of the numbers in values[from .. to] (inclusive, either order,
// clamped to the series); count 0 when there is none.
struct VRangeStatistics {
    int count = 0;
    double mean = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
};
VRangeStatistics RangeStatistics(const double* values, int count, int from, int to);

// How a sample index reads on the chart: its date-time from `times`, else its time label, else
// "#<index>".
QString SampleText(int index, const VSampleTimes* times, const VTimeLabels* labels);

// The readout panel as a table. One cursor (b < 0): header "", "A"; a "Time" row; one row per
// series with its value and unit at A. Two cursors: header "", "A", "B", "B - A", "Mean",
// "Min", "Max"; the time row gives both times and their difference; each series row its values
// at A and B, the difference and the statistics of the samples between the cursors (both
// included). Values have 3 decimals and the unit; a missing sample reads "-".
struct VReadoutTable {
    QStringList header;
    std::vector<QStringList> rows;
};
VReadoutTable CursorReadout(const std::vector<VCursorSeries>& series, const QString& unit, int a, int b,
                            const VSampleTimes* times, const VTimeLabels* labels);

// The samples from .. to (inclusive, clamped) as semicolon-separated text, CR LF line ends: a
// heading "Time;<name> (<unit>);...", then one line per sample with its time text and the values
// with '.' and 6 decimals (empty where a series has no sample or no number).
QByteArray VisibleRangeCsv(const std::vector<VCursorSeries>& series, const QString& unit, int from, int to,
                           const VSampleTimes* times, const VTimeLabels* labels);
// Writes it through a temporary file; throws VError naming the file when it cannot.
void SaveVisibleRangeCsv(const QString& fileName, const std::vector<VCursorSeries>& series, const QString& unit,
                         int from, int to, const VSampleTimes* times, const VTimeLabels* labels);

// The sample of an event's date text on the recording's time axis, or -1 when the text does not
// read or lies outside the recording.
int EventSampleIndex(const QString& eventDateText, const VSampleTimes& times);
