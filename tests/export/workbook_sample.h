#pragma once

#include "export/workbook_writer.h"

#include <QString>
#include <variant>
#include <vector>

// A workbook described as data: written through a VWorkbookWriter and compared with what the
// spreadsheet peers read back.
struct VSampleCell {
    int row = 0;
    int column = 0;
    std::variant<QString, double> value;
    VCellStyle style = VCellStyle::Plain;
};

struct VSampleColumns {
    int first = 0;
    int last = 0;
    int width256 = 0;
};

struct VSampleSheet {
    QString name;
    int defaultWidth = 8; // characters
    std::vector<VSampleColumns> widths;
    std::vector<VSampleCell> cells; // row-major
};

using VSampleWorkbook = std::vector<VSampleSheet>;

void WriteSample(VWorkbookWriter& writer, const VSampleWorkbook& workbook);

// Every cell style, Unicode sheet names and texts (Greek, Latin-1 signs, CJK, a character outside
// the Basic Multilingual Plane), integers and fractions that take the compact number forms and
// ones that do not, a date-time, a NaN, widths and a non-standard default width, an empty sheet.
VSampleWorkbook StyleSample();

// Enough distinct texts that the shared-string table runs over several records, with long
// one-byte and two-byte texts that are split across them.
VSampleWorkbook ManyStringsSample();

// 30 March 2024 14:05:09 as a date-time serial (days since 30 December 1899).
constexpr double kSampleDateSerial = 45381.0 + (14 * 3600 + 5 * 60 + 9) / 86400.0;
