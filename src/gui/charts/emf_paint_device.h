#pragma once

#include <QByteArray>
#include <QPaintDevice>
#include <QSize>
#include <QString>
#include <memory>

class VEmfPaintEngine;

// A paint device that records painting as an Enhanced Metafile at 96 dpi: lines and polygons
// become polyline and polygon records, text Unicode text records with their fonts, images
// device-independent bitmaps. Rectangular clipping is kept; other clip shapes clip to their
// bounding rectangle.
class VEmfPaintDevice : public QPaintDevice {
public:
    explicit VEmfPaintDevice(QSize size, const QString& description = QString());
    ~VEmfPaintDevice() override;

    QPaintEngine* paintEngine() const override;
    QSize Size() const { return size_; }
    QString Description() const { return description_; }
    // The metafile of the last finished painter; empty before one has ended.
    QByteArray Data() const { return data_; }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    friend class VEmfPaintEngine;

    QSize size_;
    QString description_;
    QByteArray data_;
    std::unique_ptr<VEmfPaintEngine> engine_;
};
