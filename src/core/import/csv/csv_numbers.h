#pragma once

// Number fields of the CSV reader. The analyzer writes short decimals ("-123.456"); the fast
// paths read them without the general conversion and give the same correctly rounded double.

#include "csv_column_parser.h"
#include "csv_words.h"

#include <QtGlobal>
#include <optional>
#include <string>

namespace CsvParsing {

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

// A number as the analyzer writes it, with "." as the decimal point whatever the locale:
// blanks around it are ignored and a leading '+' is allowed.
bool ParseNumber(const char* s, const char* e, double& value);

// Any other field of a number column: exponents, long mantissas, quotes, blanks, or no number
// at all (then the first such field of the line is kept in `error`, and 0 returned). Moves `q`
// to the end of the field. Kept out of line, so the common path stays small.
double ParseOtherNumber(const char*& q, const char* e, qint64 line, int field, std::string& quoted,
                                          std::optional<VCsvFieldError>& error);

} // namespace CsvParsing
