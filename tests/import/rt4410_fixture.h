#pragma once

#include "support/file_bytes.h"
#include "support/rt4410_writer.h"
#include "test_files.h"

#include <QImage>
#include <gtest/gtest.h>

// A small but complete screen picture, shared by the tests.
inline const QByteArray& TestScreenBmp()
{
    static const QByteArray bytes = [] {
        QImage image(320, 234, QImage::Format_RGB32);
        image.fill(QColor(20, 40, 60));
        for (int x = 0; x < 320; ++x)
            image.setPixel(x, 117 + (x % 40) - 20, qRgb(250, 200, 0));
        return EncodeImage(image, "BMP");
    }();
    return bytes;
}

// A folder for the files one test writes, and RT4410 files written into it.
class Rt4410Files : public VTestFiles {
protected:
    using VTestFiles::Write;
    QString Write(const QString& name, const Rt4410Description& description)
    {
        return Write(name, WriteRt4410(description));
    }
};
