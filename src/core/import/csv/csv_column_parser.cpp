#include "csv_column_parser.h"

#include "csv_text.h"
#include "memory_hints.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The number of bytes marked by ZeroBytes (without relying on a popcount instruction).
inline int MarkedBytes(std::uint64_t marks)
{
    return int(((marks >> 7) * kOnes) >> 56);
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
#if defined(__SSE2__)
        // Sixteen bytes at a time: LF matches are summed per byte lane and folded in before a
        // lane can overflow; CR and NUL are rare and looked at one by one.
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i zero = _mm_setzero_si128();
        __m128i seen = zero;
        __m128i lanes = zero;
        int inLanes = 0;
        const auto fold = [&] {
            const __m128i sums = _mm_sad_epu8(lanes, zero);
            lineEnds += _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
            lanes = zero;
            inLanes = 0;
        };
        for (; p + 16 <= end; p += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            seen = _mm_or_si128(seen, bytes);
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, lf));
            if (++inLanes == 255)
                fold();
            if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, zero)))) {
                CarriageReturns(p, p + 16, rangeEnd);
                if (nulOffset < 0)
                    Nul(base, p, p + 16);
            }
        }
        fold();
        if (_mm_movemask_epi8(seen))
            highBits = kOnes * 0x80;
#endif
        for (; p + 8 <= end; p += 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            highBits |= word;
            lineEnds += MarkedBytes(BytesEqual(word, '\n'));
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

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t kDigitScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// How many of the word's bytes, from its first (lowest) one, are ASCII digits.
inline int LeadingDigits(std::uint64_t word)
{
    const std::uint64_t x = word ^ (kOnes * '0'); // digits become 0 to 9
    const std::uint64_t nonDigit = (((x & kLow7) + kOnes * (0x80 - 10)) | x) & (kOnes * 0x80);
    return nonDigit ? __builtin_ctzll(nonDigit) >> 3 : 8;
}

// The value of the word's first `count` (1 to 8) bytes read as decimal digits: they are moved
// to the end of the word so that zeros lead, then summed in three multiplications.
inline std::uint64_t DigitsValue(std::uint64_t word, int count)
{
    std::uint64_t x = (word ^ (kOnes * '0')) << (8 * (8 - count));
    x = x * 10 + (x >> 8);
    constexpr std::uint64_t mask = 0x000000FF000000FFull;
    constexpr std::uint64_t mul1 = 0x000F424000000064ull; // 100 + (1000000 << 32)
    constexpr std::uint64_t mul2 = 0x0000271000000001ull; // 1 + (10000 << 32)
    return std::uint32_t((((x & mask) * mul1) + (((x >> 16) & mask) * mul2)) >> 32);
}

// Appends the run of digits at s to `mantissa`, eight at a time where the text allows;
// returns how many there were. Wraps silently past 19 digits, which the caller refuses.
inline std::ptrdiff_t ReadDigits(const char*& s, const char* e, std::uint64_t& mantissa)
{
    std::ptrdiff_t total = 0;
    while (e - s >= 8) {
        std::uint64_t word;
        std::memcpy(&word, s, 8);
        const int count = LeadingDigits(word);
        if (count > 0)
            mantissa = mantissa * kDigitScale[count] + DigitsValue(word, count);
        s += count;
        total += count;
        if (count < 8 || total > 19)
            return total;
    }
    while (s < e && unsigned(*s - '0') < 10u) {
        mantissa = mantissa * 10 + unsigned(*s++ - '0');
        ++total;
    }
    return total;
}

// The common form of the analyzer's numbers, "-ddd.ddd" with few digits, at several times the
// speed of the general conversion and with the same, correctly rounded result: a mantissa below
// 2^53 and a power of ten up to 1e22 are exact doubles, and one IEEE division of the two rounds
// correctly. Gives the two; the caller divides them later, many at a time, so that the slow
// divisions overlap. Returns false, moving nothing, for anything else (exponents, long
// mantissas, no digits).
inline bool ParseShortDecimal(const char*& p, const char* e, double& numerator, double& divisor)
{
    const char* s = p;
    const bool negative = s < e && *s == '-';
    if (negative)
        ++s;
    std::uint64_t mantissa = 0;
    std::ptrdiff_t count = ReadDigits(s, e, mantissa);
    std::ptrdiff_t decimals = 0;
    if (s < e && *s == '.') {
        ++s;
        decimals = ReadDigits(s, e, mantissa);
        count += decimals;
    }
    if (count == 0 || count > 19 || decimals > 22 || mantissa > (std::uint64_t(1) << 53))
        return false;
    if (s < e && (*s == 'e' || *s == 'E'))
        return false;
    numerator = negative ? -double(mantissa) : double(mantissa);
    divisor = kPowersOfTen[decimals];
    p = s;
    return true;
}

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

// The same for a number of at most eight characters after its sign, read in one load of eight
// bytes, which may reach up to 9 bytes past the line's text (the caller makes sure that memory
// is there): the dot is cut out of the word and the digits summed as one integer. Moves `q` to
// the end of the field only when the field ends there, at a comma or the line's end.
inline bool ParseWordDecimal(const char*& q, const char* e, double& numerator, double& divisor)
{
    const bool negative = *q == '-';
    const char* s = q + (negative ? 1 : 0);
    std::uint64_t word;
    std::memcpy(&word, s, 8);
    const std::uint64_t x = word ^ (kOnes * '0');
    const std::uint64_t nonDigit = (((x & kLow7) + kOnes * (0x80 - 10)) | x) & (kOnes * 0x80);
    const std::uint64_t dots = BytesEqual(word, '.');
    const std::uint64_t stops = nonDigit & ~dots;
    if (!stops)
        return false;
    const int length = __builtin_ctzll(stops) >> 3;
    // The line's end is never a digit or a dot, so the number cannot run past it.
    const char* end = s + length;
    if (end != e && *end != ',')
        return false;
    // Bytes below a marked byte: (its mark >> 7) - 1.
    const std::uint64_t dotsIn = dots & (((stops & (0 - stops)) >> 7) - 1);
    if (dotsIn & (dotsIn - 1))
        return false; // two dots
    const std::uint64_t before = ((dotsIn & (0 - dotsIn)) >> 7) - 1; // all bytes when no dot
    word = (word & before) | ((word >> 8) & ~before);
    const int digits = length - (dotsIn ? 1 : 0);
    if (digits == 0)
        return false;
    const int decimals = dotsIn ? length - 1 - (__builtin_ctzll(dotsIn) >> 3) : 0;
    const std::uint64_t mantissa = DigitsValue(word, digits);
    numerator = negative ? -double(mantissa) : double(mantissa);
    divisor = kPowersOfTen[decimals];
    q = end;
    return true;
}

// Any other field of a number column: exponents, long mantissas, quotes, blanks, or no number
// at all (then the first such field of the line is kept in `error`, and 0 returned). Moves `q`
// to the end of the field. Kept out of line, so the common path stays small.
[[gnu::noinline]] double ParseOtherNumber(const char*& q, const char* e, qint64 line, int field, std::string& quoted,
                                          std::optional<VCsvFieldError>& error)
{
    double value = 0.0;
    if (const auto [general, failure] = std::from_chars(q, e, value);
        failure == std::errc() && (general == e || *general == ',')) {
        q = general;
    } else if (*q == '"') {
        quoted.clear();
        q = ReadQuotedCsvField(q, e, quoted);
        if (!ParseNumber(quoted.data(), quoted.data() + quoted.size(), value)) {
            if (!error)
                error = VCsvFieldError{line, field, quoted};
            value = 0.0;
        }
    } else {
        const char* start = q;
        const auto* comma = static_cast<const char*>(std::memchr(q, ',', std::size_t(e - q)));
        q = comma ? comma : e;
        if (!ParseNumber(start, q, value)) {
            if (!error)
                error = VCsvFieldError{line, field, std::string(start, q)};
            value = 0.0;
        }
    }
    return value != value ? 0.0 : value; // NaN never enters a series
}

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
