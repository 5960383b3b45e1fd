#pragma once

#include "model/power_quality.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// The tables a recording is shown as. The recording view, the exports and the CLI all print
// through these builders, so the three never disagree.

struct VSummaryLine {
    QString key;   // e.g. "Wiring =" (the blank before "=" is part of the key)
    QString value;
};
// The summary list of a .pqa recording, in display order.
QList<VSummaryLine> BuildSummaryLines(const VPowerQuality& recording);

// A small table held as columns of text; row 0 of every column is its header.
struct VTextColumns {
    QList<QStringList> columns;
    int RowCount() const { return columns.isEmpty() ? 0 : int(columns.first().size()); }
    int ColumnCount() const { return int(columns.size()); }
    QString Cell(int row, int column) const;
};

// Names column, then System, N (with a neutral) and the line phases that have values.
VTextColumns BuildParameterColumns(const VPowerQuality& recording);
// The phase numbers of the parameter columns after the names column, in order.
QList<int> ParameterColumnPhases(const VPowerQuality& recording);
// "Event", "Phase", "Maximum Value", "Duration", "Date"; always at least one (empty) data row.
VTextColumns BuildEventColumns(const VPowerQuality& recording);
QString EventMaximumText(float maximum);

// The measurement table, computed on demand: a recording of a million samples by 64 series
// must not mean 64 million strings.
class VMeasurementTable {
public:
    struct Column {
        int measurementId;
        int phase;
        VStatistic statistic;
        const VValues* series;
        QString header;
    };

    explicit VMeasurementTable(const VPowerQuality& recording);

    // Header row included.
    int RowCount() const { return rowCount_; }
    // Time/index column included.
    int ColumnCount() const { return int(columns_.size()) + 1; }
    QString Cell(int row, int column) const;
    QString Header(int column) const { return Cell(0, column); }
    // column >= 1
    const Column& DataColumn(int column) const { return columns_[std::size_t(column - 1)]; }
    bool HasTimeLabels() const { return !recording_.TimeLabels().IsEmpty(); }
    // The header of one series, as the table and the exports write it.
    static QString SeriesHeader(const VPowerQuality& recording, int measurementId, int phase, VStatistic statistic);

private:
    const VPowerQuality& recording_;
    std::vector<Column> columns_;
    int rowCount_ = 1;
    QChar decimalPoint_;
};
