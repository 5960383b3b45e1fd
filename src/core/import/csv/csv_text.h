#pragma once

// The text layer of comma-separated files: encodings, lines and fields. Shared by the general
// reader (VCsvReader) and the fast column parser of the RT4410 exports, so both split alike.

#include <QString>
#include <cstddef>
#include <string>
#include <vector>

enum class VCsvEncoding { Utf8, Utf16LE, Utf16BE, Cp1252 };

// What a byte-order mark at the start of a file says.
struct VCsvBom {
    bool present = false;
    VCsvEncoding encoding = VCsvEncoding::Utf8;
    int length = 0;
};
VCsvBom DetectCsvBom(const char* data, std::size_t size);

bool IsValidUtf8(const char* data, std::size_t size);
// UTF-16 text to UTF-8; an unpaired surrogate becomes U+FFFD, an odd last byte is dropped.
std::string Utf16ToUtf8(const char* data, std::size_t size, bool bigEndian);

// Bytes of the file's text (UTF-8, or Windows-1252 when `cp1252`) as a string.
QString DecodeCsvText(const char* data, std::size_t size, bool cp1252);
// The same bytes appended to `out` as UTF-8.
void AppendCsvTextAsUtf8(std::string& out, const char* data, std::size_t size, bool cp1252);

// Lines end at CR LF, CR or LF. Returns the end of the line that starts at `p` (before its
// terminator) and sets `next` to the start of the following line.
const char* CsvLineEnd(const char* p, const char* end, const char** next);

// The line without the one comma that may end it.
inline const char* CsvLineTextEnd(const char* begin, const char* end)
{
    return (end > begin && end[-1] == ',') ? end - 1 : end;
}

// The quoted field that starts at `p` (*p is '"'): its text up to the closing quote, with two
// quotes inside standing for one, appended to `out`. Returns the position after the closing
// quote, or `end` when the quote is never closed.
const char* ReadQuotedCsvField(const char* p, const char* end, std::string& out);

// Splits one line's text (terminator and trailing comma already removed) into fields: the
// separator is the comma only; blanks belong to the field; a field that starts with a quote runs
// to its closing quote and whatever follows that quote starts the next field; a comma at the
// very end gives a last empty field; an empty text gives no field. `onField(const char*, size)`
// is called once per field, with the field's text (unquoted).
template <typename OnField>
void SplitCsvFields(const char* p, const char* end, OnField&& onField)
{
    std::string quoted;
    while (p < end) {
        if (*p == '"') {
            quoted.clear();
            p = ReadQuotedCsvField(p, end, quoted);
            onField(quoted.data(), quoted.size());
        } else {
            const char* comma = p;
            while (comma < end && *comma != ',')
                ++comma;
            onField(p, std::size_t(comma - p));
            p = comma;
        }
        if (p < end && *p == ',') {
            if (p + 1 == end)
                onField(p + 1, 0);
            ++p;
        }
    }
}

// The fields of one line as strings.
std::vector<QString> SplitCsvLine(const char* begin, const char* end, bool cp1252);
