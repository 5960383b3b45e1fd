#include "csv_column_parser.h"

#include "csv_text.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace {

// How much text a worker goes through between two calls of its hook.
constexpr std::ptrdiff_t kBlock = 8 << 20;

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;

// The high bit of each byte that is zero, and no other bit.
inline std::uint64_t ZeroBytes(std::uint64_t x)
{
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

inline std::uint64_t BytesEqual(std::uint64_t word, unsigned char c)
{
    return ZeroBytes(word ^ (kOnes * c));
}

// Counts the line ends of [p, end) eight bytes at a time: every LF, and every CR that no LF
// follows. Notes NUL bytes and bytes above ASCII on the way.
struct Counter {
    qint64 lineEnds = 0;
    bool loneCr = false;
    qint64 nulOffset = -1;
    bool high = false;

    // [p, end) is one block of the range [base, rangeEnd).
    void Bytes(const char* base, const char* p, const char* end, const char* rangeEnd)
    {
        std::uint64_t highBits = 0;
        for (; p + 8 <= end; p += 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            highBits |= word;
            lineEnds += std::popcount(BytesEqual(word, '\n'));
            if (BytesEqual(word, '\r'))
                CarriageReturns(p, p + 8, rangeEnd);
            if (nulOffset < 0 && ZeroBytes(word))
                Nul(base, p, p + 8);
        }
        for (; p < end; ++p) {
            const char c = *p;
            highBits |= std::uint64_t(static_cast<unsigned char>(c));
            if (c == '\n')
                ++lineEnds;
            else if (c == '\r')
                CarriageReturns(p, p + 1, rangeEnd);
            else if (c == '\0' && nulOffset < 0)
                nulOffset = p - base;
        }
        high = (highBits & (kOnes * 0x80)) != 0;
    }

    void CarriageReturns(const char* from, const char* to, const char* end)
    {
        for (const char* c = from; c < to; ++c)
            if (*c == '\r' && (c + 1 == end || c[1] != '\n')) {
                ++lineEnds;
                loneCr = true;
            }
    }

    void Nul(const char* base, const char* from, const char* to)
    {
        for (const char* c = from; c < to; ++c)
            if (*c == '\0') {
                nulOffset = c - base;
                return;
            }
    }
};

// A number as the analyzer writes it, with "." as the decimal point whatever the locale:
// blanks around it are ignored and a leading '+' is allowed.
bool ParseNumber(const char* s, const char* e, double& value)
{
    while (s < e && (*s == ' ' || *s == '\t'))
        ++s;
    while (e > s && (e[-1] == ' ' || e[-1] == '\t'))
        --e;
    if (s < e && *s == '+') {
        ++s;
        if (s < e && *s == '-')
            return false;
    }
    if (s == e)
        return false;
    const auto [end, error] = std::from_chars(s, e, value);
    return error == std::errc() && end == e;
}

int CountFields(const char* begin, const char* end)
{
    int count = 0;
    SplitCsvFields(begin, CsvLineTextEnd(begin, end), [&](const char*, std::size_t) { ++count; });
    return count;
}

} // namespace

VCsvScan ScanCsvRange(const char* begin, const char* end, const VCsvBlockHook& hook)
{
    Counter counter;
    bool utf8Valid = true;
    for (const char* p = begin; p < end;) {
        // Blocks end at line starts, so no UTF-8 sequence is cut in two.
        const char* blockEnd = NextCsvLineStart(end - p > kBlock ? p + kBlock : end, end);
        counter.high = false;
        counter.Bytes(begin, p, blockEnd, end);
        if (counter.high && utf8Valid)
            utf8Valid = IsValidUtf8(p, std::size_t(blockEnd - p));
        p = blockEnd;
        if (hook && !hook(p))
            break;
    }
    VCsvScan scan;
    scan.lines = counter.lineEnds;
    if (end > begin && end[-1] != '\n' && end[-1] != '\r')
        ++scan.lines;
    scan.loneCr = counter.loneCr;
    scan.nulOffset = counter.nulOffset;
    scan.utf8Valid = utf8Valid;
    return scan;
}

const char* NextCsvLineStart(const char* from, const char* end)
{
    const char* p = from;
    while (p < end && *p != '\n' && *p != '\r')
        ++p;
    if (p < end) {
        // A split between the CR and the LF of one line end: the LF ends the line.
        if (*p == '\r' && p + 1 < end && p[1] == '\n')
            ++p;
        ++p;
    }
    return p;
}

void ParseCsvRange(const char* begin, const char* end, qint64 firstLine, qint64 rowOffset, qint64 maxRows,
                   const VCsvLayout& layout, VCsvRangeResult& result, const VCsvBlockHook& hook)
{
    const int fieldCount = layout.fieldCount;
    const VCsvColumn* columns = layout.columns.data();
    std::string quoted;
    std::string label;
    qint64 line = firstLine;
    qint64 row = 0;
    const char* nextHook = end - begin > kBlock ? begin + kBlock : end;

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
        if (row >= maxRows)
            break; // cannot happen when the ranges were counted by ScanCsvRange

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
                        const auto* comma = static_cast<const char*>(std::memchr(q, ',', std::size_t(e - q)));
                        q = comma ? comma : e;
                        labelEnd = q;
                    }
                } else if (double* values = columns[field].values) {
                    double value = 0.0;
                    const auto [stop, error] = std::from_chars(q, e, value);
                    if (error == std::errc() && (stop == e || *stop == ',')) {
                        q = stop;
                    } else {
                        const char* start = q;
                        if (*q == '"') {
                            quoted.clear();
                            q = ReadQuotedCsvField(q, e, quoted);
                            if (!ParseNumber(quoted.data(), quoted.data() + quoted.size(), value) && !fieldError)
                                fieldError = VCsvFieldError{line, field, quoted};
                        } else {
                            const auto* comma = static_cast<const char*>(std::memchr(q, ',', std::size_t(e - q)));
                            q = comma ? comma : e;
                            if (!ParseNumber(start, q, value) && !fieldError)
                                fieldError = VCsvFieldError{line, field, std::string(start, q)};
                        }
                    }
                    if (value != value) // NaN never enters a series
                        value = 0.0;
                    values[rowOffset + row] = value * columns[field].scale;
                } else if (*q == '"') {
                    quoted.clear();
                    q = ReadQuotedCsvField(q, e, quoted);
                } else {
                    const auto* comma = static_cast<const char*>(std::memchr(q, ',', std::size_t(e - q)));
                    q = comma ? comma : e;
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
}
