// The screen picture decoder: its direct path for 24-bit pictures must agree with Qt's reader.
#include "import/rt4410/bmp_image.h"

#include "support/file_bytes.h"

#include <QImage>
#include <gtest/gtest.h>
#include <cstring>

namespace {

QByteArray Bmp(const QImage& image)
{
    return EncodeImage(image, "BMP");
}

QImage Picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x + y) % 256));
    return image;
}

// The same picture stored top-down: negative height, rows in display order.
QByteArray TopDown(QByteArray bytes, int width, int height)
{
    const qsizetype stride = (qsizetype(width) * 3 + 3) / 4 * 4;
    const std::int32_t negative = -height;
    std::memcpy(bytes.data() + 22, &negative, 4);
    QByteArray flipped = bytes;
    for (int y = 0; y < height; ++y)
        std::memcpy(flipped.data() + 54 + y * stride, bytes.constData() + 54 + (height - 1 - y) * stride, stride);
    return flipped;
}

TEST(BmpImage, MatchesQtReaderForEveryLayout)
{
    for (const QSize size : {QSize(320, 234), QSize(7, 3), QSize(1, 1)}) {
        const QImage picture = Picture(size.width(), size.height());
        const QByteArray bottomUp = Bmp(picture);
        QImage expected;
        ASSERT_TRUE(expected.loadFromData(bottomUp, "BMP"));
        const QImage reference = expected.convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(DecodeBmp(bottomUp).convertToFormat(QImage::Format_RGB32), reference) << size.width();
        EXPECT_EQ(DecodeBmp(TopDown(bottomUp, size.width(), size.height())).convertToFormat(QImage::Format_RGB32), reference);
    }
    const QImage indexed = Picture(16, 8).convertToFormat(QImage::Format_Indexed8);
    EXPECT_EQ(DecodeBmp(Bmp(indexed)).convertToFormat(QImage::Format_RGB32), indexed.convertToFormat(QImage::Format_RGB32));
}

TEST(BmpImage, DamagedPicturesGiveNoImageAndNoOverrun)
{
    const QByteArray bytes = Bmp(Picture(320, 234));
    EXPECT_TRUE(DecodeBmp(QByteArray("BM")).isNull());
    EXPECT_TRUE(DecodeBmp(QByteArray(300, char(0xAA))).isNull());
    QByteArray hugeWidth = bytes;
    const std::int32_t width = 1 << 30;
    std::memcpy(hugeWidth.data() + 18, &width, 4);
    EXPECT_TRUE(DecodeBmp(hugeWidth).isNull());
    // A cut picture is no longer taken row by row; Qt's reader decides what is left of it.
    DecodeBmp(bytes.left(bytes.size() / 2));
    DecodeBmp(bytes.left(60));
}

} // namespace
