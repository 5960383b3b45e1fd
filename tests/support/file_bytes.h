#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The image in a file format such as "BMP" or "PNG", as the analyzers store their screens.
QByteArray EncodeImage(const QImage& image, const char* format);

// Writes `bytes` to `path` through a save file; throws VError naming the file when it cannot be
// written.
void SaveBytes(const QString& path, const QByteArray& bytes);

// The file's bytes, or "<missing>" when it cannot be read, so that a comparison shows the fault.
QByteArray ReadBytes(const QString& path);
