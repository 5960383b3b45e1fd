// TEMPORARY until the workbook writers land; removed before merging.
#include "workbook_writer.h"

std::unique_ptr<VWorkbookWriter> VWorkbookWriter::Create(VWorkbookFormat)
{
    throw VError(QStringLiteral("Workbooks cannot be written yet."));
}
