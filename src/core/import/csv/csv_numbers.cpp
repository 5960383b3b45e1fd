/*
 * Reads the number fields that the fast decimal paths refused. ParseNumber checks a whole trimmed
 * field, while ParseOtherNumber finds the field's end, converts it and keeps the first bad field
 * of a line.
 */
#include "csv_numbers.h"

#include "csv_text.h"

#include <charconv>
#include <cstring>

namespace CsvParsing {

bool ParseNumber(const char* s, const char* e, double& value)
{
    while (s < e && (*s == ' ' || *s == '\t'))
        ++s;
    while (e > s && (e[-1] == ' ' || e[-1] == '\t'))
        --e;
    // from_chars accepts a leading '-' but not '+', so one '+' is skipped here and "+-5" is
    // refused rather than read as -5.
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

// Out of line, so the common path of the row loop stays small.
[[gnu::noinline]] double ParseOtherNumber(const char*& q, const char* e, qint64 line, int field, std::string& quoted,
                                          std::optional<VCsvFieldError>& error)
{
    double value = 0.0;
    // An unquoted field is taken as it stands only when the conversion stops exactly at its comma
    // or at the line's end.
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

} // namespace CsvParsing
