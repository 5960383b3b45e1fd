#include "xls_globals.h"

#include "biff_records.h"

#include <algorithm>

using namespace biff;

namespace {

constexpr std::uint16_t kUtf16CodePage = 1200;

// Number formats from 164 on are the workbook's own; lower ones are built in.
constexpr std::uint16_t kFormatNumber = 164;
constexpr std::uint16_t kFormatDateTime = 165;
const struct {
    std::uint16_t id;
    const char* text;
} kFormats[] = {
    {kFormatNumber, "#0.000"},
    {kFormatDateTime, "dd/mm/yyyy hh:mm:ss"},
};

// Font index 4 does not exist in BIFF: the fifth FONT record is font 5.
constexpr std::uint16_t kFontHeading = 5;

// XF alignment byte and the "attributes set here" bits of a cell XF.
constexpr std::uint8_t kAlignBottom = 0x20;
constexpr std::uint8_t kWrap = 0x08;
constexpr std::uint8_t kOwnNumberFormat = 0x04;
constexpr std::uint8_t kOwnFont = 0x08;
constexpr std::uint8_t kOwnAlignment = 0x10;
// In style XFs a set bit means the attribute group is ignored.
constexpr std::uint8_t kStyleFontOnly = 0xF4;
constexpr std::uint8_t kStyleNumberFormatOnly = 0xF8;

struct XfSpec {
    std::uint16_t font;
    std::uint16_t format;
    bool isStyle;
    std::uint8_t alignment;
    std::uint8_t attributes;
};

// The XFs every BIFF8 workbook starts with: 0 the Normal style, 1 to 14 the outline-level styles,
// 15 the default cell format, 16 to 20 the Comma, Comma [0], Currency, Currency [0] and Percent
// styles (built-in formats 43, 41, 44, 42, 9).
constexpr XfSpec kBuiltInXfs[] = {
    {0, 0, true, kAlignBottom, 0},
    {1, 0, true, kAlignBottom, kStyleFontOnly},
    {1, 0, true, kAlignBottom, kStyleFontOnly},
    {2, 0, true, kAlignBottom, kStyleFontOnly},
    {2, 0, true, kAlignBottom, kStyleFontOnly},
    {0, 0, true, kAlignBottom, kStyleFontOnly},
    {0, 0, true, kAlignBottom, kStyleFontOnly},
    {0, 0, true, kAlignBottom, kStyleFontOnly},
    {0, 0, true, kAlignBottom, kStyleFontOnly},
    {0, 0, true, kAlignBottom, kStyleFontOnly},
    {0, 0, true, kAlignBottom, kStyleFontOnly},
    {0, 0, true, kAlignBottom, kStyleFontOnly},
    {0, 0, true, kAlignBottom, kStyleFontOnly},
    {0, 0, true, kAlignBottom, kStyleFontOnly},
    {0, 0, true, kAlignBottom, kStyleFontOnly},
    {0, 0, false, kAlignBottom, 0},
    {1, 43, true, kAlignBottom, kStyleNumberFormatOnly},
    {1, 41, true, kAlignBottom, kStyleNumberFormatOnly},
    {1, 44, true, kAlignBottom, kStyleNumberFormatOnly},
    {1, 42, true, kAlignBottom, kStyleNumberFormatOnly},
    {1, 9, true, kAlignBottom, kStyleNumberFormatOnly},
};
constexpr std::uint16_t kXfDefaultCell = 15;
constexpr std::uint16_t kFirstOwnXf = std::size(kBuiltInXfs);

// Our cell formats follow the built-in ones in this order.
const struct {
    VCellStyle style;
    XfSpec xf;
} kCellXfs[] = {
    {VCellStyle::Heading, {kFontHeading, 0, false, kAlignBottom, kOwnFont}},
    {VCellStyle::HeadingWrapped, {kFontHeading, 0, false, kAlignBottom | kWrap, kOwnFont | kOwnAlignment}},
    {VCellStyle::Number, {0, kFormatNumber, false, kAlignBottom, kOwnNumberFormat}},
    {VCellStyle::DateTime, {0, kFormatDateTime, false, kAlignBottom, kOwnNumberFormat}},
};

// Built-in styles: XF, style identifier.
constexpr std::uint16_t kBuiltInStyles[][2] = {{0, 0}, {16, 3}, {17, 6}, {18, 4}, {19, 7}, {20, 5}};

void AddFont(VRecordBuffer& out, const QString& name, bool bold)
{
    out.Begin(kFont);
    out.Add16(200);                    // 10 points, in twips
    out.Add16(bold ? 0x0001 : 0x0000); // older readers take the bold bit from here
    out.Add16(0x7FFF);                 // the window text colour
    out.Add16(bold ? 700 : 400);
    out.Add16(0); // neither superscript nor subscript
    out.Add8(0);  // not underlined
    out.Add8(0);  // font family unknown
    out.Add8(0);  // ANSI character set
    out.Add8(0);
    out.AddString8(name);
    out.End();
}

void AddXf(VRecordBuffer& out, const XfSpec& xf)
{
    out.Begin(kXf);
    out.Add16(xf.font);
    out.Add16(xf.format);
    // Locked; a style XF has no parent (0xFFF), a cell XF has the Normal style (0).
    out.Add16(xf.isStyle ? 0xFFF5 : 0x0001);
    out.Add8(xf.alignment);
    out.Add8(0); // no rotation
    out.Add8(0); // no indent, no shrinking
    out.Add8(xf.attributes);
    out.Add32(0); // no borders
    out.Add32(0); // and no fill pattern
    out.Add16(0x20C0); // pattern colours: the system's window text and background
    out.End();
}

void AddWindow1(VRecordBuffer& out, bool hasSheets)
{
    out.Begin(kWindow1);
    out.Add16(0x0000); // window position and size, in twips
    out.Add16(0x0000);
    out.Add16(0x25BC);
    out.Add16(0x1572);
    out.Add16(0x0038); // scroll bars and sheet tabs shown
    out.Add16(0);      // active sheet
    out.Add16(0);      // first visible tab
    out.Add16(hasSheets ? 1 : 0);
    out.Add16(0x0258); // tab bar width, in 1/1000 of the window
    out.End();
}

// SST with its CONTINUE records, then EXTSST, the index readers use to find a string fast.
// filler: a text no cell refers to, stored last.
void AddSharedStrings(VRecordBuffer& out, const VSharedStrings& strings, const QString& filler)
{
    std::vector<QString> withFiller;
    if (!filler.isEmpty()) {
        withFiller = strings.Unique();
        withFiller.push_back(filler);
    }
    const std::vector<QString>& unique = filler.isEmpty() ? strings.Unique() : withFiller;
    // At most 128 index entries, as the usual writers keep it.
    const std::size_t perBucket = std::max<std::size_t>(8, (unique.size() + 127) / 128);
    struct Bucket {
        std::uint32_t streamOffset;
        std::uint16_t recordOffset;
    };
    std::vector<Bucket> buckets;

    out.Begin(kSst);
    out.Add32(strings.Total());
    out.Add32(std::uint32_t(unique.size()));
    for (std::size_t i = 0; i < unique.size(); ++i) {
        const QString& text = unique[i];
        const bool compressed = IsCompressible(text);
        const std::size_t characterSize = compressed ? 1 : 2;
        const std::uint8_t options = compressed ? 0x00 : 0x01;
        // A string's count and option byte never straddle two records, and its first character
        // goes with them.
        if (kMaxRecordData - out.BodySize() < 3 + (text.isEmpty() ? 0 : characterSize)) {
            out.End();
            out.Begin(kContinue);
        }
        // The globals start the stream, so a buffer offset is a stream offset.
        if (i % perBucket == 0)
            buckets.push_back({std::uint32_t(out.Size()), std::uint16_t(out.RecordOffset())});
        out.Add16(std::uint16_t(text.size()));
        out.Add8(options);
        for (qsizetype done = 0; done < text.size();) {
            const qsizetype room = qsizetype((kMaxRecordData - out.BodySize()) / characterSize);
            if (room == 0) {
                // The characters go on in a CONTINUE record that repeats the option byte.
                out.End();
                out.Begin(kContinue);
                out.Add8(options);
                continue;
            }
            const qsizetype count = std::min(room, text.size() - done);
            out.AddCharacters(text, done, count, compressed);
            done += count;
        }
    }
    out.End();

    out.Begin(kExtSst);
    out.Add16(std::uint16_t(perBucket));
    for (const Bucket& bucket : buckets) {
        out.Add32(bucket.streamOffset);
        out.Add16(bucket.recordOffset);
        out.Add16(0);
    }
    out.End();
}

} // namespace

