/*
 * Turns the stores' line files into text lines and back. Decode picks the encoding from a
 * byte-order mark or by trying UTF-8, ReadLines decodes a whole file and splits it into lines, and
 * WriteLines joins the lines as UTF-8 with CR LF and replaces the file in one commit.
 */
#include "store_text.h"

#include "model/errors.h"
#include "model/text_encoding.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace VStoreText {

QString Decode(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        return decoder(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16BE);
        return decoder(bytes.mid(2));
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    // Any invalid sequence, such as a lone 0xE9 byte, sets the error and sends the whole buffer to
    // Windows-1252 instead.
    if (!utf8.hasError())
        return text;
    return VCp1252::Decode(bytes);
}

QStringList ReadLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw VError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    QString text = Decode(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only the empty piece after a final newline is dropped: "a\nb\n" gives two lines and an empty
    // file gives none, while a lone CR stays inside its line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void WriteLines(const QString& path, const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw VError(QStringLiteral("%1: %2").arg(path, file.errorString()));
}

} // namespace VStoreText
