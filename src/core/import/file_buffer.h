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
    // Gives back the memory of the mapped pages that lie wholly inside [begin, end): a reader
    // going once through a big file keeps only what it still needs resident. The data stay
    // readable (the pages come back from the file on the next access). No-op for a read copy.
    void Release(const char* begin, const char* end) const;

private:
    QString fileName_;
    QFile file_;
    QByteArray copy_;
    uchar* map_ = nullptr;
    const char* data_ = nullptr;
    qint64 size_ = 0;
};
