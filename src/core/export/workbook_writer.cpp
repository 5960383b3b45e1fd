/*
 * Create returns the writer class for the requested format. WriteFloat is a default that turns the
 * float into its shortest decimal form as a double and passes it to WriteNumber.
 */
#include "workbook_writer.h"

#include "export/float_numbers.h"
#include "export/xls/xls_workbook_writer.h"
#include "export/xlsx/xlsx_workbook_writer.h"

std::unique_ptr<VWorkbookWriter> VWorkbookWriter::Create(VWorkbookFormat format)
{
    switch (format) {
    case VWorkbookFormat::Xls:
        return std::make_unique<VXlsWorkbookWriter>();
    case VWorkbookFormat::Xlsx:
        return std::make_unique<VXlsxWorkbookWriter>();
    }
    // Reached only for a value that is none of the enum's named formats.
    return nullptr;
}

void VWorkbookWriter::WriteFloat(int row, int column, float value, VCellStyle style)
{
    WriteNumber(row, column, ShortestFloatAsDouble(value), style);
}
