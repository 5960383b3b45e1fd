#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>

// Checks both workbook writers share, so that the .xls and the .xlsx export refuse the same
// things with the same messages.

// The rules spreadsheet programs apply to sheet names: 1 to 31 characters, none of []:*?/\, no
// apostrophe at either end, not "History", and unique regardless of case within the workbook.
void CheckSheetName(const QString& name, const QStringList& namesSoFar);

// Longest text a cell may hold.
constexpr int kMaxCellTextLength = 32767;
void CheckCellText(const QString& text);

// Throws the error every failed save reports.
[[noreturn]] void ThrowWriteFailed(const QString& fileName, const QString& reason);

// The column widths of the sheet being written, collected before its first cell: a default in
// characters and, per column, a width of its own in 1/256 of a character or kUnset.
class VColumnWidths {
public:
    static constexpr int kUnset = -1;
    // The width every spreadsheet program gives a column when the workbook says nothing.
    static constexpr int kStandardCharacters = 8;

    explicit VColumnWidths(int columns) : widths_(std::size_t(columns), kUnset) {}

    // A new sheet: the standard default and no widths of their own.
    void Reset()
    {
        default_ = kStandardCharacters;
        std::fill(widths_.begin(), widths_.end(), kUnset);
    }
    void SetDefault(int characters) { default_ = std::clamp(characters, 0, 255); }
    void Set(int firstColumn, int lastColumn, int width256)
    {
        std::fill(widths_.begin() + firstColumn, widths_.begin() + lastColumn + 1, std::clamp(width256, 0, 255 * 256));
    }
    int Default() const { return default_; }

    // run(first, last, width256) for every run of columns with equal widths, kUnset included.
    template <typename Run>
    void ForEachRun(Run&& run) const
    {
        const int columns = int(widths_.size());
        for (int first = 0; first < columns;) {
            int last = first;
            const int width = widths_[std::size_t(first)];
            while (last + 1 < columns && widths_[std::size_t(last + 1)] == width)
                ++last;
            run(first, last, width);
            first = last + 1;
        }
    }

private:
    int default_ = kStandardCharacters;
    std::vector<int> widths_;
};

// Keeps the cells of one sheet inside the format's limits and in the row-major order the
// streaming writers need.
class VCellOrder {
public:
    VCellOrder(int maxRows, int maxColumns, QString formatName);

    void StartSheet();
    void EndSheet() { hasSheet_ = false; }
    // Throws VError for a cell outside the sheet, one that comes out of order, or one with no sheet.
    void Check(int row, int column)
    {
        // Runs for every cell; unsigned comparisons catch negative places too.
        if (unsigned(row) >= unsigned(maxRows_) || unsigned(column) >= unsigned(maxColumns_) || !hasSheet_
            || row < lastRow_ || (row == lastRow_ && column <= lastColumn_))
            Refuse(row, column);
        lastRow_ = row;
        lastColumn_ = column;
    }
    void CheckColumns(int firstColumn, int lastColumn) const;

    bool HasSheet() const { return hasSheet_; }
    bool HasCells() const { return lastRow_ >= 0; }
    int MaxRows() const { return maxRows_; }
    int MaxColumns() const { return maxColumns_; }

private:
    [[noreturn]] void Refuse(int row, int column) const;

    int maxRows_;
    int maxColumns_;
    QString formatName_;
    bool hasSheet_ = false;
    int lastRow_ = -1;
    int lastColumn_ = -1;
};
