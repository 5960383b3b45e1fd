#pragma once

#include <QByteArray>
#include <cstdint>
#include <algorithm>
#include <cstring>

// Little-endian field writer for building analyzer files byte by byte.
class ByteWriter {
public:
    explicit ByteWriter(qsizetype reserve = 0) { bytes_.reserve(reserve); }

    void U32(std::uint32_t value) { Raw(&value, 4); }
    void I32(std::int32_t value) { Raw(&value, 4); }
    void F32(float value) { Raw(&value, 4); }
    void Bytes(const QByteArray& data) { bytes_.append(data); }
    void Fill(qsizetype count, char byte = 0) { bytes_.append(count, byte); }
    // A text in a fixed-size field, NUL-padded and always NUL-terminated inside the field.
    void Text(const QByteArray& text, qsizetype fieldSize);

    // Overwrites 4 bytes at an absolute offset (the buffer must already be that long).
    void PutU32(qsizetype offset, std::uint32_t value) { std::memcpy(bytes_.data() + offset, &value, 4); }
    void PutF32(qsizetype offset, float value) { std::memcpy(bytes_.data() + offset, &value, 4); }
    void PutI32(qsizetype offset, std::int32_t value) { std::memcpy(bytes_.data() + offset, &value, 4); }

    qsizetype Size() const { return bytes_.size(); }
    const QByteArray& Data() const { return bytes_; }
    QByteArray Take() { return std::move(bytes_); }

private:
    // The analyzers write little-endian; so does every machine we build for.
    void Raw(const void* data, int size) { bytes_.append(static_cast<const char*>(data), size); }
    QByteArray bytes_;
};
