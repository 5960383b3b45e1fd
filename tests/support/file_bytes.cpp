/*
 * Encodes images into memory, writes files through QSaveFile, which replaces the target only on
 * commit, and reads files with a visible marker when they cannot be read.
 */
#include "file_bytes.h"

#include "model/errors.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

QByteArray EncodeImage(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

void SaveBytes(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // The checks run in order, so a failed open or a short write throws before commit and leaves
    // the old file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw VError(QStringLiteral("%1: cannot be written: %2").arg(path, file.errorString()));
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    // "<missing>" rather than empty, so a comparison against expected bytes shows why it failed.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
