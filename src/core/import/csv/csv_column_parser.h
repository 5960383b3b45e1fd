#pragma once

// Column-wise parsing of the data lines of a comma-separated text held in memory, one range of
// whole lines at a time, so that two threads can each take a part of a big file. The numbers go
// straight into preallocated series; nothing per row or per field is allocated.

#include "model/time_labels.h"

#include <QtGlobal>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

// Called by a worker after each block of text it went through, with its position. Returning
// false stops the worker.
using VCsvBlockHook = std::function<bool(const char* position)>;

// What one pass over a range of lines found.
struct VCsvScan {
    qint64 lines = 0;        // a last line without terminator counts
    bool loneCr = false;     // some line ends at a CR not followed by LF
    qint64 nulOffset = -1;   // offset of the first NUL byte in the range, -1 when none
    bool utf8Valid = true;   // false when some bytes are not UTF-8
};
// `begin` must be the start of a line. Stops early (with partial counts) when the hook says so.
VCsvScan ScanCsvRange(const char* begin, const char* end, const VCsvBlockHook& hook);

// The first position at or after `from` where a line starts (or `end`).
const char* NextCsvLineStart(const char* from, const char* end);

struct VCsvColumn {
    double* values = nullptr; // where row 0 of the file's rows goes; nullptr: column not read
    double scale = 1.0;
};

struct VCsvLayout {
    int fieldCount = 0;               // fields of the heading line
    std::vector<VCsvColumn> columns;  // one per field; field 0 is the time text
    bool cp1252 = false;              // the text is Windows-1252, else UTF-8
    bool loneCr = false;              // lines may end at a bare CR
    const char* readableEnd = nullptr; // the end of the text's memory: a parser may read up to it
};

// A field that should hold a number and does not.
struct VCsvFieldError {
    qint64 line = 0;   // 1-based line of the file
    int field = 0;     // 0-based field
    std::string text;  // the field's text as in the file
};

// The first smallest and largest value of a column among the rows of a range (rows -1: none).
struct VCsvExtremes {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    qint64 lowRow = -1;
    qint64 highRow = -1;
};

struct VCsvRangeResult {
    qint64 rows = 0;               // lines kept
    qint64 droppedLines = 0;       // non-empty lines with another number of fields
    qint64 firstDroppedLine = 0;   // 1-based line number, 0 when none
    int firstDroppedFields = 0;
    VTimeLabels labels;            // field 0 of each kept line, as UTF-8
    std::vector<VCsvExtremes> extremes; // one per field, for the read columns
    std::optional<VCsvFieldError> error; // parsing stopped at the first one
    bool stopped = false;          // the hook stopped it
};

// Parses the lines of [begin, end): lines with layout.fieldCount fields become rows, written at
// values + rowOffset + row of each read column (room for one row per line of the range must be
// there); other lines are dropped. `firstLine` is the file's line number of `begin`.
void ParseCsvRange(const char* begin, const char* end, qint64 firstLine, qint64 rowOffset, qint64 maxRows,
                   const VCsvLayout& layout, VCsvRangeResult& result, const VCsvBlockHook& hook);
