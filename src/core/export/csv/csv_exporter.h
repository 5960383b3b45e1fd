#pragma once

#include "view/recording_tables.h"

#include "export/export_progress.h"

#include <QString>
#include <QStringList>
#include <functional>

// One CSV line: fields joined by ';'. A field that holds '"', ';', a space or a control
// character is quoted with inner quotes doubled; a row of one empty field is written as "".
QString EncodeCsvRow(const QStringList& fields);

// Writes the semicolon-separated text files of an export: Windows-1252 without a byte-order
// mark, CR LF after every line. Each file is baseName + ".csv", created or replaced as a whole:
// it is written to a temporary file and renamed over the target only when every byte made it,
// so a failed write leaves any earlier file of that name untouched. Failures throw VError
// naming the file.
class CsvExporter {
public:
    // A table with its heading row: one line per row, every column, by the row rule.
    void ExportGrid(const VTextColumns& grid, const QString& baseName) const;
    // Key ";" value per entry, unquoted.
    void ExportKeyValueList(const QList<VSummaryLine>& list, const QString& baseName) const;
    // Lines written as they are.
    void ExportLines(const QStringList& lines, const QString& baseName) const;
    // `count` lines produced on demand (a million-row table is never held as strings).
    void ExportLines(qint64 count, const std::function<QString(qint64 line)>& line, const QString& baseName,
                     VProgressTracker* progress = nullptr) const;

    static QString FileName(const QString& baseName) { return baseName + QStringLiteral(".csv"); }
};
