#pragma once

#include "export/workbook_writer.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

// The workbook globals of an .xls file: the first substream of the "Workbook" stream, with the
// fonts, formats, cell formats (XF), the sheet list and the shared strings.

// The texts of all text cells, each stored once; cells refer to them by index.
class VSharedStrings {
public:
    std::uint32_t Add(const QString& text);
    const std::vector<QString>& Unique() const { return unique_; }
    std::uint32_t Total() const { return total_; }

private:
    QHash<QString, std::uint32_t> index_;
    std::vector<QString> unique_;
    std::uint32_t total_ = 0;
};

struct VXlsSheetEntry {
    QString name;
    std::uint64_t offset = 0; // of its BOF record, counted from the first sheet's
};

// The XF record a cell of that style refers to.
std::uint16_t XlsXfIndex(VCellStyle style);

// The whole globals substream; the sheets follow it directly in the stream. Its size is made a
// multiple of alignment with an unused shared string.
std::vector<std::uint8_t> BuildXlsGlobals(const std::vector<VXlsSheetEntry>& sheets, const VSharedStrings& strings,
                                          std::size_t alignment);
