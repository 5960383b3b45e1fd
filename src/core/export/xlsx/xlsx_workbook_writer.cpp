#include "xlsx_workbook_writer.h"

#include "config/folders.h"
#include "export/float_numbers.h"
#include "model/errors.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr char kMainNs[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr char kRelNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr char kPackageRelNs[] = "http://schemas.openxmlformats.org/package/2006/relationships";

constexpr std::size_t kSpoolMemory = std::size_t(2) << 20;

// Room one cell's XML needs besides its text: place, style, the longest number and the tags.
constexpr std::size_t kCellRoom = 128;

// .xlsx columns are as wide as a whole number of pixels with the default font, whose digits are
// 7 pixels wide; the file keeps pixels / 7 in 1/256 of a character.
constexpr int kDigitPixels = 7;

int PixelsOfWidth256(int width256)
{
    return (width256 + 128 / kDigitPixels) * kDigitPixels / 256;
}

// A default width counts digits only; 5 pixels of margin and grid line are added and the sum
// rounded up to a multiple of 8 pixels.
int PixelsOfDefaultWidth(int characters)
{
    return (characters * kDigitPixels + 5 + 7) / 8 * 8;
}

double FileWidthOfPixels(int pixels)
{
    return std::floor(pixels * 256.0 / kDigitPixels) / 256.0;
}

template <std::size_t N>
char* Put(char* at, const char (&text)[N])
{
    std::memcpy(at, text, N - 1);
    return at + N - 1;
}

char* PutNumber(char* at, std::int64_t value)
{
    return std::to_chars(at, at + 24, value).ptr;
}

char* PutColumnName(char* at, int column)
{
    char letters[4];
    int count = 0;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters[count++] = char('A' + (c - 1) % 26);
    while (count > 0)
        *at++ = letters[--count];
    return at;
}

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

void AppendHexEscape(std::string& out, unsigned code)
{
    char text[8];
    std::snprintf(text, sizeof text, "_x%04X_", code);
    out += text;
}

// Text as XML character data (attribute values too): markup characters as entities, and the
// characters XML cannot hold as spreadsheet escapes _xHHHH_ (a literal "_xHHHH_" keeps its
// underscore as _x005F_ so that it is not read as one).
void AppendEscaped(std::string& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8(); // lone surrogates become U+FFFD
    const char* s = utf8.constData();
    const qsizetype n = utf8.size();
    out.reserve(out.size() + std::size_t(n) + 16);
    for (qsizetype i = 0; i < n; ++i) {
        const char c = s[i];
        switch (c) {
        case '&':
            out += "&amp;";
            continue;
        case '<':
            out += "&lt;";
            continue;
        case '>':
            out += "&gt;";
            continue;
        case '"':
            out += "&quot;";
            continue;
        case '\t':
        case '\n':
            out += c;
            continue;
        case '_':
            if (i + 6 < n && s[i + 1] == 'x' && IsHex(s[i + 2]) && IsHex(s[i + 3]) && IsHex(s[i + 4]) && IsHex(s[i + 5])
                && s[i + 6] == '_') {
                out += "_x005F_";
                continue;
            }
            break;
        default:
            break;
        }
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20) { // controls, and CR, which XML readers would turn into LF
            AppendHexEscape(out, u);
            continue;
        }
        // U+FFFE and U+FFFF are not XML characters either.
        if (u == 0xEF && i + 2 < n && static_cast<unsigned char>(s[i + 1]) == 0xBF
            && (static_cast<unsigned char>(s[i + 2]) & 0xFE) == 0xBE) {
            AppendHexEscape(out, 0xFFFEu + (static_cast<unsigned char>(s[i + 2]) - 0xBEu));
            i += 2;
            continue;
        }
        out += c;
    }
}

std::string Escaped(const QString& text)
{
    std::string out;
    AppendEscaped(out, text);
    return out;
}

bool NeedsPreserve(const QString& text)
{
    const auto space = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'); };
    return !text.isEmpty() && (space(text.front()) || space(text.back()));
}

QByteArray SheetPartName(qsizetype index)
{
    return "xl/worksheets/sheet" + QByteArray::number(index + 1) + ".xml";
}

// Cell styles in VCellStyle order: their s index is the enum's value.
QByteArray StylesXml()
{
    QByteArray xml = kXmlHead;
    xml += "<styleSheet xmlns=\"";
    xml += kMainNs;
    xml += "\">"
           "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"#0.000\"/>"
           "<numFmt numFmtId=\"165\" formatCode=\"dd/mm/yyyy hh:mm:ss\"/></numFmts>"
           "<fonts count=\"2\">"
           "<font><sz val=\"11\"/><color theme=\"1\"/><name val=\"Calibri\"/><family val=\"2\"/><scheme val=\"minor\"/></font>"
           "<font><b/><sz val=\"11\"/><color theme=\"1\"/><name val=\"Verdana\"/><family val=\"2\"/></font>"
           "</fonts>"
           "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
           "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
           "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
           "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
           "<cellXfs count=\"5\">"
           "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
           "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
           "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\" applyAlignment=\"1\">"
           "<alignment wrapText=\"1\"/></xf>"
           "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
           "<xf numFmtId=\"165\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
           "</cellXfs>"
           "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
           "</styleSheet>";
    static_assert(int(VCellStyle::Plain) == 0 && int(VCellStyle::Heading) == 1 && int(VCellStyle::HeadingWrapped) == 2
                  && int(VCellStyle::Number) == 3 && int(VCellStyle::DateTime) == 4);
    return xml;
}

