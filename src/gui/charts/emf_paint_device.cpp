/*
 * A paint device whose engine turns QPainter calls into Enhanced Metafile records through
 * VEmfWriter. begin creates a writer for the device size and description; updateState caches the
 * transform, pen, brush and clip; each draw call maps its points through the transform into the
 * writer's logical units, selects pen and brush, then writes one record. Rectangles and ellipses
 * under rotation or shear go through paths, which become polygons and polylines. Clipping is kept
 * as one bounding rectangle between SaveDc and RestoreDc, and end closes any open clip and stores
 * the finished bytes in the device.
 */
#include "emf_paint_device.h"

#include "emf_records.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

// One fixed resolution for the device metrics, millimetre sizes and point-to-pixel font sizes.
constexpr int kDpi = 96;

// Custom dash patterns become the plain dash; solid and any other style become solid.
VEmf::PenStyle PenStyleOf(Qt::PenStyle style)
{
    switch (style) {
    case Qt::NoPen:
        return VEmf::kPenNull;
    case Qt::DashLine:
    case Qt::CustomDashLine:
        return VEmf::kPenDash;
    case Qt::DotLine:
        return VEmf::kPenDot;
    case Qt::DashDotLine:
        return VEmf::kPenDashDot;
    case Qt::DashDotDotLine:
        return VEmf::kPenDashDotDot;
    case Qt::SolidLine:
    case Qt::MPenStyle:
        break;
    }
    return VEmf::kPenSolid;
}

constexpr double kUnits = VEmfWriter::kUnitsPerPixel;

// A device position in pixels to the writer's logical units.
QPoint Logical(const QPointF& point)
{
    // Each coordinate is scaled by kUnits and rounded separately: a point (1.5, 2) gives
    // (lround(1.5 * kUnits), lround(2 * kUnits)).
    return QPoint(int(std::lround(point.x() * kUnits)), int(std::lround(point.y() * kUnits)));
}

QRect Logical(const QRectF& rect)
{
    const QPoint topLeft = Logical(rect.topLeft());
    const QPoint bottomRight = Logical(rect.bottomRight());
    // The size comes from the two rounded corners, so rectangles that share an edge in pixels also
    // share it in logical units.
    return QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
}

} // namespace

