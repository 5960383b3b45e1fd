/*
 * Builds an Enhanced Metafile in memory: each drawing call encodes one or more little-endian
 * records through the nested Record builder and appends them to body_, while Include grows bounds_
 * to cover what was drawn. Pens, brushes and fonts are created once per distinct key in the maps,
 * and later calls only select their handle. pen_, brush_, font_, textColour_ and fillMode_
 * remember what the device context holds, so repeated selections emit nothing. Finish must come
 * last: it deselects and deletes the created objects, then builds the header, whose size and
 * record count depend on everything appended, and returns header, body and end record as one
 * buffer.
 */
#include "emf_records.h"

#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Record types and constants of the Enhanced Metafile format.
enum : std::uint32_t {
    EMR_HEADER = 1,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_EOF = 14,
    EMR_SETWINDOWEXTEX = 9,
    EMR_SETVIEWPORTEXTEX = 11,
    EMR_SETMAPMODE = 17,
    EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_INTERSECTCLIPRECT = 30,
    EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTW = 84,
    EMR_POLYGON16 = 86,
    EMR_POLYLINE16 = 87,
};
constexpr std::uint32_t kSignature = 0x464D4520; // " EMF"
constexpr std::uint32_t kVersion = 0x00010000;
// Combined with a stock object's index to select that object instead of one of our handles; Finish
// uses it for the null pen, null brush and default font.
constexpr std::uint32_t kStockObject = 0x80000000;
constexpr std::uint32_t kNullBrush = 5, kNullPen = 8, kDeviceDefaultFont = 14;
constexpr std::uint32_t kMmAnisotropic = 8, kTransparent = 1, kTaBaseline = 24;
constexpr std::uint32_t kBsSolid = 0, kBsNull = 1;
constexpr std::uint32_t kGmCompatible = 1, kDibRgbColours = 0, kSrcCopy = 0x00CC0020;
constexpr std::uint8_t kDefaultCharset = 1;
constexpr int kDpi = 96;
// The reference device of the header: a 96 dpi screen, sizes chosen to divide evenly.
constexpr int kReferenceWidthPx = 1440, kReferenceHeightPx = 960;
// 1440 px at 96 dpi is 15 in, or 381 mm; 960 px is 10 in, or 254 mm.
constexpr int kReferenceWidthMm = 381, kReferenceHeightMm = 254;
constexpr int kHeaderBytes = 108; // with both header extensions

// Packs a Qt colour into COLORREF byte order, red lowest and alpha dropped: qRgb(0x12, 0x34, 0x56)
// becomes 0x00563412.
std::uint32_t ColourRef(QRgb colour)
{
    return std::uint32_t(qRed(colour)) | std::uint32_t(qGreen(colour)) << 8 | std::uint32_t(qBlue(colour)) << 16;
}

// True when every coordinate fits a signed 16-bit value, which lets PolyRecord choose the compact
// record; an empty polygon counts as fitting, and a single point at x = 40000 forces the 32-bit
// record.
bool FitsIn16(const QPolygon& points)
{
    for (const QPoint& p : points)
        if (p.x() < std::numeric_limits<std::int16_t>::min() || p.x() > std::numeric_limits<std::int16_t>::max() ||
            p.y() < std::numeric_limits<std::int16_t>::min() || p.y() > std::numeric_limits<std::int16_t>::max())
            return false;
    return true;
}

} // namespace

