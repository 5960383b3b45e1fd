#include "bmp_image.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

template <typename T>
T Field(QByteArrayView bytes, qsizetype offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// BITMAPFILEHEADER (14 bytes) followed by at least a BITMAPINFOHEADER (40 bytes).
constexpr qsizetype kHeadersSize = 14 + 40;
constexpr std::uint32_t kUncompressed = 0;
constexpr std::int32_t kMaxSide = 1 << 14;

} // namespace

QImage DecodeBmp(QByteArrayView bytes)
{
    if (bytes.size() >= kHeadersSize && bytes[0] == 'B' && bytes[1] == 'M') {
        const auto pixels = qsizetype(Field<std::uint32_t>(bytes, 10));
        const auto infoSize = Field<std::uint32_t>(bytes, 14);
        const auto width = Field<std::int32_t>(bytes, 18);
        const auto height = Field<std::int32_t>(bytes, 22);
        const auto bitsPerPixel = Field<std::uint16_t>(bytes, 28);
        const auto compression = Field<std::uint32_t>(bytes, 30);
        const std::int32_t rows = height < 0 ? -height : height;
        const qsizetype stride = (qsizetype(width) * 3 + 3) / 4 * 4;
        if (infoSize >= 40 && bitsPerPixel == 24 && compression == kUncompressed && width > 0 && width <= kMaxSide &&
            height != 0 && rows <= kMaxSide && pixels >= kHeadersSize && pixels <= bytes.size() &&
            stride * rows <= bytes.size() - pixels) {
            // BMP keeps blue, green, red per pixel: the byte order of Format_BGR888.
            QImage image(width, rows, QImage::Format_BGR888);
            if (image.isNull())
                return {};
            const qsizetype rowBytes = qsizetype(width) * 3;
            for (std::int32_t y = 0; y < rows; ++y) {
                const std::int32_t source = height > 0 ? rows - 1 - y : y; // positive height: bottom-up
                std::memcpy(image.scanLine(y), bytes.data() + pixels + source * stride, std::size_t(rowBytes));
            }
            return image;
        }
    }
    QImage image;
    image.loadFromData(bytes, "BMP");
    return image;
}
