/*
 * Writes an .xls workbook as a BIFF8 "Workbook" stream inside a compound file. It streams each
 * sheet's records into a spool file, after a 512-byte space kept for the compound file header, so
 * sheet data fills the file's sectors as it arrives. Cells need an open sheet. The first cell of a
 * sheet triggers StartCells, which writes the sheet's leading records once and leaves a blank
 * DIMENSIONS record that FinishSheet fills in. Numbers that encode as RK are held in a run of
 * adjacent columns and flushed as one RK or MULRK record before any other record is written. Save
 * closes the last sheet, builds the globals padded to whole sectors, appends them and the compound
 * file tables from FinishCompoundFile, and overwrites the header space.
 */
#include "xls_workbook_writer.h"

#include "biff_records.h"
#include "compound_file.h"
#include "export/output_file.h"
#include "config/folders.h"
#include "model/errors.h"

#include <algorithm>
#include <cmath>

using namespace biff;

namespace {

// Sheet positions in BOUNDSHEET are 32-bit, and a version 3 compound file holds streams of up
// to 2 GiB.
constexpr std::uint64_t kMaxStreamSize = 0x7FFFFFFF;
// Shorter streams would go to the compound file's small-block area, which the compound file
// then needs; the usual writers pad the workbook stream up to this size instead.
constexpr std::uint64_t kMinStreamSize = 4096;
constexpr std::uint8_t kErrorNum = 0x24;

} // namespace

VXlsWorkbookWriter::VXlsWorkbookWriter()
    : order_(MaxRows(), MaxColumns(), QStringLiteral(".xls")), spool_(VSystemFolders::Instance().GetTempFolder()),
      widths_(MaxColumns())
{
    for (const VCellStyle style :
         {VCellStyle::Plain, VCellStyle::Heading, VCellStyle::HeadingWrapped, VCellStyle::Number, VCellStyle::DateTime})
        xfOfStyle_.at(std::size_t(style)) = XlsXfIndex(style);
    // The compound file's header, filled in by Save; the sheets follow it sector by sector.
    const std::vector<std::uint8_t> header(cfb::kHeaderSize);
    spool_.Append(header.data(), header.size());
}

void VXlsWorkbookWriter::AddSheet(const QString& name)
{
    if (saved_)
        throw VError(QStringLiteral("The .xls workbook was saved already."));
    QStringList names;
    for (const VXlsSheetEntry& sheet : sheets_)
        names << sheet.name;
    CheckSheetName(name, names);
    FinishSheet();
    // The offset counts from the first sheet's start, just past the header space. BuildXlsGlobals
    // adds the globals size to it. For example, if the first sheet took 3000 bytes, the second
    // sheet's offset is 3000, and with 1536 bytes of globals its BOUNDSHEET position becomes 4536.
    sheets_.push_back({name, spool_.Size() - cfb::kHeaderSize});
    sheetOpen_ = true;
    cellsStarted_ = false;
    widths_.Reset();
    order_.StartSheet();
}

void VXlsWorkbookWriter::SetDefaultColumnWidth(int characters)
{
    order_.CheckColumns(0, 0);
    widths_.SetDefault(characters);
}

void VXlsWorkbookWriter::SetColumnWidth(int firstColumn, int lastColumn, int width256)
{
    order_.CheckColumns(firstColumn, lastColumn);
    // Widths are read only by StartCells, so a width set after the sheet's first cell never
    // reaches the file.
    widths_.Set(firstColumn, lastColumn, width256);
}

// The sheet's records up to its first cell; written once the column widths are final.
void VXlsWorkbookWriter::StartCells()
{
    VRecordBuffer out;
    AddBof(out, kBofWorksheet);
    AddRecord16(out, kCalcMode, 1); // automatic
    AddRecord16(out, kCalcCount, 100);
    AddRecord16(out, kRefMode, 1); // A1 references
    AddRecord16(out, kIteration, 0);
    out.Begin(kDelta);
    out.AddDouble(0.001);
    out.End();
    AddRecord16(out, kSaveRecalc, 1);
    AddRecord16(out, kPrintHeaders, 0);
    AddRecord16(out, kPrintGridlines, 0);
    AddRecord16(out, kGridSet, 1);
    out.Begin(kGuts);
    out.AddZeros(8);
    out.End();
    out.Begin(kDefaultRowHeight);
    out.Add16(0);
    out.Add16(255); // 12.75 points, in twips
    out.End();
    AddRecord16(out, kWsBool, 0x04C1);
    AddRecord16(out, kDefColWidth, std::uint16_t(widths_.Default()));
    widths_.ForEachRun([&](int first, int last, int width) {
        // Columns with no width of their own get no COLINFO and fall back to DEFCOLWIDTH.
        if (width == VColumnWidths::kUnset)
            return;
        out.Begin(kColInfo);
        out.Add16(std::uint16_t(first));
        out.Add16(std::uint16_t(last));
        out.Add16(std::uint16_t(width));
        out.Add16(xfOfStyle_[std::size_t(VCellStyle::Plain)]);
        out.Add16(0); // visible, no outline
        out.Add16(0);
        out.End();
    });
    // The used range is known only when the sheet ends; FinishSheet fills it in.
    dimensionsAt_ = spool_.Size() + out.Size();
    out.Begin(kDimensions);
    out.AddZeros(14);
    out.End();
    spool_.Append(out.Bytes().data(), out.Size());
    cellsStarted_ = true;
}

