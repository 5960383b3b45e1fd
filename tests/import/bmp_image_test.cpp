// The screen picture decoder: its direct path for 24-bit pictures must agree with Qt's reader.
#include "import/rt4410/bmp_image.h"

#include "support/file_bytes.h"

#include <QImage>
#include <gtest/gtest.h>
#include <cstring>
#include <limits>

namespace {

QByteArray Bmp(const QImage& image)
{
    // Encodes the picture as BMP bytes through EncodeImage.
    return EncodeImage(image, "BMP");
}

QImage Picture(int width, int height)
{
    // Every pixel gets a colour from its position, so swapped rows or columns change the result;
    // for example, pixel (1, 2) is qRgb(7, 26, 3).
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x + y) % 256));
    return image;
}

// The same picture stored top-down: negative height, rows in display order.
QByteArray TopDown(QByteArray bytes, int width, int height)
{
    // Rows of 24-bit pixels are padded to a multiple of 4 bytes: width 7 gives 21 bytes and a
    // stride of 24, width 1 gives 4, width 320 gives 960.
    const qsizetype stride = (qsizetype(width) * 3 + 3) / 4 * 4;
    const std::int32_t negative = -height;
    // The height at byte 22 is written into the copy first, so the flipped result carries the
    // negative height. Pixel rows are assumed to start at byte 54.
    std::memcpy(bytes.data() + 22, &negative, 4);
    QByteArray flipped = bytes;
    // Row y of the result takes source row height - 1 - y, reversing the stored order.
    for (int y = 0; y < height; ++y)
        std::memcpy(flipped.data() + 54 + y * stride, bytes.constData() + 54 + (height - 1 - y) * stride, stride);
    return flipped;
}

TEST(BmpImage, MatchesQtReaderForEveryLayout)
{
    // The three sizes cover a full screen, rows that need padding, and the smallest picture.
    for (const QSize size : {QSize(320, 234), QSize(7, 3), QSize(1, 1)}) {
        const QImage picture = Picture(size.width(), size.height());
        const QByteArray bottomUp = Bmp(picture);
        QImage expected;
        ASSERT_TRUE(expected.loadFromData(bottomUp, "BMP"));
        // Both sides are converted to RGB32, so only pixel values are compared, not the format
        // each reader returns.
        const QImage reference = expected.convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(DecodeBmp(bottomUp).convertToFormat(QImage::Format_RGB32), reference) << size.width();
        EXPECT_EQ(DecodeBmp(TopDown(bottomUp, size.width(), size.height())).convertToFormat(QImage::Format_RGB32), reference);
    }
    // An 8-bit indexed picture goes through the palette path instead of the direct one.
    const QImage indexed = Picture(16, 8).convertToFormat(QImage::Format_Indexed8);
    EXPECT_EQ(DecodeBmp(Bmp(indexed)).convertToFormat(QImage::Format_RGB32), indexed.convertToFormat(QImage::Format_RGB32));
}

QByteArray WithField(QByteArray bytes, qsizetype offset, std::int32_t value)
{
    // Overwrites 4 bytes at the offset in a copy, leaving the caller's bytes unchanged.
    std::memcpy(bytes.data() + offset, &value, 4);
    return bytes;
}

TEST(BmpImage, DamagedPicturesGiveNoImageAndNoOverrun)
{
    const QByteArray bytes = Bmp(Picture(320, 234));
    const QByteArray indexed = Bmp(Picture(64, 64).convertToFormat(QImage::Format_Indexed8));
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"signature only", QByteArray("BM")},
        {"no signature", QByteArray(300, char(0xAA))},
        {"huge width", WithField(bytes, 18, 1 << 30)},
        {"height -2^31", WithField(bytes, 22, std::numeric_limits<std::int32_t>::min())},
        // Header says 5000 x 5000, the bytes hold one screen: no picture of zeros.
        {"claims more rows than it holds", WithField(WithField(bytes, 18, 5000), 22, 5000)},
        {"cut in half", bytes.left(bytes.size() / 2)},
        {"cut after the headers", bytes.left(60)},
        {"indexed, cut", indexed.left(indexed.size() - 100)},
        {"run-length, too few codes", WithField(WithField(WithField(indexed, 30, 1), 18, 5000), 22, 5000)},
    };
    // Every damaged input must give a null image.
    for (const Case& c : cases)
        EXPECT_TRUE(DecodeBmp(c.bytes).isNull()) << c.name;
}

} // namespace
