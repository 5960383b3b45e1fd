#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the code page of the analyzers' texts and of the CSV files spreadsheet programs
// on the analyzers' home platform expect. Qt has no converter for it without ICU.
namespace VCp1252 {
QString Decode(const char* data, qsizetype size);
inline QString Decode(const QByteArray& bytes) { return Decode(bytes.constData(), bytes.size()); }
// Characters without a code become '?'.
QByteArray Encode(const QString& text);
} // namespace VCp1252