void VXlsWorkbookWriter::NoteCell(int row, int column)
{
    // The check for the first cell is made before order_.Check sees this cell.
    const bool first = !order_.HasCells();
    order_.Check(row, column);
    if (!cellsStarted_)
        StartCells();
    if (first) {
        firstRow_ = lastRow_ = row;
        firstColumn_ = lastColumn_ = column;
        return;
    }
    // Only the columns take a minimum and maximum. The row is taken as it comes.
    lastRow_ = row;
    firstColumn_ = std::min(firstColumn_, column);
    lastColumn_ = std::max(lastColumn_, column);
}

void VXlsWorkbookWriter::WriteString(int row, int column, const QString& text, VCellStyle style)
{
    CheckCellText(text);
    NoteCell(row, column);
    // The pending RK run is flushed first, so its records precede this cell's record in the
    // stream.
    FlushRkRun();
    const std::uint32_t index = strings_.Add(text);
    // The record is built in place: its type, its body length of 10, then the body.
    std::uint8_t* at = spool_.Grow(kHeaderSize + 10);
    Put16(at, kLabelSst);
    Put16(at + 2, 10);
    Put16(at + 4, std::uint16_t(row));
    Put16(at + 6, std::uint16_t(column));
    Put16(at + 8, xfOfStyle_[std::size_t(style)]);
    Put32(at + 10, index);
}

void VXlsWorkbookWriter::WriteNumber(int row, int column, double value, VCellStyle style)
{
    NoteCell(row, column);
    const std::uint16_t xf = xfOfStyle_[std::size_t(style)];
    std::uint32_t rk;
    if (EncodeRk(value, rk)) {
        // A run grows only with the next column of the same row. With a run at row 3 covering
        // columns 2 and 3, column 4 extends it, while column 6 or a new row flushes it and starts
        // a new run.
        if (runCount_ > 0 && (row != runRow_ || column != runFirstColumn_ + runCount_))
            FlushRkRun();
        if (runCount_ == 0) {
            runRow_ = row;
            runFirstColumn_ = column;
        }
        run_[std::size_t(runCount_++)] = {xf, rk};
        return;
    }
    FlushRkRun();
    if (std::isfinite(value)) {
        std::uint8_t* at = spool_.Grow(kHeaderSize + 14);
        Put16(at, kNumber);
        Put16(at + 2, 14);
        Put16(at + 4, std::uint16_t(row));
        Put16(at + 6, std::uint16_t(column));
        Put16(at + 8, xf);
        PutDouble(at + 10, value);
        return;
    }
    // BIFF has no infinities or NaNs; spreadsheet programs show them as the #NUM! error.
    std::uint8_t* at = spool_.Grow(kHeaderSize + 8);
    Put16(at, kBoolErr);
    Put16(at + 2, 8);
    Put16(at + 4, std::uint16_t(row));
    Put16(at + 6, std::uint16_t(column));
    Put16(at + 8, xf);
    at[10] = kErrorNum;
    at[11] = 1; // an error, not a boolean
}

// A single cell becomes an RK record, and several cells become one MULRK record.
void VXlsWorkbookWriter::FlushRkRun()
{
    if (runCount_ == 0)
        return;
    if (runCount_ == 1) {
        std::uint8_t* at = spool_.Grow(kHeaderSize + 10);
        Put16(at, kRk);
        Put16(at + 2, 10);
        Put16(at + 4, std::uint16_t(runRow_));
        Put16(at + 6, std::uint16_t(runFirstColumn_));
        Put16(at + 8, run_[0].xf);
        Put32(at + 10, run_[0].rk);
    } else {
        // The MULRK body is row and first column (4 bytes), then 6 bytes of XF and RK value per
        // cell, then the last column (2 bytes). Three cells give 6 + 18 = 24 bytes.
        const std::size_t body = 6 + 6 * std::size_t(runCount_);
        std::uint8_t* at = spool_.Grow(kHeaderSize + body);
        Put16(at, kMulRk);
        Put16(at + 2, std::uint16_t(body));
        Put16(at + 4, std::uint16_t(runRow_));
        Put16(at + 6, std::uint16_t(runFirstColumn_));
        at += 8;
        for (int i = 0; i < runCount_; ++i, at += 6) {
            Put16(at, run_[std::size_t(i)].xf);
            Put32(at + 2, run_[std::size_t(i)].rk);
        }
        Put16(at, std::uint16_t(runFirstColumn_ + runCount_ - 1));
    }
    runCount_ = 0;
}

