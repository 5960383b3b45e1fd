#include "libxlsxwriter_workbook_writer.h"

#include "config/folders.h"
#include "model/errors.h"
#include "xlsx_package_check.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <xlsxwriter.h>

namespace {

// .xlsx columns are as wide as a whole number of pixels; these are the conversions spreadsheet
// programs apply with the default font, whose digits are 7 pixels wide.
constexpr int kDigitPixels = 7;

std::uint32_t PixelsOfWidth256(int width256)
{
    return std::uint32_t((width256 + 128 / kDigitPixels) * kDigitPixels / 256);
}

// A default width counts digits only; 5 pixels of margin and grid line are added and the sum
// rounded up to a multiple of 8 pixels.
std::uint32_t PixelsOfDefaultWidth(int characters)
{
    return std::uint32_t((characters * kDigitPixels + 5 + 7) / 8 * 8);
}

[[noreturn]] void Fail(lxw_error error)
{
    throw VError(QStringLiteral("The .xlsx workbook could not be built: %1").arg(QString::fromUtf8(lxw_strerror(error))));
}

void Check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        Fail(error);
}

lxw_format* MakeFormat(lxw_workbook* workbook, VCellStyle style)
{
    switch (style) {
    case VCellStyle::Plain:
        return nullptr;
    case VCellStyle::Heading:
    case VCellStyle::HeadingWrapped: {
        lxw_format* format = workbook_add_format(workbook);
        format_set_font_name(format, "Verdana");
        format_set_bold(format);
        if (style == VCellStyle::HeadingWrapped)
            format_set_text_wrap(format);
        return format;
    }
    case VCellStyle::Number: {
        lxw_format* format = workbook_add_format(workbook);
        format_set_num_format(format, "#0.000");
        return format;
    }
    case VCellStyle::DateTime: {
        lxw_format* format = workbook_add_format(workbook);
        format_set_num_format(format, "dd/mm/yyyy hh:mm:ss");
        return format;
    }
    }
    return nullptr;
}

constexpr VCellStyle kStyles[] = {VCellStyle::Plain, VCellStyle::Heading, VCellStyle::HeadingWrapped, VCellStyle::Number,
                                  VCellStyle::DateTime};

} // namespace

VLibxlsxwriterWorkbookWriter::VLibxlsxwriterWorkbookWriter()
    : order_(MaxRows(), MaxColumns(), QStringLiteral(".xlsx")),
      tempFolder_(QFile::encodeName(VSystemFolders::Instance().GetTempFolder())),
      widths_(MaxColumns())
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tempFolder_.data();
    // The real name is known only in Save; libxlsxwriter opens nothing before then.
    workbook_ = workbook_new_opt("unsaved.xlsx", &options);
    if (!workbook_)
        throw VError(QStringLiteral("The .xlsx workbook could not be started."));
    static_assert(std::size(kStyles) == std::tuple_size_v<decltype(formats_)>);
    for (const VCellStyle style : kStyles)
        formats_[std::size_t(style)] = MakeFormat(workbook_, style);
}

VLibxlsxwriterWorkbookWriter::~VLibxlsxwriterWorkbookWriter()
{
    if (workbook_)
        lxw_workbook_free(workbook_);
}

lxw_workbook* VLibxlsxwriterWorkbookWriter::Workbook() const
{
    if (!workbook_)
        throw VError(QStringLiteral("The .xlsx workbook was saved already."));
    return workbook_;
}

lxw_format* VLibxlsxwriterWorkbookWriter::FormatOf(VCellStyle style) const
{
    return formats_[std::size_t(style)];
}

void VLibxlsxwriterWorkbookWriter::AddSheet(const QString& name)
{
    lxw_workbook* workbook = Workbook();
    CheckSheetName(name, names_);
    ApplyColumnWidths();
    sheet_ = workbook_add_worksheet(workbook, name.toUtf8().constData());
    if (!sheet_)
        throw VError(QStringLiteral("The sheet \"%1\" could not be added to the .xlsx workbook.").arg(name));
    names_ << name;
    sheets_.push_back(sheet_);
    widthsApplied_ = false;
    widths_.Reset();
    order_.StartSheet();
}

