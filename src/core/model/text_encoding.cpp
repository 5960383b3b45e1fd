/*
 * Converts between Windows-1252 bytes and UTF-16, one unit per byte, with the 32-entry table
 * covering 0x80..0x9F, the only range where the code page departs from Latin-1.
 */
#include "text_encoding.h"

namespace VCp1252 {
namespace {

// 0x80..0x9F; 0 marks the five unassigned codes, which map to the C1 control of the same value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t ToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F && kHigh[byte - 0x80] != 0)
        return kHigh[byte - 0x80];
    return byte;
}

} // namespace

QString Decode(const char* data, qsizetype size)
{
    // One byte makes one character, so the text has exactly size characters.
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < size; ++i)
        out[i] = QChar(ToUnicode(static_cast<unsigned char>(data[i])));
    return text;
}

QByteArray Encode(const QString& text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        char byte = '?';
        // ASCII and 0xA0..0xFF map to the byte of the same value.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            byte = char(c);
        } else {
            // Other characters are searched in the table: U+20AC becomes 0x80.
            for (int k = 0; k < 32; ++k) {
                if (kHigh[k] == c && c != 0) {
                    byte = char(0x80 + k);
                    break;
                }
            }
            // A C1 control whose code is unassigned maps back to its own byte, so decoding then
            // encoding keeps every byte.
            if (byte == '?' && c >= 0x80 && c <= 0x9F && kHigh[c - 0x80] == 0)
                byte = char(c);
        }
        out[i] = byte;
    }
    return bytes;
}

} // namespace VCp1252
