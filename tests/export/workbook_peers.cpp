/*
 * Reads a written workbook back with outside readers and compares it with the sample it was
 * written from. RunPython runs an embedded script under python3 and parses the JSON it prints.
 * kReadScript turns an .xls (via xlrd) or an .xlsx (via openpyxl and the package XML) into one
 * list of sheets with cells, types, values, signs, fonts, wrap, number formats and width runs,
 * which ReadWithPythonPeer maps into VPeerSheet. kLibreOfficeScript has soffice convert each sheet
 * to CSV as shown, for ExpectSameTexts. Both comparisons allow for what a format cannot store and
 * for values that programs round differently.
 */
#include "workbook_peers.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace {

// Reads .xls with xlrd's formatting information; .xlsx with openpyxl, and its column widths from
// the package's XML. Prints one JSON document of the same shape for both.
const char* const kReadScript = R"PY(
import json, math, sys, zipfile
import xml.etree.ElementTree as ET
import xlrd

def runs(widths):
    out = []
    for c in sorted(widths):
        if out and out[-1][1] == c - 1 and out[-1][2] == widths[c]:
            out[-1][1] = c
        else:
            out.append([c, c, widths[c]])
    return out

# JSON readers may turn -0.0 into 0; the sign goes separately.
def negative(value):
    return isinstance(value, float) and math.copysign(1.0, value) < 0

def read_xls(path):
    book = xlrd.open_workbook(path, formatting_info=True, ragged_rows=True)
    sheets = []
    for sh in book.sheets():
        cells = []
        for r in range(sh.nrows):
            for c in range(sh.row_len(r)):
                cell = sh.cell(r, c)
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                xf = book.xf_list[cell.xf_index]
                font = book.font_list[xf.font_index]
                cells.append(dict(r=r, c=c, type=cell.ctype, value=cell.value, negative=negative(cell.value),
                                  font=font.name, bold=bool(font.bold), wrap=bool(xf.alignment.text_wrapped),
                                  format=book.format_map[xf.format_key].format_str))
        sheets.append(dict(name=sh.name, cells=cells, defaultWidth=sh.defcolwidth,
                           widths=runs({c: info.width for c, info in sh.colinfo_map.items()})))
    return sheets

def cell_name(row, column):
    letters = ''
    column += 1
    while column:
        column, rest = divmod(column - 1, 26)
        letters = chr(65 + rest) + letters
    return letters + str(row + 1)

M = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
R = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}'

def read_xlsx(path):
    import datetime, openpyxl
    from openpyxl.utils.datetime import to_excel
    package = zipfile.ZipFile(path)
    workbook = ET.fromstring(package.read('xl/workbook.xml'))
    targets = {r.get('Id'): r.get('Target') for r in ET.fromstring(package.read('xl/_rels/workbook.xml.rels'))}
    book = openpyxl.load_workbook(path)
    sheets = []
    for sh, entry in zip(book.worksheets, workbook.find(M + 'sheets')):
        xml = ET.fromstring(package.read('xl/' + targets[entry.get(R + 'id')]))
        widths = {}
        for col in xml.iter(M + 'col'):
            for c in range(int(col.get('min')) - 1, int(col.get('max'))):
                widths[c] = round(float(col.get('width')) * 256)
        cells = []
        # The stored cells only: iterating rows would visit every place up to the last cell.
        for _, cell in sorted(sh._cells.items()):
            value = cell.value
            if value is None:
                continue
            if isinstance(value, str):
                kind = 1
            elif isinstance(value, (datetime.datetime, datetime.date, datetime.time)):
                kind, value = 3, to_excel(value)
            else:
                kind, value = 2, float(value)
            cells.append(dict(r=cell.row - 1, c=cell.column - 1, type=kind, value=value, negative=negative(value),
                              font=cell.font.name or '', bold=bool(cell.font.b),
                              wrap=bool(cell.alignment.wrap_text), format=cell.number_format))
        sheets.append(dict(name=sh.title, cells=cells, defaultWidth=8, widths=runs(widths)))
    return sheets

path = sys.argv[1]
print(json.dumps(read_xlsx(path) if path.endswith('.xlsx') else read_xls(path)))
)PY";

// Every sheet to its own CSV file, cells as shown (number formats applied), in UTF-8.
const char* const kLibreOfficeScript = R"PY(
import csv, glob, json, os, subprocess, sys
source, folder = sys.argv[1], sys.argv[2]
subprocess.run(['soffice', '-env:UserInstallation=file://' + os.path.join(folder, 'profile'), '--headless',
                '--convert-to', 'csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,true,false,false,-1',
                '--outdir', folder, source], check=True, capture_output=True, timeout=600)
