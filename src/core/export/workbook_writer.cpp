#include "workbook_writer.h"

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
    return nullptr;
}