// One record being built: type and size first, little-endian fields, padded to 4 bytes.
class VEmfWriter::Record {
public:
    // Starts with the type and a zero size; Finished writes the real size once all fields are in,
    // so the size must stay the second word.
    explicit Record(std::uint32_t type)
    {
        U32(type);
        U32(0);
    }
    // Little-endian on any host: 0x12345678 is appended as the bytes 78 56 34 12.
    Record& U32(std::uint32_t value)
    {
        char bytes[4];
        qToLittleEndian(value, bytes);
        data_.append(bytes, 4);
        return *this;
    }
    Record& I32(std::int32_t value) { return U32(std::uint32_t(value)); }
    // Appends the float's bit pattern unchanged, copied with memcpy rather than converted to an
    // integer.
    Record& F32(float value)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return U32(bits);
    }
    Record& U16(std::uint16_t value)
    {
        char bytes[2];
        qToLittleEndian(value, bytes);
        data_.append(bytes, 2);
        return *this;
    }
    Record& U8(std::uint8_t value)
    {
        data_.append(char(value));
        return *this;
    }
    Record& Bytes(const char* bytes, qsizetype count)
    {
        data_.append(bytes, count);
        return *this;
    }
    // A RECTL from four edges as given.
    Record& Edges(int left, int top, int right, int bottom) { return I32(left).I32(top).I32(right).I32(bottom); }
    // A RECTL that includes its right and bottom edge, as bounds are stored.
    Record& Inclusive(const QRect& rect)
    {
        // An invalid rectangle becomes 0, 0, -1, -1, the empty bounds written when nothing was
        // drawn.
        return rect.isValid() ? Edges(rect.left(), rect.top(), rect.right(), rect.bottom()) : Edges(0, 0, -1, -1);
    }
    // Aligns a field inside the record, such as the dx array after a string; Finished pads the end
    // on its own.
    Record& Pad()
    {
        while (data_.size() % 4)
            data_.append('\0');
        return *this;
    }
    // The unpadded byte count so far.
    qsizetype Size() const { return data_.size(); }
    // Works on a copy, so the builder can be finished more than once; the padded total goes into
    // bytes 4 to 7. A record with 8 header bytes and 6 data bytes finishes at 16.
    QByteArray Finished() const
    {
        QByteArray data = data_;
        while (data.size() % 4)
            data.append('\0');
        qToLittleEndian(std::uint32_t(data.size()), data.data() + 4);
        return data;
    }

private:
    QByteArray data_;
};

// Every picture starts with the same five state records, placed in body_ before any drawing call.
// With kUnitsPerPixel 16, a 600 by 400 picture gets a window of 9600 by 6400 over a viewport of
// 600 by 400, so a record coordinate of 32 lands on pixel 2.
VEmfWriter::VEmfWriter(QSize size, const QString& description) : size_(size), description_(description)
{
    // Logical units are a fraction of a pixel: window extent = viewport extent * kUnitsPerPixel.
    Add(Record(EMR_SETMAPMODE).U32(kMmAnisotropic));
    Add(Record(EMR_SETWINDOWEXTEX).I32(size.width() * kUnitsPerPixel).I32(size.height() * kUnitsPerPixel));
    Add(Record(EMR_SETVIEWPORTEXTEX).I32(size.width()).I32(size.height()));
    Add(Record(EMR_SETBKMODE).U32(kTransparent));
    Add(Record(EMR_SETTEXTALIGN).U32(kTaBaseline));
}

// records_ counts body records only; Finish adds the header and end record to it for the header's
// count.
void VEmfWriter::Add(const Record& record)
{
    body_.append(record.Finished());
    ++records_;
}

// bounds_ starts invalid, so the first call takes the rectangle as is and later calls unite with
// it.
void VEmfWriter::Include(const QRect& bounds)
{
    bounds_ = bounds_.isValid() ? bounds_.united(bounds) : bounds;
}

// Handles start at 1 and 0 is never issued, so the selection caches can use 0 for nothing known.
std::uint32_t VEmfWriter::NewHandle()
{
    return nextHandle_++;
}

// Emits a selection only when the handle differs from the cached one, then updates the cache;
// RestoreDc and Finish zero the caches so the next selection is emitted.
void VEmfWriter::Select(std::uint32_t handle, std::uint32_t& current)
{
    if (current == handle)
        return;
    Add(Record(EMR_SELECTOBJECT).U32(handle));
    current = handle;
}

void VEmfWriter::SelectPen(VEmf::PenStyle style, int width, QRgb colour)
{
    // Alpha is masked out of the key, so colours that differ only in alpha share one pen, as
    // ColourRef drops alpha anyway.
    const auto key = std::make_tuple(std::uint32_t(style), width, colour & 0xFFFFFF);
    auto it = pens_.find(key);
    if (it == pens_.end()) {
        const std::uint32_t handle = NewHandle();
        // The width goes into a point's x, with y 0.
        Add(Record(EMR_CREATEPEN).U32(handle).U32(style).I32(width).I32(0).U32(ColourRef(colour)));
        it = pens_.emplace(key, handle).first;
    }
    Select(it->second, pen_);
}

