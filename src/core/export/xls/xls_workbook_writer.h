#pragma once

#include "export/spool_file.h"
#include "export/workbook_checks.h"
#include "export/workbook_writer.h"
#include "xls_globals.h"

#include <array>
#include <cstdint>
#include <vector>

// BIFF8 workbook in an OLE2 compound file. The sheets are laid out in the file's sectors as
// they come (in memory while small, then in a temporary file); Save appends the globals, which
// the stream puts first, and the compound file's tables (see compound_file.h). Save works once.
class VXlsWorkbookWriter final : public VWorkbookWriter {
public:
    VXlsWorkbookWriter();

    VWorkbookFormat Format() const override { return VWorkbookFormat::Xls; }
    int MaxRows() const override { return 65536; }
    int MaxColumns() const override { return 256; }

    void AddSheet(const QString& name) override;
    void SetDefaultColumnWidth(int characters) override;
    void SetColumnWidth(int firstColumn, int lastColumn, int width256) override;
    void WriteString(int row, int column, const QString& text, VCellStyle style) override;
    void WriteNumber(int row, int column, double value, VCellStyle style) override;
    void Save(const QString& fileName) override;

private:
    void StartCells();
    void FinishSheet();
    void FlushRkRun();
    void AppendGlobalsAndTables();
    // Checks the cell's place, starts the cells when it is the first, and widens the used range.
    void NoteCell(int row, int column);

    std::array<std::uint16_t, 5> xfOfStyle_{};
    VCellOrder order_;
    VSpoolFile spool_;
    VSharedStrings strings_;
    std::vector<VXlsSheetEntry> sheets_;

    bool saved_ = false;
    // The sheet being written.
    bool sheetOpen_ = false;
    bool cellsStarted_ = false;
    VColumnWidths widths_;
    std::uint64_t dimensionsAt_ = 0;
    int firstRow_ = 0, lastRow_ = 0, firstColumn_ = 0, lastColumn_ = 0;

    // Adjacent RK-representable cells of one row, written as one MULRK record.
    struct RkCell {
        std::uint16_t xf;
        std::uint32_t rk;
    };
    std::array<RkCell, 256> run_{};
    int runRow_ = 0;
    int runFirstColumn_ = 0;
    int runCount_ = 0;
};
