/*
 * Checks shared by the workbook writers, each throwing VError with a message for the user.
 * VCellOrder remembers the last cell written since StartSheet. Its inline Check only compares
 * numbers, and on failure Refuse works out which rule was broken and builds the message. Column
 * widths are accepted only while no cell of the sheet has been written.
 */
#include "workbook_checks.h"

#include "model/errors.h"

#include <QLocale>

namespace {

constexpr int kMaxSheetNameLength = 31;
const QString kForbiddenSheetCharacters = QStringLiteral("[]:*?/\\");

// The English locale groups thousands, so 65536 appears as "65,536" in messages whatever the
// user's locale.
QString Grouped(int number)
{
    return QLocale(QLocale::English).toString(number);
}

} // namespace

void CheckSheetName(const QString& name, const QStringList& namesSoFar)
{
    if (name.isEmpty())
        throw VError(QStringLiteral("A sheet name cannot be empty."));
    if (name.size() > kMaxSheetNameLength)
        throw VError(QStringLiteral("The sheet name \"%1\" is longer than %2 characters.").arg(name).arg(kMaxSheetNameLength));
    for (const QChar c : name) {
        if (kForbiddenSheetCharacters.contains(c))
            throw VError(QStringLiteral("The sheet name \"%1\" contains \"%2\", which sheet names cannot contain.").arg(name, c));
    }
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        throw VError(QStringLiteral("The sheet name \"%1\" cannot begin or end with an apostrophe.").arg(name));
    // Spreadsheet programs keep this name for their change history.
    if (name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        throw VError(QStringLiteral("The sheet name \"%1\" is reserved.").arg(name));
    // The duplicate check ignores case, so "Data" is refused after "DATA".
    if (namesSoFar.contains(name, Qt::CaseInsensitive))
        throw VError(QStringLiteral("The workbook already has a sheet named \"%1\".").arg(name));
}

void CheckCellText(const QString& text)
{
    // size() counts UTF-16 code units, so a character outside the Basic Multilingual Plane counts
    // as two.
    if (text.size() > kMaxCellTextLength)
        throw VError(QStringLiteral("A cell text of %1 characters is longer than the %2 a cell can hold.")
                         .arg(Grouped(int(text.size())), Grouped(kMaxCellTextLength)));
}

void ThrowWriteFailed(const QString& fileName, const QString& reason)
{
    throw VError(QStringLiteral("Cannot write %1: %2").arg(fileName, reason));
}

VCellOrder::VCellOrder(int maxRows, int maxColumns, QString formatName)
    : maxRows_(maxRows), maxColumns_(maxColumns), formatName_(std::move(formatName))
{
}

void VCellOrder::StartSheet()
{
    // Setting both to -1 lets the first cell, even (0, 0), pass Check's ordering test, and makes
    // HasCells false until a cell is written.
    hasSheet_ = true;
    lastRow_ = -1;
    lastColumn_ = -1;
}

void VCellOrder::Refuse(int row, int column) const
{
    // The tests run in this order: missing sheet, then out of range. Whatever passes both can only
    // have failed Check's ordering test. Rows and columns are shown counting from 1.
    if (!hasSheet_)
        throw VError(QStringLiteral("A cell was written while no sheet was open."));
    if (row < 0 || row >= maxRows_ || column < 0 || column >= maxColumns_)
        throw VError(QStringLiteral("Cell (row %1, column %2) lies outside a %3 sheet, which has %4 rows and %5 columns.")
                         .arg(row + 1)
                         .arg(column + 1)
                         .arg(formatName_, Grouped(maxRows_), Grouped(maxColumns_)));
    throw VError(QStringLiteral("Cell (row %1, column %2) came after cell (row %3, column %4); cells must come row by row.")
                     .arg(row + 1)
                     .arg(column + 1)
                     .arg(lastRow_ + 1)
                     .arg(lastColumn_ + 1));
}

void VCellOrder::CheckColumns(int firstColumn, int lastColumn) const
{
    if (!hasSheet_)
        throw VError(QStringLiteral("A column width was set while no sheet was open."));
    // lastRow_ is 0 or more once any cell of the current sheet has passed Check.
    if (lastRow_ >= 0)
        throw VError(QStringLiteral("Column widths must be set before the cells of a sheet."));
    if (firstColumn < 0 || lastColumn < firstColumn || lastColumn >= maxColumns_)
        throw VError(QStringLiteral("Columns %1 to %2 lie outside a %3 sheet, which has %4 columns.")
                         .arg(firstColumn + 1)
                         .arg(lastColumn + 1)
                         .arg(formatName_, Grouped(maxColumns_)));
}
