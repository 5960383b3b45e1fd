/*
 * Handles the reader's bytes: finds a byte-order mark, validates UTF-8 or converts UTF-16 to it,
 * decodes UTF-8 or Windows-1252 to QString, and splits lines and quoted fields. The line and field
 * functions work on raw byte ranges and return pointers into them, leaving decoding to
 * DecodeCsvText and AppendCsvTextAsUtf8.
 */
#include "csv_text.h"

#include "model/text_encoding.h"

#include <cstdint>
#include <cstring>

VCsvBom DetectCsvBom(const char* data, std::size_t size)
{
    const auto* b = reinterpret_cast<const unsigned char*>(data);
    // The three-byte UTF-8 mark is tested first; anything else, including a buffer too short for a
    // mark, returns a default VCsvBom.
    if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return {true, VCsvEncoding::Utf8, 3};
    if (size >= 2 && b[0] == 0xFF && b[1] == 0xFE)
        return {true, VCsvEncoding::Utf16LE, 2};
    if (size >= 2 && b[0] == 0xFE && b[1] == 0xFF)
        return {true, VCsvEncoding::Utf16BE, 2};
    return {};
}

bool IsValidUtf8(const char* data, std::size_t size)
{
    const auto* b = reinterpret_cast<const unsigned char*>(data);
    std::size_t i = 0;
    while (i < size) {
        // Most of a CSV file is ASCII: skip it eight bytes at a time.
        while (i + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, b + i, 8);
            if (word & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i >= size)
            break;
        const unsigned char c = b[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        std::uint32_t lowest = 0;
        std::uint32_t code = 0;
        // Lead bytes C0, C1 and F5 to FF, and stray continuation bytes, fall to the else branch
        // and fail.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            lowest = 0x80;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            lowest = 0x800;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            lowest = 0x10000;
            code = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the range is invalid.
        if (i + std::size_t(length) > size)
            return false;
        for (int k = 1; k < length; ++k) {
            const unsigned char next = b[i + std::size_t(k)];
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Rejects overlong forms, values past U+10FFFF and surrogates: E0 80 80 decodes to 0,
        // below 0x800, and ED A0 80 decodes to 0xD800.
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += std::size_t(length);
    }
    return true;
}

namespace {

void AppendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out.push_back(char(code));
    } else if (code < 0x800) {
        out.push_back(char(0xC0 | (code >> 6)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(char(0xE0 | (code >> 12)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (code >> 18)));
        out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    }
}

} // namespace

std::string Utf16ToUtf8(const char* data, std::size_t size, bool bigEndian)
{
    const auto* b = reinterpret_cast<const unsigned char*>(data);
    // An odd trailing byte is dropped by the division.
    const std::size_t units = size / 2;
    auto unit = [&](std::size_t i) -> std::uint32_t {
        return bigEndian ? (std::uint32_t(b[2 * i]) << 8) | b[2 * i + 1] : (std::uint32_t(b[2 * i + 1]) << 8) | b[2 * i];
    };
    std::string out;
    out.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint32_t u = unit(i);
        if (u < 0x80) {
            out.push_back(char(u));
        } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

QString DecodeCsvText(const char* data, std::size_t size, bool cp1252)
{
    return cp1252 ? VCp1252::Decode(data, qsizetype(size)) : QString::fromUtf8(data, qsizetype(size));
}

void AppendCsvTextAsUtf8(std::string& out, const char* data, std::size_t size, bool cp1252)
{
    if (!cp1252) {
        out.append(data, size);
        return;
    }
    // ASCII bytes mean the same in Windows-1252 and UTF-8, so the bytes are copied unchanged. The
    // first byte at or above 0x80 makes the whole range be decoded and re-encoded instead.
    for (std::size_t i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(data[i]) >= 0x80) {
            const QByteArray utf8 = VCp1252::Decode(data, qsizetype(size)).toUtf8();
            out.append(utf8.constData(), std::size_t(utf8.size()));
            return;
        }
    }
    out.append(data, size);
}

const char* CsvLineEnd(const char* p, const char* end, const char** next)
{
    while (p < end && *p != '\n' && *p != '\r')
        ++p;
    const char* lineEnd = p;
    // The terminator is skipped, with CR LF taken as one: for a\r\nb the line ends at offset 1 and
    // next is offset 3. A last line without a terminator gives next equal to end.
    if (p < end) {
        ++p;
        if (*lineEnd == '\r' && p < end && *p == '\n')
            ++p;
    }
    *next = p;
    return lineEnd;
}

const char* ReadQuotedCsvField(const char* p, const char* end, std::string& out)
{
    // out is appended to, not cleared, and a doubled quote gives one quote. The return points past
    // the closing quote, or at end when there is none.
    ++p; // the opening quote
    while (p < end) {
        if (*p == '"') {
            if (p + 1 < end && p[1] == '"') {
                out.push_back('"');
                p += 2;
                continue;
            }
            return p + 1;
        }
        out.push_back(*p++);
    }
    return end;
}

std::vector<QString> SplitCsvLine(const char* begin, const char* end, bool cp1252)
{
    std::vector<QString> fields;
    // Each field is decoded on its own, as Windows-1252 or UTF-8.
    SplitCsvFields(begin, CsvLineTextEnd(begin, end),
                   [&](const char* text, std::size_t size) { fields.push_back(DecodeCsvText(text, size, cp1252)); });
    return fields;
}
