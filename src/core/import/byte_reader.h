#pragma once

#include <QString>
#include <cstdint>
#include <cstring>

// Bounds-checked little-endian reads over a file held in memory. Every read names the block it
// belongs to, so a short file fails with a message that says which block did not fit.
class VByteReader {
public:
    VByteReader(const char* data, qint64 size, QString fileName)
        : data_(data), size_(size), fileName_(std::move(fileName)) {}

    qint64 Size() const { return size_; }
    const QString& FileName() const { return fileName_; }

    // Checks that [offset, offset + length) lies in the file; throws VFormatError otherwise.
    void Require(qint64 offset, qint64 length, const QString& what) const;
    // A view of a checked block.
    const char* Block(qint64 offset, qint64 length, const QString& what) const
    {
        Require(offset, length, what);
        return data_ + offset;
    }

    std::uint32_t U32(qint64 offset) const { return Get<std::uint32_t>(offset); }
    std::int32_t I32(qint64 offset) const { return Get<std::int32_t>(offset); }
    float F32(qint64 offset) const { return Get<float>(offset); }
    // A NUL-terminated ASCII text inside a field of `length` bytes (the whole field when no NUL).
    QString Text(qint64 offset, qint64 length) const;

    // Throws a VFormatError that names the file.
    [[noreturn]] void Fail(const QString& what) const;

private:
    template <typename T>
    T Get(qint64 offset) const
    {
        Require(offset, sizeof(T), QStringLiteral("a field"));
        T value;
        std::memcpy(&value, data_ + offset, sizeof(T)); // the files are little-endian, like our targets
        return value;
    }

    const char* data_;
    qint64 size_;
    QString fileName_;
};

// Reads 32-bit float i of an array at `base` that the caller has already checked.
inline float FloatAt(const char* base, qint64 index)
{
    float value;
    std::memcpy(&value, base + index * 4, 4);
    return value;
}
