/*
 * Loads a whole file into rows of decoded fields plus the text of each kept line; Row, Column and
 * Line answer by kept-line index and throw on bad indexes.
 */
#include "csv_reader.h"

#include "import/file_buffer.h"
#include "model/errors.h"

#include <string>

namespace {

const QString kOutOfBounds = QStringLiteral("Index out of bounds... :(");

} // namespace

bool VCsvReader::Load(const QString& fileName)
{
    // Clearing first makes a second Load replace the table rather than extend it.
    rows_.clear();
    lines_.clear();
    const VFileBuffer file(fileName);
    const VCsvBom bom = DetectCsvBom(file.Data(), std::size_t(file.Size()));
    const char* begin = file.Data() + bom.length;
    const char* end = file.Data() + file.Size();
    // UTF-16 text is converted to a UTF-8 copy, and begin and end then point into it, so the copy
    // must live until the loop ends.
    std::string converted;
    if (bom.encoding == VCsvEncoding::Utf16LE || bom.encoding == VCsvEncoding::Utf16BE) {
        converted = Utf16ToUtf8(begin, std::size_t(end - begin), bom.encoding == VCsvEncoding::Utf16BE);
        begin = converted.data();
        end = begin + converted.size();
    }
    encoding_ = bom.encoding;
    if (!bom.present && !IsValidUtf8(begin, std::size_t(end - begin)))
        encoding_ = VCsvEncoding::Cp1252;
    const bool cp1252 = encoding_ == VCsvEncoding::Cp1252;

    qsizetype width = -1;
    for (const char* p = begin; p < end;) {
        const char* next = nullptr;
        const char* lineEnd = CsvLineEnd(p, end, &next);
        std::vector<QString> fields = SplitCsvLine(p, lineEnd, cp1252);
        // The first line sets the width. Later lines with another field count are left out of both
        // rows_ and lines_, which keeps the two lists aligned by index.
        if (width < 0)
            width = qsizetype(fields.size());
        if (qsizetype(fields.size()) == width) {
            rows_.emplace_back(QStringList(fields.begin(), fields.end()));
            lines_.append(DecodeCsvText(p, std::size_t(lineEnd - p), cp1252));
        }
        p = next;
    }
    return true;
}

const QStringList& VCsvReader::Row(int index) const
{
    if (index < 0 || index >= Count())
        throw VRangeError(kOutOfBounds);
    return rows_[std::size_t(index)];
}

QStringList VCsvReader::Column(int column) const
{
    QStringList values;
    // An empty table gives an empty list for any column, without the range check.
    if (rows_.empty())
        return values;
    if (column < 0 || column >= rows_.front().size())
        throw VRangeError(kOutOfBounds);
    values.reserve(Count());
    for (const QStringList& row : rows_)
        values.append(row.at(column));
    return values;
}

const QString& VCsvReader::Line(int index) const
{
    if (index < 0 || index >= Count())
        throw VRangeError(kOutOfBounds);
    return lines_.at(index);
}