// Every .xml part not named otherwise is a worksheet, so this part needs no list of the sheets
// and can be written first, where programs that sniff a package look for it.
QByteArray ContentTypesXml()
{
    QByteArray xml = kXmlHead;
    xml += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
           "<Override PartName=\"/xl/workbook.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
           "<Override PartName=\"/xl/styles.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
           "</Types>";
    return xml;
}

QByteArray PackageRelsXml()
{
    QByteArray xml = kXmlHead;
    xml += "<Relationships xmlns=\"";
    xml += kPackageRelNs;
    xml += "\"><Relationship Id=\"rId1\" Type=\"";
    xml += kRelNs;
    xml += "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    return xml;
}

QByteArray WorkbookXml(const QStringList& names)
{
    QByteArray xml = kXmlHead;
    xml += "<workbook xmlns=\"";
    xml += kMainNs;
    xml += "\" xmlns:r=\"";
    xml += kRelNs;
    xml += "\"><workbookPr/><bookViews><workbookView/></bookViews><sheets>";
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QByteArray id = QByteArray::number(i + 1);
        xml += "<sheet name=\"";
        xml += Escaped(names[i]);
        xml += "\" sheetId=\"" + id + "\" r:id=\"rId" + id + "\"/>";
    }
    xml += "</sheets></workbook>";
    return xml;
}

QByteArray WorkbookRelsXml(qsizetype sheets)
{
    QByteArray xml = kXmlHead;
    xml += "<Relationships xmlns=\"";
    xml += kPackageRelNs;
    xml += "\">";
    for (qsizetype i = 0; i < sheets; ++i) {
        xml += "<Relationship Id=\"rId" + QByteArray::number(i + 1) + "\" Type=\"";
        xml += kRelNs;
        xml += "/worksheet\" Target=\"worksheets/sheet" + QByteArray::number(i + 1) + ".xml\"/>";
    }
    xml += "<Relationship Id=\"rId" + QByteArray::number(sheets + 1) + "\" Type=\"";
    xml += kRelNs;
    xml += "/styles\" Target=\"styles.xml\"/></Relationships>";
    return xml;
}

} // namespace

VXlsxWorkbookWriter::VXlsxWorkbookWriter(std::uint64_t zip64Limit)
    : order_(MaxRows(), MaxColumns(), QStringLiteral(".xlsx")),
      // The compressed package grows slowly: a small buffer before the temporary file is enough.
      spool_(VSystemFolders::Instance().GetTempFolder(), kSpoolMemory),
      zip_(spool_, zip64Limit), widths_(MaxColumns())
{
    zip_.AddPart("[Content_Types].xml", ContentTypesXml());
}

VXlsxWorkbookWriter::~VXlsxWorkbookWriter() = default;

void VXlsxWorkbookWriter::AddSheet(const QString& name)
{
    if (saved_)
        throw VError(QStringLiteral("The .xlsx workbook was saved already."));
    CheckSheetName(name, names_);
    FinishSheet();
    names_ << name;
    sheetOpen_ = true;
    cellsStarted_ = false;
    widths_.Reset();
    order_.StartSheet();
}

void VXlsxWorkbookWriter::SetDefaultColumnWidth(int characters)
{
    order_.CheckColumns(0, 0);
    widths_.SetDefault(characters);
}

void VXlsxWorkbookWriter::SetColumnWidth(int firstColumn, int lastColumn, int width256)
{
    order_.CheckColumns(firstColumn, lastColumn);
    widths_.Set(firstColumn, lastColumn, width256);
}

// The sheet's XML up to its first row; written once the column widths are final.
void VXlsxWorkbookWriter::StartCells()
{
    part_ = &zip_.BeginPart(SheetPartName(names_.size() - 1));
    std::string head = kXmlHead;
    head += "<worksheet xmlns=\"";
    head += kMainNs;
    head += "\" xmlns:r=\"";
    head += kRelNs;
    head += "\"><sheetViews><sheetView ";
    if (names_.size() == 1)
        head += "tabSelected=\"1\" ";
    head += "workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
    std::string cols;
    widths_.ForEachRun([&](int first, int last, int width) {
        int pixels;
        if (width != VColumnWidths::kUnset)
            pixels = PixelsOfWidth256(width);
        else if (widths_.Default() != VColumnWidths::kStandardCharacters)
            pixels = PixelsOfDefaultWidth(widths_.Default());
        else
            return;
        char number[32];
        const char* end = std::to_chars(number, number + sizeof number, FileWidthOfPixels(pixels)).ptr;
        cols += "<col min=\"" + std::to_string(first + 1) + "\" max=\"" + std::to_string(last + 1) + "\" width=\"";
        cols.append(number, std::size_t(end - number));
        cols += "\" customWidth=\"1\"/>";
    });
    if (!cols.empty())
        head += "<cols>" + cols + "</cols>";
    head += "<sheetData>";
    part_->Append(head);
    cellsStarted_ = true;
    row_ = -1;
    nextColumn_ = 0;
}