// Turns QPainter calls into records. It takes every feature, so QPainter hands over untransformed
// primitives with the current transform and never rasterises on our behalf.
class VEmfPaintEngine : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from rasterising or pre-transforming anything itself.
    explicit VEmfPaintEngine(VEmfPaintDevice* device) : QPaintEngine(QPaintEngine::AllFeatures), device_(device) {}

    bool begin(QPaintDevice*) override
    {
        // Each painter gets a fresh writer, so painting the device again replaces its data at end.
        writer_.emplace(device_->size_, device_->description_);
        clipRect_.reset();
        // Without a clip shape, an enabled clip falls back to the whole device.
        givenArea_ = QRect(QPoint(0, 0), device_->size_);
        setActive(true);
        return true;
    }

    bool end() override
    {
        // Balances the SaveDc of a clip still open before the metafile is finished.
        if (clipRect_)
            writer_->RestoreDc();
        device_->data_ = writer_->Finish();
        writer_.reset();
        setActive(false);
        return true;
    }

    // A private engine type above QPaintEngine::User.
    Type type() const override { return Type(QPaintEngine::User + 0x454D); }

    void updateState(const QPaintEngineState& state) override
    {
        const QPaintEngine::DirtyFlags flags = state.state();
        if (flags & DirtyTransform)
            transform_ = state.transform();
        if (flags & DirtyPen)
            pen_ = state.pen();
        if (flags & DirtyBrush)
            brush_ = state.brush();
        if (flags & (DirtyClipRegion | DirtyClipPath | DirtyClipEnabled))
            UpdateClip(state, flags);
    }

    void drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode) override
    {
        QPolygon mapped(pointCount);
        for (int i = 0; i < pointCount; ++i)
            mapped[i] = Logical(transform_.map(points[i]));
        // Polylines only stroke; polygons below may fill and stroke.
        if (mode == PolylineMode) {
            if (SelectPen())
                writer_->Polyline(mapped);
            return;
        }
        writer_->SetPolyFillMode(mode == OddEvenMode ? VEmf::kAlternate : VEmf::kWinding);
        // The pen is selected before the brush and both are always selected, so the writer's
        // selections match the current state even when nothing is drawn.
        const bool stroke = SelectPen();
        if (SelectBrush() || stroke)
            writer_->Polygon(mapped);
    }

    void drawPolygon(const QPoint* points, int pointCount, PolygonDrawMode mode) override
    {
        QPolygonF polygon(pointCount);
        for (int i = 0; i < pointCount; ++i)
            polygon[i] = points[i];
        drawPolygon(polygon.constData(), pointCount, mode);
    }

    void drawRects(const QRectF* rects, int rectCount) override
    {
        for (int i = 0; i < rectCount; ++i) {
            // A rectangle record cannot rotate or shear, so such transforms go through a path.
            if (transform_.type() > QTransform::TxScale) {
                QPainterPath path;
                path.addRect(rects[i]);
                drawPath(path);
                continue;
            }
            const QRectF mapped = transform_.mapRect(rects[i]);
            const bool stroke = SelectPen();
            if (SelectBrush() || stroke)
                writer_->Rectangle(Logical(mapped));
        }
    }

    void drawRects(const QRect* rects, int rectCount) override
    {
        for (int i = 0; i < rectCount; ++i) {
            const QRectF rect(rects[i]);
            drawRects(&rect, 1);
        }
    }

    void drawEllipse(const QRectF& rect) override
    {
        if (transform_.type() > QTransform::TxScale) {
            QPainterPath path;
            path.addEllipse(rect);
            drawPath(path);
            return;
        }
        const QRectF mapped = transform_.mapRect(rect);
        const bool stroke = SelectPen();
        if (SelectBrush() || stroke)
            writer_->Ellipse(Logical(mapped));
    }

    void drawPath(const QPainterPath& path) override
    {
        // Fills use the fill polygons with the pen set to NoPen, so their internal edges are not
        // stroked; the outline then follows as subpath polylines, and is skipped when there was no
        // pen.
        if (brush_.style() != Qt::NoBrush) {
            const bool stroke = pen_.style() != Qt::NoPen;
            const QPen pen = pen_;
            pen_ = QPen(Qt::NoPen);
            for (const QPolygonF& polygon : path.toFillPolygons())
                drawPolygon(polygon.constData(), int(polygon.size()),
                            path.fillRule() == Qt::OddEvenFill ? OddEvenMode : WindingMode);
            pen_ = pen;
            if (!stroke)
                return;
        }
        for (const QPolygonF& polygon : path.toSubpathPolygons())
            drawPolygon(polygon.constData(), int(polygon.size()), PolylineMode);
    }

    void drawTextItem(const QPointF& p, const QTextItem& textItem) override
    {
        const QString text = textItem.text();
        if (text.isEmpty() || pen_.style() == Qt::NoPen)
            return;
        const QFont font = textItem.font();
        // The transform's first column gives the text's scale and rotation.
        const double scale = std::hypot(transform_.m11(), transform_.m12());
        const double angle = std::atan2(transform_.m12(), transform_.m11()) * 180.0 / std::numbers::pi;
        // A point size becomes pixels at 96 dpi: 12 pt gives 16 px.
        const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * kDpi / 72.0;

        VEmf::Font emfFont;
        emfFont.face = QFontInfo(font).family();
        // A negative height asks GDI for the character height; it is at least one unit.
        emfFont.height = -std::max(1, int(std::lround(pixels * scale * kUnits)));
        // Qt turns clockwise on screen, GDI counts counter-clockwise.
        emfFont.escapement = int(std::lround(-angle * 10.0));
        // Weights from Bold up write 700, all lighter ones 400.
        emfFont.weight = font.weight() >= QFont::Bold ? 700 : 400;
        emfFont.italic = font.italic();
        emfFont.underline = font.underline();
        emfFont.strikeOut = font.strikeOut();
        writer_->SelectFont(emfFont);
        // The colour's alpha is not written.
        writer_->SetTextColour(pen_.color().rgb());

        // Advances along the baseline, rounded so that their sum does not drift.
        const QFontMetricsF metrics(font, device_);
        std::vector<std::int32_t> advances;
        advances.reserve(std::size_t(text.size()));
        double position = 0.0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const double next = position + metrics.horizontalAdvance(text.at(i)) * scale * kUnits;
            // With advances of 1.4 units, positions 0, 1.4, 2.8, 4.2 round to 0, 1, 3, 4, giving
            // advances 1, 2, 1 whose sum matches the rounded end.
            advances.push_back(std::int32_t(std::lround(next) - std::lround(position)));
            position = next;
        }
        // The text box runs from ascent above the baseline to descent below it, before mapping.
        const QRectF logical(p.x(), p.y() - textItem.ascent(), textItem.width(), textItem.ascent() + textItem.descent());
        writer_->TextOut(Logical(transform_.map(p)), text, advances, Logical(transform_.mapRect(logical)));
    }

    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& sr) override
    {
        // Pixmaps are written through the image path.
        drawImage(r, pixmap.toImage(), sr, Qt::AutoColor);
    }

    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override
    {
        // The source rectangle is widened to whole pixels and copied, then stretched into the
        // mapped target.
        const QImage part = image.copy(sr.toAlignedRect());
        writer_->StretchDiBits(Logical(transform_.mapRect(r)), part);
    }

