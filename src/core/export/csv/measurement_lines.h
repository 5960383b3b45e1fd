#pragma once

#include "export/selection_grid.h"
#include "export/time_stamps.h"
#include "model/power_quality.h"

#include <QStringList>
#include <vector>

class VValues;

// The lines of the measurements CSV file: a heading line (the view's time heading, then one
// heading per ticked cell of the selection grid), then one line per sample index up to the
// longest ticked series. Lines are made on demand, so a long recording is never held as text.
class VMeasurementLines {
public:
    // Reads the selection once; both must outlive this object.
    VMeasurementLines(const VPowerQuality& recording, const VDrawGridController& grid);

    // The heading line included.
    qint64 Count() const { return 1 + rowCount_; }
    // Line 0 is the heading. Throws VConversionError for a time stamp that does not read.
    QString Line(qint64 index) const;

private:
    struct Column {
        const VValues* values;
        QString heading;
    };
    const VPowerQuality& recording_;
    bool timeStamps_ = false;
    std::vector<Column> columns_;
    qint64 rowCount_ = 0;
    QChar decimalPoint_;
    VTimeStamp::DisplayFormat timeFormat_;
};

// Every line at once, for small tables and tests.
QStringList BuildMeasurementsTable(const VPowerQuality& recording, const VDrawGridController& grid);
