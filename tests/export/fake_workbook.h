/*
 * Records every sheet, width and cell that an exporter writes through the VWorkbookWriter
 * interface into a FakeWorkbook held by a shared_ptr. It throws VError when the call order or the
 * format's limits are broken. FakeWorkbookWriter appends sheets to the record and always writes
 * into the last one. Put tracks the last written place of the current sheet, so cells must arrive
 * in strictly row-major order, and SetColumnWidth is refused once that sheet has a cell. Factory
 * hands out writers that share one record, so a test can inspect it after the exporter has dropped
 * its writer.
 */
#pragma once

#include "export/export_job.h"
#include "export/workbook_writer.h"
#include "model/errors.h"

#include <QSaveFile>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

// A VWorkbookWriter that records what the exporter writes and checks the writer's contract
// (widths before cells, cells row-major within a sheet, within the format's limits).
struct FakeCell {
    bool isNumber = false;
    QString text;
    double number = 0.0;
    VCellStyle style = VCellStyle::Plain;
};

struct FakeSheet {
    QString name;
    int defaultWidth = -1;
    std::vector<std::tuple<int, int, int>> widths; // first, last, width
    std::map<std::pair<int, int>, FakeCell> cells;  // (row, column)

    // Gives null when nothing was written at that place; std::map keeps the pointer valid while
    // the entry exists.
    const FakeCell* At(int row, int column) const
    {
        const auto it = cells.find({row, column});
        return it == cells.end() ? nullptr : &it->second;
    }
    QString Text(int row, int column) const
    {
        const FakeCell* cell = At(row, column);
        // Number cells and empty places both give an empty string, so Text cannot tell them apart.
        return cell && !cell->isNumber ? cell->text : QString();
    }
    // One past the highest written row, taken from the map's last key because keys sort by row
    // first. Skipped rows still count: cells only at rows 0 and 4 give 5.
    int RowCount() const { return cells.empty() ? 0 : cells.rbegin()->first.first + 1; }
    int Width(int column) const
    {
        // The first run that covers the column wins, so a later overlapping run does not change
        // the answer; -1 means no run covers it.
        for (const auto& [first, last, width] : widths)
            if (first <= column && column <= last)
                return width;
        return -1;
    }
};

struct FakeWorkbook {
    std::vector<FakeSheet> sheets;
    QString savedAs;
    // When set, Save throws a disk-full VError before any file is created.
    bool failSave = false;

    const FakeSheet* Sheet(const QString& name) const
    {
        for (const FakeSheet& sheet : sheets)
            if (sheet.name == name)
                return &sheet;
        return nullptr;
    }
};

class FakeWorkbookWriter : public VWorkbookWriter {
public:
    FakeWorkbookWriter(std::shared_ptr<FakeWorkbook> record, VWorkbookFormat format)
        : record_(std::move(record)), format_(format)
    {
    }

    VWorkbookFormat Format() const override { return format_; }
    // Xls gets the .xls limits and every other format gets the larger ones; Put rejects any row or
    // column at or beyond them.
    int MaxRows() const override { return format_ == VWorkbookFormat::Xls ? 65536 : 1048576; }
    int MaxColumns() const override { return format_ == VWorkbookFormat::Xls ? 256 : 16384; }

    void AddSheet(const QString& name) override
    {
        for (const FakeSheet& sheet : record_->sheets)
            if (sheet.name == name)
                throw VError(QStringLiteral("duplicate sheet ") + name);
        // Names must be unique across the whole record. The new sheet takes all later calls, and
        // the order tracking restarts so it may begin again at row 0.
        record_->sheets.push_back({});
        record_->sheets.back().name = name;
        lastRow_ = -1;
        lastColumn_ = -1;
    }
    void SetDefaultColumnWidth(int characters) override { Current().defaultWidth = characters; }
    void SetColumnWidth(int first, int last, int width256) override
    {
        // Widths must come before the current sheet's first cell; the reset in AddSeries allows
        // widths again on each new sheet.
        if (lastRow_ >= 0)
            throw VError(QStringLiteral("width after cells"));
        Current().widths.emplace_back(first, last, width256);
    }
    void WriteString(int row, int column, const QString& text, VCellStyle style) override
    {
        Put(row, column, FakeCell{false, text, 0.0, style});
    }
    void WriteNumber(int row, int column, double value, VCellStyle style) override
    {
        Put(row, column, FakeCell{true, {}, value, style});
    }
    void Save(const QString& fileName) override
    {
        if (record_->failSave)
            throw VError(QStringLiteral("Cannot write %1: disk full").arg(fileName));
        // QSaveFile replaces the target only on commit, so a failed write leaves no half-written
        // file and savedAs stays unset.
        QSaveFile file(fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write("fake workbook") < 0 || !file.commit())
            throw VError(QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
        record_->savedAs = fileName;
    }

    static VWorkbookFactory Factory(std::shared_ptr<FakeWorkbook> record)
    {
        // The lambda holds its own copy of the shared_ptr, so every writer it makes records into
        // the same FakeWorkbook.
        return [record](VWorkbookFormat format) { return std::make_unique<FakeWorkbookWriter>(record, format); };
    }

private:
    FakeSheet& Current()
    {
        if (record_->sheets.empty())
            throw VError(QStringLiteral("no sheet"));
        return record_->sheets.back();
    }
    void Put(int row, int column, FakeCell cell)
    {
        if (row < 0 || column < 0 || row >= MaxRows() || column >= MaxColumns())
            throw VError(QStringLiteral("cell (%1, %2) outside the format").arg(row).arg(column));
        // (row, column) must strictly increase. After (2, 5), the places (2, 6) and (3, 0) pass,
        // but (2, 5) again or (1, 9) throw, so no place is written twice.
        if (row < lastRow_ || (row == lastRow_ && column <= lastColumn_))
            throw VError(QStringLiteral("cell (%1, %2) out of row-major order").arg(row).arg(column));
        lastRow_ = row;
        lastColumn_ = column;
        Current().cells[{row, column}] = std::move(cell);
    }

    std::shared_ptr<FakeWorkbook> record_;
    VWorkbookFormat format_;
    int lastRow_ = -1;
    int lastColumn_ = -1;
};
