/*
 * Bounds checks, text reads and errors for VByteReader; any out-of-range block throws, through
 * Fail, a VFormatError that names the file.
 */
#include "byte_reader.h"

#include "model/errors.h"

#include <QLocale>

void VByteReader::Require(qint64 offset, qint64 length, const QString& what) const
{
    // Comparing length with size_ - offset avoids overflow. With size 100, offset 90 and length
    // 20: 20 > 10, so the read fails.
    if (offset < 0 || length < 0 || offset > size_ || length > size_ - offset) {
        const QLocale c = QLocale::c();
        Fail(QStringLiteral("%1 needs %2 bytes at offset %3, the file has %4")
                 .arg(what, c.toString(length), c.toString(offset), c.toString(size_)));
    }
}

QString VByteReader::Text(qint64 offset, qint64 length) const
{
    const char* field = Block(offset, length, QStringLiteral("a text field"));
    const void* nul = std::memchr(field, 0, std::size_t(length));
    // A field of 8 bytes holding "AB", a NUL and padding yields "AB".
    const qint64 used = nul ? static_cast<const char*>(nul) - field : length;
    return QString::fromLatin1(field, used);
}

void VByteReader::Fail(const QString& what) const
{
    throw VFormatError(fileName_ + QStringLiteral(": ") + what);
}