void VXlsxWorkbookWriter::FinishSheet()
{
    if (!sheetOpen_)
        return;
    if (!cellsStarted_)
        StartCells();
    if (row_ >= 0)
        part_->Append("</row>", 6);
    static constexpr char kTail[] = "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
                                    "header=\"0.3\" footer=\"0.3\"/></worksheet>";
    part_->Append(kTail, sizeof kTail - 1);
    zip_.EndPart();
    part_ = nullptr;
    sheetOpen_ = false;
    order_.EndSheet();
}

char* VXlsxWorkbookWriter::OpenCell(int row, int column, VCellStyle style)
{
    order_.Check(row, column);
    if (!cellsStarted_)
        StartCells();
    char* at = part_->Reserve(kCellRoom);
    if (row != row_) {
        if (row_ >= 0)
            at = Put(at, "</row>");
        at = Put(at, "<row r=\"");
        at = PutNumber(at, row + 1);
        at = Put(at, "\">");
        row_ = row;
        nextColumn_ = 0;
    }
    // A cell right after the one before it needs no place: readers count on.
    at = Put(at, "<c");
    if (column != nextColumn_) {
        at = Put(at, " r=\"");
        at = PutColumnName(at, column);
        at = PutNumber(at, row + 1);
        *at++ = '"';
    }
    nextColumn_ = column + 1;
    if (style != VCellStyle::Plain) {
        at = Put(at, " s=\"");
        *at++ = char('0' + int(style));
        *at++ = '"';
    }
    return at;
}

void VXlsxWorkbookWriter::WriteString(int row, int column, const QString& text, VCellStyle style)
{
    CheckCellText(text);
    if (text.isEmpty()) {
        // An empty text is no text in .xlsx; a look of its own keeps the cell, blank.
        if (style == VCellStyle::Plain) {
            order_.Check(row, column);
            return;
        }
        char* at = OpenCell(row, column, style);
        part_->Commit(Put(at, "/>"));
        return;
    }
    char* at = OpenCell(row, column, style);
    at = Put(at, " t=\"inlineStr\"><is><t");
    if (NeedsPreserve(text))
        at = Put(at, " xml:space=\"preserve\"");
    *at++ = '>';
    part_->Commit(at);
    std::string escaped;
    AppendEscaped(escaped, text);
    escaped += "</t></is></c>";
    part_->Append(escaped);
}

void VXlsxWorkbookWriter::WriteNumber(int row, int column, double value, VCellStyle style)
{
    if (!std::isfinite(value)) {
        // A NaN or an infinity has no place in a number cell; the cell stays empty (with its
        // look, if it has one) rather than hold text where a number must stand.
        if (style == VCellStyle::Plain) {
            order_.Check(row, column);
            return;
        }
        part_->Commit(Put(OpenCell(row, column, style), "/>"));
        return;
    }
    char* at = Put(OpenCell(row, column, style), "><v>");
    at = std::to_chars(at, at + 32, value).ptr;
    part_->Commit(Put(at, "</v></c>"));
}

void VXlsxWorkbookWriter::WriteFloat(int row, int column, float value, VCellStyle style)
{
    if (!std::isfinite(value)) {
        WriteNumber(row, column, double(value), style);
        return;
    }
    char* at = Put(OpenCell(row, column, style), "><v>");
    at = ShortestFloatText(at, at + 32, value);
    part_->Commit(Put(at, "</v></c>"));
}

void VXlsxWorkbookWriter::Save(const QString& fileName)
{
    if (saved_)
        throw VError(QStringLiteral("The .xlsx workbook was saved already."));
    try {
        // A package needs one sheet at least.
        if (names_.isEmpty())
            AddSheet(QStringLiteral("Sheet1"));
        saved_ = true;
        FinishSheet();
        zip_.AddPart("xl/workbook.xml", WorkbookXml(names_));
        zip_.AddPart("xl/_rels/workbook.xml.rels", WorkbookRelsXml(names_.size()));
        zip_.AddPart("xl/styles.xml", StylesXml());
        zip_.AddPart("_rels/.rels", PackageRelsXml());
        zip_.Finish();
        spool_.Sync();
    } catch (const VError& error) {
        ThrowWriteFailed(fileName, error.Message());
    }
    spool_.SaveAs(fileName);
}
