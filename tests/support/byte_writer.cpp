/*
 * Writes text into a fixed-size, NUL-padded field.
 */
#include "byte_writer.h"

void ByteWriter::Text(const QByteArray& text, qsizetype fieldSize)
{
    // At most fieldSize - 1 characters are kept, so at least one NUL always follows: "ABCDEF" in a
    // 4-byte field becomes "ABC" plus one NUL, and "AB" becomes "AB" plus two NULs.
    const qsizetype used = std::min(text.size(), fieldSize - 1);
    bytes_.append(text.constData(), used);
    bytes_.append(fieldSize - used, '\0');
}
