#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

// The GDI state an Enhanced Metafile record refers to.
namespace VEmf {
enum PenStyle : std::uint32_t { kPenSolid = 0, kPenDash = 1, kPenDot = 2, kPenDashDot = 3, kPenDashDotDot = 4, kPenNull = 5 };
enum FillMode : std::uint32_t { kAlternate = 1, kWinding = 2 };

struct Font {
    QString face;
    std::int32_t height = 0;     // negative: character height in device units
    std::int32_t escapement = 0; // tenths of a degree, counter-clockwise
    std::int32_t weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    auto Key() const { return std::tie(face, height, escapement, weight, italic, underline, strikeOut); }
    bool operator<(const Font& other) const { return Key() < other.Key(); }
};
} // namespace VEmf

// Encodes Enhanced Metafile records. The picture is `size` pixels at 96 dpi; records take
// logical units, kUnitsPerPixel to the pixel, so that lines keep sub-pixel positions. Pens,
// brushes and fonts are created once per distinct value and selected by handle; Finish()
// prepends the header, deletes the objects and appends the end record.
class VEmfWriter {
public:
    static constexpr int kUnitsPerPixel = 16;

    VEmfWriter(QSize size, const QString& description);

    void SelectPen(VEmf::PenStyle style, int width, QRgb colour);
    void SelectBrush(bool solid, QRgb colour);
    void SelectFont(const VEmf::Font& font);
    void SetTextColour(QRgb colour);
    void SetPolyFillMode(VEmf::FillMode mode);
    // After RestoreDc the device context's selections are unknown; the next Select* re-selects.
    void SaveDc();
    void RestoreDc();
    void IntersectClipRect(const QRect& rect);

    void Polyline(const QPolygon& points);
    void Polygon(const QPolygon& points);
    void Rectangle(const QRect& rect);
    void Ellipse(const QRect& rect);
    // Text drawn with its baseline's left end at `reference`; `advances` per UTF-16 unit.
    void TextOut(const QPoint& reference, const QString& text, const std::vector<std::int32_t>& advances,
                 const QRect& bounds);
    void StretchDiBits(const QRect& target, const QImage& image);

    QByteArray Finish();
    int RecordCount() const { return records_; }

private:
    class Record;
    void Add(const Record& record);
    std::uint32_t NewHandle();
    void Select(std::uint32_t handle, std::uint32_t& current);
    void Include(const QRect& bounds);
    void PolyRecord(std::uint32_t type16, std::uint32_t type32, const QPolygon& points);

    QSize size_;
    QString description_;
    QByteArray body_;
    int records_ = 0;
    QRect bounds_;
    std::uint32_t nextHandle_ = 1;
    std::map<std::tuple<std::uint32_t, int, QRgb>, std::uint32_t> pens_;
    std::map<std::pair<bool, QRgb>, std::uint32_t> brushes_;
    std::map<VEmf::Font, std::uint32_t> fonts_;
    std::uint32_t pen_ = 0, brush_ = 0, font_ = 0;
    QRgb textColour_ = 0;
    bool textColourSet_ = false;
    std::uint32_t fillMode_ = 0;
};
