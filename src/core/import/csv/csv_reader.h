#pragma once

#include "csv_text.h"

#include <QString>
#include <QStringList>
#include <vector>

// A comma-separated text file as a table of rows and fields. Only the lines with as many fields
// as the first line become rows; the first row holds the headings. Meant for small files and
// tools; the RT4410 importer parses its big exports column-wise without building this table.
class VCsvReader {
public:
    // Reads the file: a byte-order mark selects UTF-8 or UTF-16; without one the text is UTF-8
    // when it is valid UTF-8, otherwise Windows-1252. Lines end at CR LF, CR or LF. Always
    // returns true; throws VFormatError when the file cannot be opened.
    bool Load(const QString& fileName);

    // Lines kept, the heading line included.
    int Count() const { return int(rows_.size()); }
    // The fields of row `index`; VRangeError "Index out of bounds... :(" outside the rows.
    const QStringList& Row(int index) const;
    // Field `column` of every row, from the heading down; VRangeError outside the row width.
    QStringList Column(int column) const;
    // The text of kept line `index`, as read.
    const QString& Line(int index) const;
    VCsvEncoding Encoding() const { return encoding_; }

private:
    std::vector<QStringList> rows_;
    QStringList lines_;
    VCsvEncoding encoding_ = VCsvEncoding::Utf8;
};
