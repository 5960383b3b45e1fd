#pragma once

#include "import/pqa_reader.h"
#include "rt4410_header.h"

#include <cstdint>
#include <cstring>

namespace RT4410_PQA {
// Event records of `recordSize` bytes with the type, phase, maximum and texts at these offsets.
struct EventLayout {
    qint64 recordSize, type, phase, maximum, date, duration, textLength;
};

inline float F32At(const char* block, qint64 byteOffset)
{
    float value;
    std::memcpy(&value, block + byteOffset, 4);
    return value;
}

inline std::int32_t I32At(const char* block, qint64 byteOffset)
{
    std::int32_t value;
    std::memcpy(&value, block + byteOffset, 4);
    return value;
}

constexpr int kTrendSamples = 300; // arrays of the trend types
} // namespace RT4410_PQA

// What every RT4410 record type shares: the 224 794-byte header with the BMP screen picture,
// the wiring, and the checks and event records of the types' blocks.
class RT4410_PQA_Reader : public VPqaBlockReader {
protected:
    explicit RT4410_PQA_Reader(std::uint32_t typeCode) : VPqaBlockReader(typeCode) {}

    qint64 ReadHeader(const VByteReader& file) final;

    // "record type 0x02" for messages.
    QString TypeText() const;
    [[noreturn]] void Fail(const VByteReader& file, const QString& what) const;
    // Fails unless the file holds `needed` bytes in all.
    void RequireFileSize(const VByteReader& file, qint64 needed, const QString& because = {}) const;
    // The type's blocks of `bytes` bytes at `offset`, which the file must hold.
    const char* Blocks(const VByteReader& file, qint64 offset, qint64 bytes) const;
    // A u32 sample count at `offset` that must not exceed `capacity`.
    int ReadCount(const VByteReader& file, qint64 offset, int capacity, const QString& arrayName) const;
    // The last `count` of the `capacity` floats of the array at `array`.
    void QueueLast(int measurementId, int phase, const char* array, int capacity, int count);
    // `count` event records from `offset`; fails unless the file holds them all. The analyzer's
    // event kinds are numbered from `typeBase` in the model's event types. Returns their end.
    qint64 QueueEvents(const VByteReader& file, qint64 offset, std::uint32_t count, const RT4410_PQA::EventLayout& layout,
                       int typeBase = 0);

    // Shared by the type pairs 0x03/0x07 and 0x08/0x0A; both return where their blocks end.
    qint64 ReadCycleBlocks(const VByteReader& file, qint64 offset, bool withEvents);
    qint64 ReadUnbalanceBlocks(const VByteReader& file, qint64 offset, bool throughPhaseCount);
};
