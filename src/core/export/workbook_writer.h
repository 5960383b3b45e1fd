#pragma once

#include "model/errors.h"

#include <QString>
#include <functional>
#include <memory>

// Spreadsheet files the exports write: a BIFF8 workbook (.xls) or an Office Open XML one (.xlsx).
enum class VWorkbookFormat { Xls, Xlsx };

// The few cell looks the exports use.
enum class VCellStyle {
    Plain,          // no cell format
    Heading,        // font "Verdana", bold
    HeadingWrapped, // font "Verdana", bold, text wrapping on
    Number,         // number format "#0.000"
    DateTime,       // number format "dd/mm/yyyy hh:mm:ss"; the value is a date-time serial
};

// A streaming spreadsheet writer. Sheets are written one after the other; within a sheet the
// column widths come first, then the cells in row-major order (rows ascending, columns ascending
// within a row), so that a large sheet never has to be held in memory.
//
// Failures (a cell past the format's limits, a failed write) throw VError with a message for the
// user. The file appears only when Save succeeds, written atomically, so a failed export never
// replaces a good file with a broken one.
class VWorkbookWriter {
public:
    static std::unique_ptr<VWorkbookWriter> Create(VWorkbookFormat format);
    virtual ~VWorkbookWriter() = default;

    virtual VWorkbookFormat Format() const = 0;
    virtual int MaxRows() const = 0;    // 65,536 for .xls
    virtual int MaxColumns() const = 0; // 256 for .xls

    // Starts a sheet; the one before it is finished.
    virtual void AddSheet(const QString& name) = 0;
    // Widths in 1/256 of a character, as the .xls format counts them.
    virtual void SetDefaultColumnWidth(int characters) = 0;
    virtual void SetColumnWidth(int firstColumn, int lastColumn, int width256) = 0;

    virtual void WriteString(int row, int column, const QString& text, VCellStyle style = VCellStyle::Plain) = 0;
    virtual void WriteNumber(int row, int column, double value, VCellStyle style = VCellStyle::Plain) = 0;
    // A value the analyzer stored as a 32-bit float: the cell gets the shortest decimal that
    // reads back as that float (132.4, not 132.39999389648438). By default the double nearest
    // to that decimal goes to WriteNumber.
    virtual void WriteFloat(int row, int column, float value, VCellStyle style = VCellStyle::Plain);

    // Writes the whole workbook to fileName (created or replaced). A workbook without sheets is
    // still a valid file. Save ends the workbook: call it once.
    virtual void Save(const QString& fileName) = 0;
};