void VLibxlsxwriterWorkbookWriter::SetDefaultColumnWidth(int characters)
{
    order_.CheckColumns(0, 0);
    widths_.SetDefault(characters);
}

void VLibxlsxwriterWorkbookWriter::SetColumnWidth(int firstColumn, int lastColumn, int width256)
{
    order_.CheckColumns(firstColumn, lastColumn);
    widths_.Set(firstColumn, lastColumn, width256);
}

// Column ranges must not overlap in .xlsx, so the widths go out once per sheet as runs.
void VLibxlsxwriterWorkbookWriter::ApplyColumnWidths()
{
    if (widthsApplied_)
        return;
    widthsApplied_ = true;
    widths_.ForEachRun([&](int first, int last, int width) {
        if (width != VColumnWidths::kUnset)
            Check(worksheet_set_column_pixels(sheet_, lxw_col_t(first), lxw_col_t(last), PixelsOfWidth256(width), nullptr));
        else if (widths_.Default() != VColumnWidths::kStandardCharacters)
            Check(worksheet_set_column_pixels(sheet_, lxw_col_t(first), lxw_col_t(last),
                                              PixelsOfDefaultWidth(widths_.Default()), nullptr));
    });
}

void VLibxlsxwriterWorkbookWriter::StartCell(int row, int column)
{
    Workbook();
    order_.Check(row, column);
    ApplyColumnWidths();
}

void VLibxlsxwriterWorkbookWriter::WriteString(int row, int column, const QString& text, VCellStyle style)
{
    CheckCellText(text);
    StartCell(row, column);
    Check(worksheet_write_string(sheet_, lxw_row_t(row), lxw_col_t(column), text.toUtf8().constData(), FormatOf(style)));
}

void VLibxlsxwriterWorkbookWriter::WriteNumber(int row, int column, double value, VCellStyle style)
{
    StartCell(row, column);
    // A NaN or an infinity would be written as text where a number must stand, which
    // spreadsheet programs reject; the cell stays empty instead.
    if (!std::isfinite(value)) {
        if (lxw_format* format = FormatOf(style))
            Check(worksheet_write_blank(sheet_, lxw_row_t(row), lxw_col_t(column), format));
        return;
    }
    Check(worksheet_write_number(sheet_, lxw_row_t(row), lxw_col_t(column), value, FormatOf(style)));
}

void VLibxlsxwriterWorkbookWriter::Save(const QString& fileName)
{
    lxw_workbook* workbook = Workbook();
    if (order_.HasSheet())
        ApplyColumnWidths();
    // The rows so far went to one temporary file per sheet, whose failed writes libxlsxwriter
    // does not notice; the stream's error flag keeps them.
    for (lxw_worksheet* sheet : sheets_) {
        if (sheet->optimize_tmpfile && (std::fflush(sheet->optimize_tmpfile) != 0 || std::ferror(sheet->optimize_tmpfile)))
            ThrowWriteFailed(fileName, QStringLiteral("a temporary file in %1 could not be written; the disk may be full.")
                                           .arg(QDir::toNativeSeparators(QFile::decodeName(tempFolder_))));
    }

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        ThrowWriteFailed(fileName, file.errorString());
    // libxlsxwriter opens its output by name when it closes the workbook. The name of the save
    // file's open descriptor makes it write into the temporary file that commit puts in place,
    // so that a failure leaves any earlier file untouched.
    const QByteArray target = "/proc/self/fd/" + QByteArray::number(file.handle());
    std::free(workbook->filename);
    workbook->filename = strdup(target.constData());
    workbook_ = nullptr;
    order_.EndSheet();
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        ThrowWriteFailed(fileName, QString::fromUtf8(lxw_strerror(error)));
    const QString incomplete = FindIncompleteXlsxPart(QString::fromLatin1(target));
    if (!incomplete.isEmpty())
        ThrowWriteFailed(fileName, incomplete);
    if (!file.commit())
        ThrowWriteFailed(fileName, file.errorString());
}
