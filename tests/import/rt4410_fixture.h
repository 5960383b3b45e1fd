#pragma once

#include "support/rt4410_writer.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// A small but complete screen picture, shared by the tests.
inline const QByteArray& TestScreenBmp()
{
    static const QByteArray bytes = [] {
        QImage image(320, 234, QImage::Format_RGB32);
        image.fill(QColor(20, 40, 60));
        for (int x = 0; x < 320; ++x)
            image.setPixel(x, 117 + (x % 40) - 20, qRgb(250, 200, 0));
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        return data;
    }();
    return bytes;
}

// A folder for the files one test writes.
class Rt4410Files : public ::testing::Test {
protected:
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QString Write(const QString& name, const Rt4410Description& description)
    {
        return Write(name, WriteRt4410(description));
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};
