#pragma once

#include "export/spool_file.h"
#include "export/workbook_checks.h"
#include "export/workbook_writer.h"
#include "export/xls_globals.h"

#include <array>
#include <cstdint>
#include <vector>

// BIFF8 workbook in an OLE2 compound file. The globals (with the shared strings and every sheet's
// position) come first in the stream but are known only at the end, so the sheets are spooled as
// they come and the stream is assembled in Save.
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
    // Checks the cell's place, starts the cells when it is the first, and widens the used range.
    void NoteCell(int row, int column);
    void WriteCompoundFile(int fileHandle, const QString& fileName, const std::vector<std::uint8_t>& globals,
                           std::size_t padding);

    std::array<std::uint16_t, 5> xfOfStyle_{};
    VCellOrder order_;
    VSpoolFile spool_;
    VSharedStrings strings_;
    std::vector<VXlsSheetEntry> sheets_;

    // The sheet being written.
    bool sheetOpen_ = false;
    bool cellsStarted_ = false;
    int defaultWidth_ = 8;
    std::vector<int> widths_;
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
