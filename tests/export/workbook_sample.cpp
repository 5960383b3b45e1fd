/*
 * Builds test workbooks as plain data and replays them into a VWorkbookWriter. StyleSample and
 * ManyStringsSample only return vectors of sheets, and WriteSample walks them in order. For each
 * sheet it adds the sheet, then sets the widths, then writes each cell as text or number according
 * to the variant it holds. A sheet's widths reach the writer before any of its cells.
 */
#include "workbook_sample.h"

#include <cmath>
#include <limits>

void WriteSample(VWorkbookWriter& writer, const VSampleWorkbook& workbook)
{
    for (const VSampleSheet& sheet : workbook) {
        writer.AddSheet(sheet.name);
        // The default of 8 is never passed on, so only a non-standard width calls the writer; in
        // StyleSample only the sheet with 12 does.
        if (sheet.defaultWidth != 8)
            writer.SetDefaultColumnWidth(sheet.defaultWidth);
        for (const VSampleColumns& columns : sheet.widths)
            writer.SetColumnWidth(columns.first, columns.last, columns.width256);
        for (const VSampleCell& cell : sheet.cells) {
            // get_if gives null when the cell holds a double, so the std::get<double> in the else
            // branch cannot throw.
            if (const QString* text = std::get_if<QString>(&cell.value))
                writer.WriteString(cell.row, cell.column, *text, cell.style);
            else
                writer.WriteNumber(cell.row, cell.column, std::get<double>(cell.value), cell.style);
        }
    }
}

VSampleWorkbook StyleSample()
{
    using S = VCellStyle;
    // Widths are in 1/256 character: 5280 is 20.625 characters and 8000 is 31.25.
    VSampleSheet summary{QStringLiteral("Summary"), 8, {{0, 0, 5280}, {1, 1, 8000}}, {}};
    summary.cells = {
        {0, 0, QStringLiteral("Key"), S::Heading},
        {0, 1, QStringLiteral("Value"), S::Heading},
        {1, 0, QStringLiteral("Phase angle Φ"), S::Plain},
        {1, 1, 120.0, S::Number},
        {2, 0, QStringLiteral("Temperature °C"), S::Plain},
        {2, 1, 23.5, S::Plain},
        {3, 0, QStringLiteral("Ø conductor"), S::Plain},
        {3, 1, QStringLiteral("Ünïcödé ÀÉÎ"), S::Plain},
        {4, 0, QStringLiteral("电压测量"), S::Plain},
        {4, 1, QStringLiteral("Emoji 😀 and ½"), S::Plain},
        {5, 0, QStringLiteral(""), S::Plain},
        {5, 1, QStringLiteral("after an empty text"), S::Plain},
        {6, 0, QStringLiteral("Start"), S::Plain},
        {6, 1, kSampleDateSerial, S::DateTime},
    };

    // Values chosen for the number forms: whole numbers, hundredths, doubles with short
    // mantissas and full doubles, both signs, and the extremes.
    VSampleSheet values{QStringLiteral("Mesures Ø° Φ"), 12, {{1, 3, 2720}, {5, 5, 1696}}, {}};
    values.cells = {
        {0, 0, QStringLiteral("Time"), S::Heading},
        {0, 1, QStringLiteral("Voltage L1 AVG"), S::HeadingWrapped},
        {0, 2, QStringLiteral("Current L1 MAX"), S::HeadingWrapped},
        {0, 3, QStringLiteral("Frequency SYS"), S::HeadingWrapped},
    };
    // One line per row from row 1 on, filling columns 1 to 3 under the three headings; column 0
    // takes the time.
    const double numbers[][3] = {
        {230.0, 0.0, 50.0},
        {230.12, -12.5, 49.98},
        {230.123, 1.0 / 3.0, 59.999999},
        {-536870912.0, 536870911.0, 536870912.0},
        {1e300, -1e-300, 5e-324},
        {double(float(231.47f)), double(float(0.1f)), -0.0},
        {123456789.123, -0.01, 0.125},
    };
    int row = 1;
    for (const auto& line : numbers) {
        // A day has 1440 minutes, so row r is r minutes after kSampleDateSerial; row 1 shows
        // 14:06:09.
        values.cells.push_back({row, 0, kSampleDateSerial + row / 1440.0, S::DateTime});
        for (int column = 0; column < 3; ++column)
            values.cells.push_back({row, column + 1, line[column], S::Number});
        ++row;
    }
    // After seven lines of numbers, row is 8; columns 1 and 3 of this row stay empty.
    values.cells.push_back({row, 0, QStringLiteral("gap after a text"), S::Plain});
    values.cells.push_back({row, 2, std::numeric_limits<double>::quiet_NaN(), S::Number});
    values.cells.push_back({row, 4, 7.0, S::Plain});
    values.cells.push_back({row, 5, 8.0, S::Plain});
    // Row 10 is far to the right at column 255, with row 9 left empty between.
    values.cells.push_back({row + 2, 255, 255.0, S::Plain});

    VSampleSheet cjk{QStringLiteral("测量 1"), 8, {}, {}};
    cjk.cells = {
        {0, 0, QStringLiteral("Sample"), S::Heading},
        {1, 0, 1.0, S::Plain},
        {1, 1, QStringLiteral("Phase angle Φ"), S::Plain}, // a text of another sheet again
        {2, 0, 2.0, S::Plain},
        {3, 0, 3.0, S::Plain},
    };

    // No cells and no widths, so the writer only gets AddSheet for it.
    VSampleSheet empty{QStringLiteral("Empty"), 8, {}, {}};
    return {summary, values, cjk, empty};
}

VSampleWorkbook ManyStringsSample()
{
    VSampleSheet sheet{QStringLiteral("Strings"), 8, {}, {}};
    int row = 0;
    // 1500 rows of three texts each, 4500 cells; columns 0 and 2 differ in every row.
    for (int i = 0; i < 1500; ++i) {
        sheet.cells.push_back({row, 0, QStringLiteral("Event %1 at phase L%2").arg(i).arg(i % 3 + 1), VCellStyle::Plain});
        // A text repeated in every row is stored once.
        sheet.cells.push_back({row, 1, QStringLiteral("Repeated"), VCellStyle::Plain});
        sheet.cells.push_back({row, 2, QStringLiteral("Ereignis %1 Δ").arg(i), VCellStyle::Plain});
        ++row;
    }
    QString longNarrow;
    // Appends until at least 20000 UTF-16 units, so the text ends with a space after the last
    // number.
    for (int i = 0; longNarrow.size() < 20000; ++i)
        longNarrow += QStringLiteral("ÀÉ-%1 ").arg(i);
    QString longWide;
    // Each piece is three units, so the loop stops at exactly 9000 units after 3000 pieces.
    for (int i = 0; longWide.size() < 9000; ++i)
        longWide += QStringLiteral("测量%1").arg(i % 10);
    // row is 1500 here, the first row after the loop.
    sheet.cells.push_back({row, 0, longNarrow, VCellStyle::Plain});
    sheet.cells.push_back({row, 1, longWide, VCellStyle::HeadingWrapped});
    // The trailing "x" makes this a distinct text rather than a repeat of longWide.
    sheet.cells.push_back({row + 1, 0, longWide + QStringLiteral("x"), VCellStyle::Plain});
    return {sheet};
}
