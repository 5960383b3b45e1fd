#pragma once

#include "import/kls8000/kls8000_importer.h"
#include "model/errors.h"
#include "model/power_quality.h"
#include "support/kls8000_writer.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace kls8000_test {

// A tiny screen picture with a pixel the tests can look for.
inline QByteArray SmallPng()
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    image.setPixelColor(5, 3, QColor(200, 100, 50));
    return PngBytes(image);
}

// Files in a fresh temporary folder.
class Files {
public:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QString Write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = Path(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

private:
    QTemporaryDir dir_;
};

// The reader the importer chooses for `path`, loaded; fails the test when none accepts it.
inline std::unique_ptr<VPowerQuality> Load(const QString& path)
{
    std::unique_ptr<VPqaFileImporter> importer = V_KLS8000_PqaImporter::CreateImporter(path);
    if (!importer) {
        ADD_FAILURE() << "no KLS8000 reader accepts " << path.toStdString();
        return nullptr;
    }
    importer->Load(path);
    return importer->TakeRecording();
}

inline std::vector<float> Ramp(int count, float first, float step = 0.5f)
{
    std::vector<float> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        values[std::size_t(i)] = first + step * float(i);
    return values;
}

// The description of one file of `type` for `wiring` with the picture set.
inline Kls8000Recording Base(std::uint32_t type, std::int32_t wiring)
{
    Kls8000Recording r;
    r.recordType = type;
    r.wiringCode = wiring;
    r.start = 1700000000;
    r.nominalVoltage = 220;
    r.nominalFrequency = 60;
    r.currentClamp = 1000;
    r.picture = SmallPng();
    return r;
}

} // namespace kls8000_test