private:
    // Selects the current pen; false when it draws nothing.
    bool SelectPen()
    {
        // An invisible pen selects the null pen so later records do not stroke with an earlier
        // one.
        if (pen_.style() == Qt::NoPen || pen_.brush().style() == Qt::NoBrush || pen_.color().alpha() == 0) {
            writer_->SelectPen(VEmf::kPenNull, 0, 0);
            return false;
        }
        // Cosmetic pens keep their width whatever the transform.
        const double scale = pen_.isCosmetic() ? 1.0 : std::hypot(transform_.m11(), transform_.m12());
        // Up to one pixel the pen stays cosmetic (width 0): GDI draws wider pens solid whatever
        // their dash style.
        const double pixels = pen_.widthF() * scale;
        // A 0.8 px pen writes width 0; a 2 px pen writes lround(2 * kUnits).
        const int width = pixels <= 1.0 ? 0 : int(std::lround(pixels * kUnits));
        writer_->SelectPen(PenStyleOf(pen_.style()), width, pen_.color().rgb());
        return true;
    }

    // Selects the current brush as a solid colour; false when it fills nothing.
    bool SelectBrush()
    {
        // A transparent brush selects no fill; partial alpha is otherwise dropped.
        if (brush_.style() == Qt::NoBrush || brush_.color().alpha() == 0) {
            writer_->SelectBrush(false, 0);
            return false;
        }
        QColor colour = brush_.color();
        // A gradient is approximated by its first stop's colour.
        if (const QGradient* gradient = brush_.gradient(); gradient && !gradient->stops().isEmpty())
            colour = gradient->stops().first().second;
        writer_->SelectBrush(true, colour.rgb());
        return true;
    }

    void UpdateClip(const QPaintEngineState& state, QPaintEngine::DirtyFlags flags)
    {
        // A new clip shape comes in logical coordinates under the transform of its time.
        if (flags & DirtyClipPath)
            givenArea_ = transform_.map(state.clipPath()).boundingRect().toAlignedRect();
        else if (flags & DirtyClipRegion)
            givenArea_ = transform_.map(state.clipRegion()).boundingRect();

        std::optional<QRect> clip;
        // A clip applies only when enabled and its operation is not NoClip.
        if (state.isClipEnabled() && state.clipOperation() != Qt::NoClip) {
            QRect area = givenArea_;
            // Only a newly set shape intersects with the current clip; toggling the clip on again
            // reuses the last area alone.
            if (state.clipOperation() == Qt::IntersectClip && clipRect_ && (flags & (DirtyClipPath | DirtyClipRegion)))
                area &= *clipRect_;
            clip = area;
        }
        // An unchanged clip writes no records.
        if (clip == clipRect_)
            return;
        // At most one saved state is open: the old one is restored before the new rectangle is
        // saved and intersected, so clips do not pile up.
        if (clipRect_)
            writer_->RestoreDc();
        clipRect_ = clip;
        if (clip) {
            writer_->SaveDc();
            writer_->IntersectClipRect(Logical(QRectF(*clip)));
        }
    }

    VEmfPaintDevice* device_;
    // Exists only between begin and end.
    std::optional<VEmfWriter> writer_;
    QTransform transform_;
    QPen pen_;
    QBrush brush_;
    // The clip currently applied; empty means no SaveDc is outstanding.
    std::optional<QRect> clipRect_;
    // Device-space bounding rectangle of the last clip shape.
    QRect givenArea_;
};

// The engine is made once and owned by the device.
VEmfPaintDevice::VEmfPaintDevice(QSize size, const QString& description)
    : size_(size), description_(description), engine_(std::make_unique<VEmfPaintEngine>(this))
{
}

VEmfPaintDevice::~VEmfPaintDevice() = default;

QPaintEngine* VEmfPaintDevice::paintEngine() const
{
    return engine_.get();
}

int VEmfPaintDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return size_.width();
    case PdmHeight:
        return size_.height();
    case PdmWidthMM:
        // Pixels to millimetres at 96 dpi: 960 px gives 254 mm.
        return int(std::lround(size_.width() * 25.4 / kDpi));
    case PdmHeightMM:
        return int(std::lround(size_.height() * 25.4 / kDpi));
    case PdmNumColors:
        return std::numeric_limits<int>::max();
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return kDpi;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // Reports a device pixel ratio of 1 in Qt's scaled form.
        return int(QPaintDevice::devicePixelRatioFScale());
    default:
        return QPaintDevice::metric(metric);
    }
}