std::uint32_t VSharedStrings::Add(const QString& text)
{
    ++total_;
    const auto found = index_.constFind(text);
    if (found != index_.constEnd())
        return *found;
    const auto index = std::uint32_t(unique_.size());
    index_.insert(text, index);
    unique_.push_back(text);
    return index;
}

std::uint16_t XlsXfIndex(VCellStyle style)
{
    for (std::size_t i = 0; i < std::size(kCellXfs); ++i) {
        if (kCellXfs[i].style == style)
            return std::uint16_t(kFirstOwnXf + i);
    }
    return kXfDefaultCell;
}

namespace {

std::vector<std::uint8_t> Build(const std::vector<VXlsSheetEntry>& sheets, const VSharedStrings& strings, const QString& filler)
{
    VRecordBuffer out;
    AddBof(out, kBofGlobals);
    AddRecord16(out, kCodePage, kUtf16CodePage);
    AddRecord16(out, kWindowProtect, 0);
    AddRecord16(out, kProtect, 0);
    AddRecord16(out, kPassword, 0);
    AddRecord16(out, kBackup, 0);
    AddRecord16(out, kHideObj, 0);
    AddWindow1(out, !sheets.empty());
    AddRecord16(out, kDateMode, 0); // dates count from 1900
    AddRecord16(out, kPrecision, 1);
    AddRecord16(out, kRefreshAll, 0);
    AddRecord16(out, kBookBool, 0);

    for (int i = 0; i < 4; ++i)
        AddFont(out, QStringLiteral("Arial"), false);
    AddFont(out, QStringLiteral("Verdana"), true);

    for (const auto& format : kFormats) {
        out.Begin(kFormat);
        out.Add16(format.id);
        out.AddString16(QString::fromLatin1(format.text));
        out.End();
    }

    for (const XfSpec& xf : kBuiltInXfs)
        AddXf(out, xf);
    for (const auto& cell : kCellXfs)
        AddXf(out, cell.xf);

    for (const auto& style : kBuiltInStyles) {
        out.Begin(kStyle);
        out.Add16(0x8000 | style[0]); // built-in
        out.Add8(std::uint8_t(style[1]));
        out.Add8(0xFF); // no outline level
        out.End();
    }
    AddRecord16(out, kUsesElfs, 0);

    std::vector<std::size_t> positionFields;
    for (const VXlsSheetEntry& sheet : sheets) {
        out.Begin(kBoundSheet);
        positionFields.push_back(out.Size());
        out.Add32(0);
        out.Add8(0); // visible
        out.Add8(0); // worksheet
        out.AddString8(sheet.name);
        out.End();
    }

    AddSharedStrings(out, strings, filler);
    out.Begin(kEof);
    out.End();

    // Every sheet's BOF position is known only now that the size of the globals is.
    std::vector<std::uint8_t>& bytes = out.Bytes();
    for (std::size_t i = 0; i < sheets.size(); ++i)
        Put32(bytes.data() + positionFields[i], std::uint32_t(bytes.size() + sheets[i].offset));
    return std::move(bytes);
}

} // namespace

std::vector<std::uint8_t> BuildXlsGlobals(const std::vector<VXlsSheetEntry>& sheets, const VSharedStrings& strings,
                                          std::size_t alignment)
{
    std::vector<std::uint8_t> globals = Build(sheets, strings, QString());
    // A text adds its length plus a 3-byte count and option byte, more when the table gets
    // another record or index entry; each pass closes the remaining gap.
    constexpr std::size_t kTextOverhead = 3;
    std::size_t fillerLength = 0;
    for (int pass = 0; pass < 16 && globals.size() % alignment != 0; ++pass) {
        std::size_t gap = alignment - globals.size() % alignment;
        if (fillerLength == 0 && gap <= kTextOverhead)
            gap += alignment;
        fillerLength += fillerLength == 0 ? gap - kTextOverhead : gap;
        globals = Build(sheets, strings, QString(qsizetype(fillerLength), QLatin1Char(' ')));
    }
    return globals;
}
