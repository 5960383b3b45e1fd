#pragma once

#include <QString>
#include <vector>

// One column heading of the RT4410 .csv export and where its values go.
struct CsvHeader_st {
    QString heading;       // compared exactly: case, blanks and all
    int measurementId = 0;
    int phase = 0;         // 0 to 2 line phases, 3 neutral, 4 System
    int namingKind = 0;    // 1 L1/L2/L3 (and system quantities), 2 L12/L23/L31, 0 the time heading
    double scale = 1.0;    // applied to every value of the column
    int statistic = 0;     // 0 average, 1 minimum, 2 maximum
};

// Every heading the analyzer writes (13,514 rows, 13,472 distinct headings), built on first use.
const std::vector<CsvHeader_st>& CsvHeadingTable();

// The first row whose heading equals `text`, or nullptr. A hash index built once answers what a
// scan of the table in order would.
const CsvHeader_st* FindCsvHeading(const QString& text);
