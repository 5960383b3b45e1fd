#pragma once

#include <QString>
#include <QStringList>

// The line files of the stores. Read: a byte-order mark selects UTF-8 or UTF-16; without one the
// bytes are UTF-8 when they are valid UTF-8, else Windows-1252 (files written by the analyzers'
// home platform). Lines may end in CR LF or LF. Written: UTF-8 without a byte-order mark, every
// line ended by CR LF, through QSaveFile. Both throw VError on a file that cannot be read or
// written.
namespace VStoreText {
QString Decode(const QByteArray& bytes);
QStringList ReadLines(const QString& path);
void WriteLines(const QString& path, const QStringList& lines);
} // namespace VStoreText
