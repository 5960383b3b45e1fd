#pragma once

#include <QByteArrayView>
#include <QImage>

// Decodes a BMP file image. The analyzer's screens are uncompressed 24-bit pictures, which are
// copied row by row without a per-pixel conversion; every other kind goes through Qt's reader.
// A null image when the bytes are no readable BMP.
QImage DecodeBmp(QByteArrayView bytes);
