// The row loop of the CSV reader: one pass over a range of lines, each field written straight
// into its column, the time texts kept compactly, the series' memory prefaulted a stretch ahead
// of the rows so that page faults do not stall the parse.
#include "csv_column_parser.h"

#include "csv_numbers.h"
#include "csv_text.h"
#include "memory_hints.h"

#include <algorithm>
#include <cstring>

using namespace CsvParsing;

namespace {

// The comma that ends the unquoted field at p, or e. Fields are short: a plain loop costs less
// than the library's wide search routine.
inline const char* FieldEnd(const char* p, const char* e)
{
    while (p < e && *p != ',')
        ++p;
    return p;
}

int CountFields(const char* begin, const char* end)
{
    int count = 0;
    SplitCsvFields(begin, CsvLineTextEnd(begin, end), [&](const char*, std::size_t) { ++count; });
    return count;
}

} // namespace

void ParseCsvRange(const char* begin, const char* end, qint64 firstLine, qint64 rowOffset, qint64 maxRows,
                   const VCsvLayout& layout, VCsvRangeResult& result, const VCsvBlockHook& hook)
{
    const int fieldCount = layout.fieldCount;
    const VCsvColumn* columns = layout.columns.data();
    std::string quoted;
    std::string label;
    // A line's numbers wait here until the line proves to have the right width.
    std::vector<double> numerators(std::size_t(fieldCount), 0.0);
    std::vector<double> divisors(std::size_t(fieldCount), 1.0);
    std::vector<int> readFields;
    result.extremes.assign(std::size_t(fieldCount), VCsvExtremes{});
    for (int field = 1; field < fieldCount; ++field)
        if (columns[field].values)
            readFields.push_back(field);
    qint64 line = firstLine;
    qint64 row = 0;
    const char* nextHook = end - begin > kBlock ? begin + kBlock : end;
    // The rows' memory is mapped a stretch ahead, in one call per column rather than one page
    // fault per page.
    constexpr qint64 kRowsAhead = 16384;
    qint64 mappedRows = 0;

    for (const char* p = begin; p < end; ++line) {
        // The line's extent; with no bare CR in the file an LF search is enough.
        const char* lineEnd;
        const char* next;
        if (!layout.loneCr) {
            const auto* lf = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
            lineEnd = lf ? lf : end;
            next = lf ? lf + 1 : end;
            if (lineEnd > p && lineEnd[-1] == '\r')
                --lineEnd;
        } else {
            lineEnd = CsvLineEnd(p, end, &next);
        }
        const char* e = CsvLineTextEnd(p, lineEnd);
        // Room for eight-byte loads up to the line's end.
        const bool roomy = layout.readableEnd != nullptr && layout.readableEnd - e >= 9;
        if (row >= maxRows)
            break; // cannot happen when the ranges were counted by ScanCsvRange
        if (row >= mappedRows) {
            const qint64 stretch = std::min(kRowsAhead, maxRows - row);
            for (const int field : readFields)
                PrefaultForWriting(columns[field].values + rowOffset + row, std::size_t(stretch) * sizeof(double));
            mappedRows = row + stretch;
        }

        // Field 0 is the time text; the other fields are numbers or columns not read.
        const char* labelBegin = p;
        const char* labelEnd = p;
        bool labelQuoted = false;
        std::optional<VCsvFieldError> fieldError;
        int fields = 0;
        bool tooMany = false;
        const char* q = p;
        if (q < e) {
            for (int field = 0;; ++field) {
                if (field >= fieldCount) {
                    tooMany = true;
                    break;
                }
                if (field == 0) {
                    if (*q == '"') {
                        label.clear();
                        q = ReadQuotedCsvField(q, e, label);
                        labelQuoted = true;
                    } else {
                        labelBegin = q;
                        q = FieldEnd(q, e);
                        labelEnd = q;
                    }
                } else if (columns[field].values) {
                    const char* stop = q;
                    double& numerator = numerators[std::size_t(field)];
                    double& divisor = divisors[std::size_t(field)];
                    if (roomy && ParseWordDecimal(q, e, numerator, divisor)) {
                    } else if (ParseShortDecimal(stop, e, numerator, divisor) && (stop == e || *stop == ',')) {
                        q = stop;
                    } else {
                        numerator = ParseOtherNumber(q, e, line, field, quoted, fieldError);
                        divisor = 1.0;
                    }
                } else if (*q == '"') {
                    quoted.clear();
                    q = ReadQuotedCsvField(q, e, quoted);
                } else {
                    q = FieldEnd(q, e);
                }

                if (q >= e) {
                    fields = field + 1;
                    break;
                }
                if (*q == ',') {
                    if (q + 1 == e) {
                        // A comma at the very end: one more, empty field.
                        fields = field + 2;
                        if (fields > fieldCount) {
                            tooMany = true;
                        } else if (columns[field + 1].values && !fieldError) {
                            fieldError = VCsvFieldError{line, field + 1, std::string()};
                        }
                        break;
                    }
                    ++q;
                }
            }
        }

        if (tooMany || fields != fieldCount) {
            if (p < e || lineEnd > p) { // an empty line carries nothing worth a word
                if (result.droppedLines++ == 0) {
                    result.firstDroppedLine = line;
                    result.firstDroppedFields = CountFields(p, lineEnd);
                }
            }
        } else if (fieldError) {
            result.error = std::move(fieldError);
            return;
        } else {
            if (labelQuoted) {
                std::string utf8;
                AppendCsvTextAsUtf8(utf8, label.data(), label.size(), layout.cp1252);
                result.labels.Append(utf8.data(), utf8.size());
            } else if (layout.cp1252) {
                label.clear();
                AppendCsvTextAsUtf8(label, labelBegin, std::size_t(labelEnd - labelBegin), true);
                result.labels.Append(label.data(), label.size());
            } else {
                result.labels.Append(labelBegin, std::size_t(labelEnd - labelBegin));
            }
            for (const int field : readFields) {
                const VCsvColumn& column = columns[field];
                const double value = numerators[std::size_t(field)] / divisors[std::size_t(field)] * column.scale;
                column.values[rowOffset + row] = value;
                VCsvExtremes& extremes = result.extremes[std::size_t(field)];
                if (value < extremes.low) {
                    extremes.low = value;
                    extremes.lowRow = row;
                }
                if (value > extremes.high) {
                    extremes.high = value;
                    extremes.highRow = row;
                }
            }
            ++row;
        }

        p = next;
        if (p >= nextHook) {
            result.rows = row;
            if (hook && !hook(p)) {
                result.stopped = true;
                return;
            }
            nextHook = end - p > kBlock ? p + kBlock : end;
        }
    }
    result.rows = row;
    // Only a column of nothing but +inf (or -inf) leaves its low (high) unnoted: row 0 it is.
    if (row > 0)
        for (const int field : readFields) {
            VCsvExtremes& extremes = result.extremes[std::size_t(field)];
            if (extremes.lowRow < 0)
                extremes.lowRow = 0;
            if (extremes.highRow < 0)
                extremes.highRow = 0;
        }
}
