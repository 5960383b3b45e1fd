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
constexpr std::uint32_t kBitFields = 3;
// A run-length code of two bytes gives at most 255 pixels.
constexpr qint64 kMostPixelsPerByte = 128;
constexpr std::int32_t kMaxSide = 1 << 14;

} // namespace

QImage DecodeBmp(QByteArrayView bytes)
{
    if (bytes.size() >= kHeadersSize && bytes[0] == 'B' && bytes[1] == 'M') {
        const auto pixels = qint64(Field<std::uint32_t>(bytes, 10));
        const auto infoSize = Field<std::uint32_t>(bytes, 14);
        const auto width = Field<std::int32_t>(bytes, 18);
        const auto height = Field<std::int32_t>(bytes, 22);
        const auto bitsPerPixel = Field<std::uint16_t>(bytes, 28);
        const auto compression = Field<std::uint32_t>(bytes, 30);
        // 64-bit from here: a height of -2^31 has no 32-bit negation.
        const qint64 rows = height < 0 ? -qint64(height) : qint64(height);
        if (infoSize < 40 || width <= 0 || width > kMaxSide || rows == 0 || rows > kMaxSide || pixels < kHeadersSize ||
            pixels > bytes.size())
            return {};
        const qint64 available = bytes.size() - pixels;
        if (compression == kUncompressed || compression == kBitFields) {
            // Every row is there in full, or the picture is refused: a reader would fill the
            // missing rows with zeros.
            const qint64 stride = (qint64(width) * bitsPerPixel + 31) / 32 * 4;
            if (bitsPerPixel == 0 || stride * rows > available)
                return {};
        } else if (qint64(width) * rows > kMostPixelsPerByte * available) {
            return {}; // more pixels than run-length codes in these bytes can give
        }
        if (bitsPerPixel == 24 && compression == kUncompressed) {
            const qint64 stride = (qint64(width) * 3 + 3) / 4 * 4;
            // BMP keeps blue, green, red per pixel: the byte order of Format_BGR888.
            QImage image(width, int(rows), QImage::Format_BGR888);
            if (image.isNull())
                return {};
            const qsizetype rowBytes = qsizetype(width) * 3;
            for (qint64 y = 0; y < rows; ++y) {
                const qint64 source = height > 0 ? rows - 1 - y : y; // positive height: bottom-up
                std::memcpy(image.scanLine(int(y)), bytes.data() + pixels + source * stride, std::size_t(rowBytes));
            }
            return image;
        }
    }
    QImage image;
    image.loadFromData(bytes, "BMP");
    return image;
}