void VEmfWriter::SelectBrush(bool solid, QRgb colour)
{
    // Every hollow brush shares the key (false, 0) whatever colour is passed, so at most one
    // hollow brush is created.
    const auto key = std::make_pair(solid, solid ? colour & 0xFFFFFF : 0u);
    auto it = brushes_.find(key);
    if (it == brushes_.end()) {
        const std::uint32_t handle = NewHandle();
        // The colour written is the key's, so a hollow brush records colour 0.
        Add(Record(EMR_CREATEBRUSHINDIRECT).U32(handle).U32(solid ? kBsSolid : kBsNull).U32(ColourRef(key.second)).U32(0));
        it = brushes_.emplace(key, handle).first;
    }
    Select(it->second, brush_);
}

// Fonts compare through Font::Key, so two fonts equal in every field reuse one handle.
void VEmfWriter::SelectFont(const VEmf::Font& font)
{
    auto it = fonts_.find(font);
    if (it == fonts_.end()) {
        const std::uint32_t handle = NewHandle();
        Record record(EMR_EXTCREATEFONTINDIRECTW);
        // Width 0 lets the font choose; escapement is written twice, as escapement and
        // orientation, then weight, the three style flags, the charset and four zero bytes.
        record.U32(handle)
            .I32(font.height)
            .I32(0)
            .I32(font.escapement)
            .I32(font.escapement)
            .I32(font.weight)
            .U8(font.italic)
            .U8(font.underline)
            .U8(font.strikeOut)
            .U8(kDefaultCharset)
            .U8(0)
            .U8(0)
            .U8(0)
            .U8(0);
        // LOGFONTW's face name: 32 UTF-16 units, NUL-terminated.
        const QString face = font.face.left(31);
        // face.left(31) counts UTF-16 units, so the loop writes at most 31 of them and at least
        // one trailing zero: a 5-unit face gets 27 zeros.
        for (int i = 0; i < 32; ++i)
            record.U16(i < face.size() ? face.at(i).unicode() : 0);
        Add(record);
        it = fonts_.emplace(font, handle).first;
    }
    Select(it->second, font_);
}

// textColourSet_ makes the first call always emit; otherwise textColour_ starting at 0 would
// swallow a black text colour.
void VEmfWriter::SetTextColour(QRgb colour)
{
    if (textColourSet_ && (textColour_ & 0xFFFFFF) == (colour & 0xFFFFFF))
        return;
    Add(Record(EMR_SETTEXTCOLOR).U32(ColourRef(colour)));
    textColour_ = colour;
    textColourSet_ = true;
}

// fillMode_ 0 matches neither mode, so the first call, and the first after RestoreDc, always emit.
void VEmfWriter::SetPolyFillMode(VEmf::FillMode mode)
{
    if (fillMode_ == mode)
        return;
    Add(Record(EMR_SETPOLYFILLMODE).U32(mode));
    fillMode_ = mode;
}

void VEmfWriter::SaveDc()
{
    Add(Record(EMR_SAVEDC));
}

void VEmfWriter::RestoreDc()
{
    // -1 restores the most recently saved state; the caches are cleared because the restored
    // context may hold objects other than those last selected.
    Add(Record(EMR_RESTOREDC).I32(-1));
    pen_ = brush_ = font_ = 0;
    textColourSet_ = false;
    fillMode_ = 0;
}

// QRect(10, 20, 30, 40) is written as 10, 20, 40, 60, one past its right() of 39 and bottom() of
// 59. A clip does not grow bounds_.
void VEmfWriter::IntersectClipRect(const QRect& rect)
{
    // GDI clip rectangles exclude their right and bottom edge.
    Add(Record(EMR_INTERSECTCLIPRECT).Edges(rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()));
}

// Empty input writes nothing and leaves bounds_ alone. Bounds go in inclusive, followed by the
// count; one point outside 16-bit range switches the whole record to 32-bit coordinates.
void VEmfWriter::PolyRecord(std::uint32_t type16, std::uint32_t type32, const QPolygon& points)
{
    if (points.isEmpty())
        return;
    const QRect bounds = points.boundingRect();
    Include(bounds);
    const bool small = FitsIn16(points);
    Record record(small ? type16 : type32);
    record.Inclusive(bounds).U32(std::uint32_t(points.size()));
    // Negative values keep their two's complement bits through the int16 then uint16 casts: -3 is
    // written as 0xFFFD.
    for (const QPoint& p : points) {
        if (small)
            record.U16(std::uint16_t(std::int16_t(p.x()))).U16(std::uint16_t(std::int16_t(p.y())));
        else
            record.I32(p.x()).I32(p.y());
    }
    Add(record);
}