void VXlsWorkbookWriter::FinishSheet()
{
    if (!sheetOpen_)
        return;
    FlushRkRun();
    // A sheet with no cells still gets its leading records, and its DIMENSIONS record stays all
    // zeros.
    if (!cellsStarted_)
        StartCells();
    if (order_.HasCells()) {
        std::uint8_t range[14] = {};
        Put32(range, std::uint32_t(firstRow_));
        // The row and column ends are one past the last used ones, so rows 0 to 9 are stored as 0
        // and 10.
        Put32(range + 4, std::uint32_t(lastRow_ + 1));
        Put16(range + 8, std::uint16_t(firstColumn_));
        Put16(range + 10, std::uint16_t(lastColumn_ + 1));
        // Adding the record header size skips to the 14-byte body reserved in StartCells.
        spool_.Overwrite(dimensionsAt_ + kHeaderSize, range, sizeof range);
    }
    VRecordBuffer out;
    out.Begin(kWindow2);
    // Grid, headers, zeros, outline symbols; the first sheet is the selected and shown one.
    out.Add16(sheets_.size() == 1 ? 0x06B6 : 0x00B6);
    out.Add16(0);  // top row shown
    out.Add16(0);  // left column shown
    out.Add32(64); // grid colour: the window text colour
    out.AddZeros(8);
    out.End();
    out.Begin(kEof);
    out.End();
    spool_.Append(out.Bytes().data(), out.Size());
    sheetOpen_ = false;
    order_.EndSheet();
}

void VXlsWorkbookWriter::AppendGlobalsAndTables()
{
    const std::vector<std::uint8_t> globals = BuildXlsGlobals(sheets_, strings_, cfb::kSectorSize);
    // The check fails when BuildXlsGlobals could not reach a whole number of sectors within its
    // passes. FinishCompoundFile needs whole sectors for headSize.
    if (globals.size() % cfb::kSectorSize != 0)
        throw VError(QStringLiteral("The .xls workbook globals could not be laid out."));
    std::uint64_t streamSize = globals.size() + spool_.Size() - cfb::kHeaderSize;
    // The zero padding goes after the last sheet's EOF and counts as part of the stream.
    if (streamSize < kMinStreamSize) {
        const std::vector<std::uint8_t> zeros(kMinStreamSize - streamSize);
        spool_.Append(zeros.data(), zeros.size());
        streamSize = kMinStreamSize;
    }
    if (streamSize > kMaxStreamSize)
        throw VError(QStringLiteral("The workbook is too large for the .xls format, which holds at most 2 GB."));
    // These zeros only complete the last sector. They lie beyond streamSize.
    if (const std::size_t partial = (spool_.Size() - cfb::kHeaderSize) % cfb::kSectorSize) {
        const std::vector<std::uint8_t> zeros(cfb::kSectorSize - partial);
        spool_.Append(zeros.data(), zeros.size());
    }
    const auto dataSectors = std::uint32_t((spool_.Size() - cfb::kHeaderSize) / cfb::kSectorSize);
    const cfb::VCompoundFileEnd end = cfb::FinishCompoundFile(dataSectors, globals.size(), streamSize);
    // The globals go right after the data sectors, as FinishCompoundFile numbered them. The
    // directory and tables follow, and the header goes in last, at offset 0.
    spool_.Append(globals.data(), globals.size());
    spool_.Append(end.tail.data(), end.tail.size());
    spool_.Overwrite(0, end.header.data(), end.header.size());
}

void VXlsWorkbookWriter::Save(const QString& fileName)
{
    if (saved_)
        throw VError(QStringLiteral("The .xls workbook was saved already."));
    // saved_ is set before any work, so a save that fails cannot be attempted again.
    saved_ = true;
    try {
        FinishSheet();
        AppendGlobalsAndTables();
        spool_.Sync();
    } catch (const VError& error) {
        // The temporary file could not take the rest.
        ThrowWriteFailed(fileName, error.Message());
    }

    // SaveAs runs outside the try, so its errors pass through unchanged.
    spool_.SaveAs(fileName);
}
