#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <unistd.h>

// The readers take file names, so each input is written to one file per process (in /dev/shm
// when there is one, to keep the disk out of the loop) under a name the reader accepts.
inline QString FuzzFile(const std::uint8_t* data, std::size_t size, const char* name)
{
    static const QString folder = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        const QString path = base + QStringLiteral("/gridscope-fuzz-%1").arg(::getpid());
        QDir().mkpath(path);
        std::atexit([] { QDir(QStringLiteral("/dev/shm/gridscope-fuzz-%1").arg(::getpid())).removeRecursively();
                         QDir(QDir::tempPath() + QStringLiteral("/gridscope-fuzz-%1").arg(::getpid())).removeRecursively(); });
        return path;
    }();
    const QString path = folder + QLatin1Char('/') + QString::fromLatin1(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}