void VEmfWriter::Polyline(const QPolygon& points)
{
    PolyRecord(EMR_POLYLINE16, EMR_POLYLINE, points);
}

void VEmfWriter::Polygon(const QPolygon& points)
{
    PolyRecord(EMR_POLYGON16, EMR_POLYGON, points);
}

// Edges are exclusive, as in IntersectClipRect, while bounds_ takes the rectangle inclusive.
void VEmfWriter::Rectangle(const QRect& rect)
{
    Include(rect);
    Add(Record(EMR_RECTANGLE).Edges(rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()));
}

void VEmfWriter::Ellipse(const QRect& rect)
{
    Include(rect);
    Add(Record(EMR_ELLIPSE).Edges(rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()));
}

void VEmfWriter::TextOut(const QPoint& reference, const QString& text, const std::vector<std::int32_t>& advances,
                         const QRect& bounds)
{
    // Empty text emits no record and leaves bounds_ alone; otherwise bounds_ grows by the caller's
    // bounds, not by anything measured here.
    if (text.isEmpty())
        return;
    Include(bounds);
    constexpr std::uint32_t kStringOffset = 76; // record header, bounds, mode, scales, EMRTEXT
    const std::uint32_t chars = std::uint32_t(text.size());
    // The dx array follows the string on a 4-byte boundary: 3 characters take 6 bytes, padded to
    // 8, so dx starts at 84.
    const std::uint32_t dxOffset = kStringOffset + ((chars * 2 + 3) & ~3u);
    Record record(EMR_EXTTEXTOUTW);
    // After the record header: bounds, graphics mode and two zero scales, then the reference
    // point, character count, string offset, zero options, an empty rectangle and the dx offset.
    record.Inclusive(bounds).U32(kGmCompatible).F32(0.0f).F32(0.0f);
    record.I32(reference.x()).I32(reference.y()).U32(chars).U32(kStringOffset).U32(0).Edges(0, 0, -1, -1).U32(dxOffset);
    for (QChar c : text)
        record.U16(c.unicode());
    // Brings the dx array to the offset written above.
    record.Pad();
    // One advance per UTF-16 unit; units beyond the end of advances get 0.
    for (std::uint32_t i = 0; i < chars; ++i)
        record.I32(i < advances.size() ? advances[i] : 0);
    Add(record);
}

void VEmfWriter::StretchDiBits(const QRect& target, const QImage& source)
{
    // Null images and empty targets emit nothing.
    if (source.isNull() || target.isEmpty())
        return;
    // RGB32 gives 4 bytes per pixel, matching the 32-bit bitmap header; a 10 by 5 image needs 200
    // bytes of bits.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const std::uint32_t width = std::uint32_t(image.width());
    const std::uint32_t height = std::uint32_t(image.height());
    const std::uint32_t bitsBytes = width * height * 4;
    // The bitmap header follows the 80 bytes of fixed record fields, and the bits follow it at
    // 120.
    constexpr std::uint32_t kInfoOffset = 80, kInfoBytes = 40;
    Include(target);
    Record record(EMR_STRETCHDIBITS);
    // Destination position, source origin 0, 0 and source size, offsets and sizes of header and
    // bits, colour usage, raster operation, then destination size in logical units.
    record.Inclusive(target)
        .I32(target.left())
        .I32(target.top())
        .I32(0)
        .I32(0)
        .I32(std::int32_t(width))
        .I32(std::int32_t(height))
        .U32(kInfoOffset)
        .U32(kInfoBytes)
        .U32(kInfoOffset + kInfoBytes)
        .U32(bitsBytes)
        .U32(kDibRgbColours)
        .U32(kSrcCopy)
        .I32(target.width())
        .I32(target.height());
    // BITMAPINFOHEADER: 32 bits per pixel, uncompressed, rows bottom-up.
    record.U32(kInfoBytes).I32(std::int32_t(width)).I32(std::int32_t(height)).U16(1).U16(32).U32(0).U32(bitsBytes);
    // Resolution and colour table fields are left at 0.
    record.I32(0).I32(0).U32(0).U32(0);
    // A positive height makes the bitmap bottom-up, so the last scan line is written first.
    for (int y = image.height() - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (std::uint32_t x = 0; x < width; ++x)
            record.U32(line[x] & 0xFFFFFF); // BGRX in memory order
    }
    Add(record);
}