base = os.path.splitext(os.path.basename(source))[0]
sheets = {}
for path in glob.glob(os.path.join(folder, base + '-*.csv')):
    with open(path, newline='', encoding='utf-8') as f:
        sheets[os.path.basename(path)[len(base) + 1:-4]] = list(csv.reader(f))
print(json.dumps(sheets))
)PY";

std::optional<QJsonDocument> RunPython(const char* script, const QStringList& arguments)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
    // Waits up to ten minutes. A timeout, crash or nonzero exit, and likewise output that is not
    // JSON, record a gtest failure with the reason and give nullopt, so callers only return.
    if (!python.waitForFinished(600000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        ADD_FAILURE() << "python3 failed: " << python.readAllStandardError().toStdString();
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(python.readAllStandardOutput(), &error);
    if (error.error != QJsonParseError::NoError) {
        ADD_FAILURE() << "python3 printed no JSON: " << error.errorString().toStdString();
        return std::nullopt;
    }
    return document;
}

bool IsText(const VSampleCell& cell)
{
    return std::holds_alternative<QString>(cell.value);
}

double Number(const VSampleCell& cell)
{
    return std::get<double>(cell.value);
}

// Cells a format does not store: .xlsx keeps neither empty texts nor NaNs.
bool Stored(const VSampleCell& cell, VWorkbookFormat format)
{
    // .xls keeps every sample cell, including empty texts and non-finite numbers, which
    // ExpectSameValue expects back as #NUM! errors.
    if (format == VWorkbookFormat::Xls)
        return true;
    return IsText(cell) ? !std::get<QString>(cell.value).isEmpty() : std::isfinite(Number(cell));
}

std::string Where(const VSampleSheet& sheet, const VSampleCell& cell)
{
    // A 1-based R1C1 place, e.g. row 0, column 2 of sheet Data gives Data!R1C3.
    return QStringLiteral("%1!R%2C%3").arg(sheet.name).arg(cell.row + 1).arg(cell.column + 1).toStdString();
}

int PixelsOfWidth256(int width256)
{
    // Whole pixels of a width in 1/256 characters, truncated by integer division: 2560 gives 2578
    // * 7 / 256 = 70.
    return (width256 + 18) * 7 / 256;
}

int PixelsOfDefaultWidth(int characters)
{
    // Whole pixels of a default width in characters, rounded up to a multiple of 8 after adding 5:
    // 8 characters give (56 + 12) / 8 * 8 = 64.
    return (characters * 7 + 5 + 7) / 8 * 8;
}

std::map<int, int> WidthByColumn(const std::vector<VSampleColumns>& runs)
{
    // Expands runs into one entry per column; a column that lies in two runs keeps the later run's
    // width.
    std::map<int, int> widths;
    for (const VSampleColumns& run : runs) {
        for (int column = run.first; column <= run.last; ++column)
            widths[column] = run.width256;
    }
    return widths;
}

void ExpectSameWidths(const VSampleSheet& expected, const VPeerSheet& actual, VWorkbookFormat format)
{
    const std::map<int, int> wanted = WidthByColumn(expected.widths);
    const std::map<int, int> got = WidthByColumn(actual.widths);
    // .xls keeps widths as written, so the per-column widths and the default width must match
    // exactly.
    if (format == VWorkbookFormat::Xls) {
        EXPECT_EQ(got, wanted) << expected.name.toStdString();
        EXPECT_EQ(actual.defaultWidth, expected.defaultWidth) << expected.name.toStdString();
        return;
    }
    // .xlsx widths are whole pixels.
    for (int column = 0; column < 300; ++column) {
        const auto want = wanted.find(column);
        const auto have = got.find(column);
        if (want == wanted.end() && expected.defaultWidth == 8) {
            EXPECT_TRUE(have == got.end()) << expected.name.toStdString() << " column " << column;
            continue;
        }
        const int pixels = want != wanted.end() ? PixelsOfWidth256(want->second) : PixelsOfDefaultWidth(expected.defaultWidth);
        ASSERT_TRUE(have != got.end()) << expected.name.toStdString() << " column " << column;
        EXPECT_EQ(PixelsOfWidth256(have->second), pixels) << expected.name.toStdString() << " column " << column;
    }
}

void ExpectSameLook(const VSampleSheet& sheet, const VSampleCell& cell, const VPeerCell& got)
{
    // Only the two heading styles use bold Verdana and only HeadingWrapped wraps; Number and
    // DateTime choose their number format, and every other style reads as General.
    const bool heading = cell.style == VCellStyle::Heading || cell.style == VCellStyle::HeadingWrapped;
    EXPECT_EQ(got.font == QLatin1String("Verdana"), heading) << Where(sheet, cell) << " font " << got.font.toStdString();
    EXPECT_EQ(got.bold, heading) << Where(sheet, cell);
    EXPECT_EQ(got.wrap, cell.style == VCellStyle::HeadingWrapped) << Where(sheet, cell);
    QString format = QStringLiteral("General");
    if (cell.style == VCellStyle::Number)
        format = QStringLiteral("#0.000");
    else if (cell.style == VCellStyle::DateTime)
        format = QStringLiteral("dd/mm/yyyy hh:mm:ss");
    EXPECT_EQ(got.format, format) << Where(sheet, cell);
}

void ExpectSameValue(const VSampleSheet& sheet, const VSampleCell& cell, const VPeerCell& got, VWorkbookFormat format)
{
    if (IsText(cell)) {
        EXPECT_EQ(got.type, kXlrdText) << Where(sheet, cell);
        EXPECT_EQ(got.value.toString(), std::get<QString>(cell.value)) << Where(sheet, cell);
        return;
    }
    const double value = Number(cell);
    // A non-finite number must read back as an error cell with code 0x24, the #NUM! error.
    if (!std::isfinite(value)) {
        EXPECT_EQ(got.type, kXlrdError) << Where(sheet, cell);
        EXPECT_EQ(got.value.toInt(), 0x24) << Where(sheet, cell) << " is #NUM!";
        return;
    }
    // DateTime cells must read as dates and all other numbers as plain numbers.
    EXPECT_EQ(got.type, cell.style == VCellStyle::DateTime ? kXlrdDate : kXlrdNumber) << Where(sheet, cell);
    const double read = got.value.toDouble();
    // openpyxl reads "-0" as the integer 0.
    if (format == VWorkbookFormat::Xls || value != 0) {
        EXPECT_EQ(got.negative, std::signbit(value)) << Where(sheet, cell);
    }
    if (format == VWorkbookFormat::Xlsx && cell.style == VCellStyle::DateTime)
        EXPECT_NEAR(read, value, 1e-9) << Where(sheet, cell) << ": openpyxl reads dates to the microsecond";
    else
        EXPECT_EQ(read, value) << Where(sheet, cell);
}

QString ShownDateTime(double serial)
{
    // Serial days count from the 1899 epoch in UTC and round to the millisecond, so 0.5 shows
    // 12:00:00 on the epoch day.
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return epoch.addMSecs(qint64(std::llround(serial * 86400000.0))).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

// The text a spreadsheet shows for the cell; empty optional where rounding rules differ
// between programs (extreme magnitudes, negative zero).
std::optional<QString> ShownText(const VSampleCell& cell, VWorkbookFormat format)
{
    if (IsText(cell))
        return std::get<QString>(cell.value);
    const double value = Number(cell);
    if (!std::isfinite(value))
        return format == VWorkbookFormat::Xls ? QStringLiteral("#NUM!") : QString();
    // Texts that programs round differently give nullopt: magnitudes of 1e12 or more, nonzero ones
    // below 1e-3, and -0.0, which is caught because its sign bit is set while it is not below
    // zero.
    if (std::abs(value) >= 1e12 || (value != 0 && std::abs(value) < 1e-3) || std::signbit(value) != (value < 0))
        return std::nullopt;
    switch (cell.style) {
    case VCellStyle::Number:
        // Number style shows three decimals to match #0.000, while plain and heading numbers show
        // up to 15 significant digits.
        return QString::number(value, 'f', 3);
    case VCellStyle::DateTime:
        return ShownDateTime(value);
    case VCellStyle::Plain:
    case VCellStyle::Heading:
    case VCellStyle::HeadingWrapped:
        return QString::number(value, 'g', 15);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::vector<VPeerSheet>> ReadWithPythonPeer(const QString& file)
{
    const std::optional<QJsonDocument> document = RunPython(kReadScript, {file});
    if (!document)
        return std::nullopt;
    std::vector<VPeerSheet> sheets;
    // Sheets keep the script's order, which is the workbook's sheet order. Each cell value stays a
    // QJsonValue, so it can later be read as text, number or error code by type.
    for (const QJsonValue& sheetValue : document->array()) {
        const QJsonObject object = sheetValue.toObject();
        VPeerSheet sheet;
        sheet.name = object[QLatin1String("name")].toString();
        sheet.defaultWidth = object[QLatin1String("defaultWidth")].toInt();
        for (const QJsonValue& run : object[QLatin1String("widths")].toArray()) {
            const QJsonArray values = run.toArray();
            sheet.widths.push_back({values[0].toInt(), values[1].toInt(), values[2].toInt()});
        }
        for (const QJsonValue& cellValue : object[QLatin1String("cells")].toArray()) {
            const QJsonObject cell = cellValue.toObject();
            sheet.cells.push_back({cell[QLatin1String("r")].toInt(), cell[QLatin1String("c")].toInt(),
                                   cell[QLatin1String("type")].toInt(), cell[QLatin1String("value")],
                                   cell[QLatin1String("negative")].toBool(), cell[QLatin1String("font")].toString(), cell[QLatin1String("bold")].toBool(),
                                   cell[QLatin1String("wrap")].toBool(), cell[QLatin1String("format")].toString()});
        }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

bool HasLibreOffice()
{
    // Looks soffice up on PATH only.
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

std::optional<QJsonObject> ReadWithLibreOffice(const QString& file, const QString& workFolder)
{
    // workFolder receives the CSV files and a private LibreOffice profile; the result maps each
    // sheet name to its rows of shown texts.
    const std::optional<QJsonDocument> document = RunPython(kLibreOfficeScript, {file, workFolder});
    if (!document)
        return std::nullopt;
    return document->object();
}

void ExpectSameWorkbook(const VSampleWorkbook& expected, const std::vector<VPeerSheet>& actual, VWorkbookFormat format)
{
    // ASSERT returns from this function on a sheet-count mismatch, before the index loop could
    // read past actual.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t s = 0; s < expected.size(); ++s) {
        const VSampleSheet& sheet = expected[s];
        EXPECT_EQ(actual[s].name, sheet.name);
        // Cells are found by place, so the peer's order does not matter; a place listed twice
        // keeps its last cell.
        std::map<std::pair<int, int>, const VPeerCell*> byPlace;
        for (const VPeerCell& cell : actual[s].cells)
            byPlace[{cell.row, cell.column}] = &cell;
        std::size_t stored = 0;
        for (const VSampleCell& cell : sheet.cells) {
            const auto found = byPlace.find({cell.row, cell.column});
            // A cell the format does not store must be absent and is not counted, so the count
            // check below also catches any extra cell the peer found.
            if (!Stored(cell, format)) {
                EXPECT_TRUE(found == byPlace.end()) << Where(sheet, cell) << " should be empty";
                continue;
            }
            ++stored;
            if (found == byPlace.end()) {
                ADD_FAILURE() << Where(sheet, cell) << " is missing";
                continue;
            }
            ExpectSameValue(sheet, cell, *found->second, format);
            ExpectSameLook(sheet, cell, *found->second);
        }
        EXPECT_EQ(actual[s].cells.size(), stored) << sheet.name.toStdString() << ": no cells beyond the written ones";
        ExpectSameWidths(sheet, actual[s], format);
    }
}

void ExpectSameTexts(const VSampleWorkbook& expected, const QJsonObject& actual, VWorkbookFormat format)
{
    for (const VSampleSheet& sheet : expected) {
        // Sheets with no cells are not looked for in the CSV output.
        if (sheet.cells.empty())
            continue;
        ASSERT_TRUE(actual.contains(sheet.name)) << sheet.name.toStdString() << " among " << actual.keys().join(',').toStdString();
        const QJsonArray rows = actual[sheet.name].toArray();
        // A missing row or column reads as an empty string, because QJsonArray::at gives Undefined
        // past the end.
        const auto at = [&](int row, int column) {
            const QJsonArray cells = rows.at(row).toArray();
            return cells.at(column).toString();
        };
        int shownCells = 0;
        for (const VSampleCell& cell : sheet.cells) {
            const std::optional<QString> shown = ShownText(cell, format);
            // A nullopt cell counts as one non-empty shown text but is not compared. An expected
            // empty string is compared but not counted.
            if (!shown) {
                ++shownCells;
                continue;
            }
            if (!shown->isEmpty())
                ++shownCells;
            EXPECT_EQ(at(cell.row, cell.column), *shown) << Where(sheet, cell);
        }
        // Every non-empty CSV text must belong to a written cell, so the two totals must match.
        int nonEmpty = 0;
        for (const QJsonValue& row : rows) {
            for (const QJsonValue& text : row.toArray())
                nonEmpty += text.toString().isEmpty() ? 0 : 1;
        }
        EXPECT_EQ(nonEmpty, shownCells) << sheet.name.toStdString() << ": no texts beyond the written ones";
    }
}
