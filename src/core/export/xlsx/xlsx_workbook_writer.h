#pragma once

#include "export/spool_file.h"
#include "export/workbook_checks.h"
#include "export/workbook_writer.h"
#include "zip_writer.h"

#include <QStringList>
#include <cstdint>

// Office Open XML workbook (SpreadsheetML parts in a ZIP package), streamed: each sheet's XML is
// made row by row straight into the compressor, which deflates it on all cores while the next
// rows are made; the package goes into a spool file (memory, then a temporary file) that Save
// completes and renames into place. Texts are inline strings, so nothing of a sheet is kept.
class VXlsxWorkbookWriter final : public VWorkbookWriter {
public:
    // zip64Limit: see VZipWriter; only tests lower it.
    explicit VXlsxWorkbookWriter(std::uint64_t zip64Limit = VZipWriter::kZip32Limit);
    ~VXlsxWorkbookWriter() override;

    VWorkbookFormat Format() const override { return VWorkbookFormat::Xlsx; }
    int MaxRows() const override { return 1048576; }
    int MaxColumns() const override { return 16384; }

    void AddSheet(const QString& name) override;
    void SetDefaultColumnWidth(int characters) override;
    void SetColumnWidth(int firstColumn, int lastColumn, int width256) override;
    void WriteString(int row, int column, const QString& text, VCellStyle style) override;
    void WriteNumber(int row, int column, double value, VCellStyle style) override;
    void WriteFloat(int row, int column, float value, VCellStyle style) override;
    void Save(const QString& fileName) override;

private:
    void StartCells();
    void FinishSheet();
    // Checks the cell, opens its row and writes `<c` with its place (when not the next one) and
    // style; returns where the rest of the cell goes, with room for kCellRoom bytes.
    char* OpenCell(int row, int column, VCellStyle style);

    VCellOrder order_;
    VSpoolFile spool_;
    VZipWriter zip_;
    VParallelDeflate* part_ = nullptr; // the sheet's XML while it is written
    QStringList names_;
    bool saved_ = false;

    // The sheet being written.
    bool sheetOpen_ = false;
    bool cellsStarted_ = false;
    VColumnWidths widths_;
    int row_ = -1;        // the open row
    int nextColumn_ = 0;  // the column a cell without a place lands in
};