// Deletes every handle from 1 up to nextHandle_, which covers all pens, brushes and fonts created.
QByteArray VEmfWriter::Finish()
{
    // Objects are deleted only once nothing of ours is selected.
    Add(Record(EMR_SELECTOBJECT).U32(kStockObject | kNullPen));
    Add(Record(EMR_SELECTOBJECT).U32(kStockObject | kNullBrush));
    Add(Record(EMR_SELECTOBJECT).U32(kStockObject | kDeviceDefaultFont));
    for (std::uint32_t handle = 1; handle < nextHandle_; ++handle)
        Add(Record(EMR_DELETEOBJECT).U32(handle));
    pen_ = brush_ = font_ = 0;

    // The end record is 20 bytes: type, size and the three fields below.
    Record eof(EMR_EOF);
    eof.U32(0).U32(16).U32(20); // no palette; the size of this record repeated last
    const QByteArray eofBytes = eof.Finished();

    // The description block holds a fixed name and the caller's description, each NUL-terminated,
    // and an extra NUL that ends the block.
    QString text = QStringLiteral("GridScope") + QChar(0) + description_ + QChar(0) + QChar(0);
    Record header(EMR_HEADER);
    // The frame is in hundredths of a millimetre: 960 px at 96 dpi is 10 in, or 25400.
    const QRect frame(0, 0, int(std::lround(size_.width() * 2540.0 / kDpi)), int(std::lround(size_.height() * 2540.0 / kDpi)));
    // The header's bounds are in pixels.
    const QRect pixels = bounds_.isValid()
                             ? QRect(QPoint(int(std::floor(bounds_.left() / double(kUnitsPerPixel))),
                                            int(std::floor(bounds_.top() / double(kUnitsPerPixel)))),
                                     QPoint(int(std::ceil(bounds_.right() / double(kUnitsPerPixel))),
                                            int(std::ceil(bounds_.bottom() / double(kUnitsPerPixel)))))
                             : QRect();
    // Logical bounds are divided by kUnitsPerPixel and rounded outward, so left 17 and right 40
    // become pixels 1 and 3. With nothing drawn, the invalid rectangle writes 0, 0, -1, -1.
    header.Inclusive(pixels);
    header.Edges(frame.left(), frame.top(), frame.width(), frame.height());
    const std::uint32_t descriptionBytes = std::uint32_t(text.size()) * 2;
    // The fixed 108 bytes plus the description padded to 4: 21 UTF-16 units take 42 bytes, padded
    // to 44, for 152. This equals what header.Finished produces, so totalBytes matches the
    // returned buffer.
    const std::uint32_t headerSize = kHeaderBytes + ((descriptionBytes + 3) & ~3u);
    const std::uint32_t totalBytes = headerSize + std::uint32_t(body_.size()) + std::uint32_t(eofBytes.size());
    // The record count adds the header and the end record to the body's.
    header.U32(kSignature).U32(kVersion).U32(totalBytes).U32(std::uint32_t(records_ + 2));
    // nextHandle_ is one more than the highest handle created, which counts the reserved handle 0.
    header.U16(std::uint16_t(nextHandle_)).U16(0);
    // Description length in units and its offset right after the fixed header, then a zero palette
    // count.
    header.U32(std::uint32_t(text.size())).U32(kHeaderBytes).U32(0);
    // Reference device in pixels and millimetres, no pixel format and no OpenGL, then the size in
    // micrometres.
    header.I32(kReferenceWidthPx).I32(kReferenceHeightPx).I32(kReferenceWidthMm).I32(kReferenceHeightMm);
    header.U32(0).U32(0).U32(0);
    header.U32(kReferenceWidthMm * 1000).U32(kReferenceHeightMm * 1000);
    for (QChar c : text)
        header.U16(c.unicode());

    QByteArray file = header.Finished();
    file.append(body_);
    file.append(eofBytes);
    return file;
}
