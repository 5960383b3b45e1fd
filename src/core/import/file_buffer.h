#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

// A whole file in memory, read once: memory-mapped when the system allows, else read.
// Throws VFormatError naming the file when it cannot be opened (missing, a folder, no access).
class VFileBuffer {
public:
    explicit VFileBuffer(const QString& fileName);
    VFileBuffer(const VFileBuffer&) = delete;
    VFileBuffer& operator=(const VFileBuffer&) = delete;
    ~VFileBuffer();

    const char* Data() const { return data_; }
    qint64 Size() const { return size_; }
    const QString& FileName() const { return fileName_; }
    // The name without its folder, as messages show it.
    QString DisplayName() const;

private:
    QString fileName_;
    QFile file_;
    QByteArray copy_;
    uchar* map_ = nullptr;
    const char* data_ = nullptr;
    qint64 size_ = 0;
};
