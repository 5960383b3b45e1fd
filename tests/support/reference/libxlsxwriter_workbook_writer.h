#pragma once

#include "export/workbook_checks.h"
#include "export/workbook_writer.h"

#include <QByteArray>
#include <QStringList>
#include <array>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// Office Open XML workbook through libxlsxwriter in its constant-memory mode: every row goes to
// a temporary file once the next one starts. The product writes its own (export/xlsx); this one
// is the reference the tests and the benchmark compare it with.
class VLibxlsxwriterWorkbookWriter final : public VWorkbookWriter {
public:
    VLibxlsxwriterWorkbookWriter();
    ~VLibxlsxwriterWorkbookWriter() override;

    VWorkbookFormat Format() const override { return VWorkbookFormat::Xlsx; }
    int MaxRows() const override { return 1048576; }
    int MaxColumns() const override { return 16384; }

    void AddSheet(const QString& name) override;
    void SetDefaultColumnWidth(int characters) override;
    void SetColumnWidth(int firstColumn, int lastColumn, int width256) override;
    void WriteString(int row, int column, const QString& text, VCellStyle style) override;
    void WriteNumber(int row, int column, double value, VCellStyle style) override;
    // libxlsxwriter hands its workbook over when it writes it, so Save works once.
    void Save(const QString& fileName) override;

private:
    lxw_workbook* Workbook() const;
    void StartCell(int row, int column);
    void ApplyColumnWidths();
    lxw_format* FormatOf(VCellStyle style) const;

    VCellOrder order_;
    QByteArray tempFolder_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    std::vector<lxw_worksheet*> sheets_;
    QStringList names_;
    std::array<lxw_format*, 5> formats_{};

    // The sheet being written.
    bool widthsApplied_ = true;
    VColumnWidths widths_;
};
