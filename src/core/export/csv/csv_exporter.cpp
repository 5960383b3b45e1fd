/*
 * Turns rows of text into semicolon-separated lines and streams them to a file. EncodeCsvRow
 * quotes fields through NeedsQuotes. The grid, key-value and string-list exports all hand a
 * per-line callback to the counted ExportLines, which encodes each line, buffers it and writes
 * through one VOutputFile that is committed at the end.
 */
#include "csv_exporter.h"

#include "model/errors.h"
#include "model/text_encoding.h"
#include "export/output_file.h"

namespace {

bool NeedsQuotes(const QString& field)
{
    for (QChar c : field) {
        const char16_t u = c.unicode();
        // Code points 1 to 32 are the control characters, CR and LF among them, plus the space, so
        // a line break inside a field stays inside its quotes.
        if (u == u'"' || u == u';' || (u >= 1 && u <= 32))
            return true;
    }
    return false;
}

} // namespace

QString EncodeCsvRow(const QStringList& fields)
{
    // Without this the row would encode to an empty line; the quotes keep it one empty field.
    if (fields.size() == 1 && fields.first().isEmpty())
        return QStringLiteral("\"\"");
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(';');
        const QString& field = fields.at(i);
        if (NeedsQuotes(field)) {
            QString quoted = field;
            // Inner quotes are doubled: a"b is written as "a""b".
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            line += QLatin1Char('"') + quoted + QLatin1Char('"');
        } else {
            line += field;
        }
    }
    return line;
}

void CsvExporter::ExportGrid(const VTextColumns& grid, const QString& baseName) const
{
    ExportLines(
        grid.RowCount(),
        [&grid](qint64 row) {
            QStringList fields;
            fields.reserve(grid.ColumnCount());
            for (int c = 0; c < grid.ColumnCount(); ++c)
                fields << grid.Cell(int(row), c);
            return EncodeCsvRow(fields);
        },
        baseName);
}

void CsvExporter::ExportKeyValueList(const QList<VSummaryLine>& list, const QString& baseName) const
{
    ExportLines(
        list.size(), [&list](qint64 i) { return list.at(i).key + QLatin1Char(';') + list.at(i).value; }, baseName);
}

void CsvExporter::ExportLines(const QStringList& lines, const QString& baseName) const
{
    ExportLines(lines.size(), [&lines](qint64 i) { return lines.at(i); }, baseName);
}

void CsvExporter::ExportLines(qint64 count, const std::function<QString(qint64)>& line, const QString& baseName,
                              VProgressTracker* progress) const
{
    VOutputFile file(FileName(baseName));
    QByteArray buffer;
    // Lines collect in memory and go to the file in blocks of at least 1 MiB, so a million-row
    // table takes few writes and little memory.
    constexpr qsizetype kFlushBytes = 1 << 20;
    for (qint64 i = 0; i < count; ++i) {
        buffer += VCp1252::Encode(line(i));
        buffer += "\r\n";
        if (buffer.size() >= kFlushBytes) {
            file.Write(buffer);
            buffer.clear();
        }
        if (progress)
            progress->Advance();
    }
    file.Write(buffer);
    // The last Write sends what is left, possibly nothing; Commit comes only after every line, so
    // a callback that throws stops the export before it.
    file.Commit();
}
