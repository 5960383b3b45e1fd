#pragma once

#include "byte_reader.h"
#include "file_buffer.h"
#include "importer.h"
#include "rt4410_header.h"

#include <QByteArrayView>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace RT4410_PQA {
// Event records of `recordSize` bytes with the type, phase, maximum and texts at these offsets.
struct EventLayout {
    qint64 recordSize, type, phase, maximum, date, duration, textLength;
};
} // namespace RT4410_PQA

// An event record of the dip-swell and monitor types, as read.
struct RT4410_PQA_Event {
    int type = 0;
    int phase = 0;
    float maximum = 0.0f;
    QString dateText;
    QString durationText;
};

// What every RT4410 record type shares: the header, the screen picture, the wiring and the load
// sequence. A type reads and checks its blocks in ReadBlocks, then moves them into the recording
// in FillBlocks, so a malformed file is rejected before anything is added.
class RT4410_PQA_Reader : public VPqaFileImporter {
public:
    bool Load(const QString& fileName) override;
    QImage ScreenPicture() const override { return screen_; }
    // Moves the blocks of the last successful Load into `recording`.
    void Fill(VPowerQuality* recording) final;

    std::uint32_t TypeCode() const { return typeCode_; }
    const QString& DataTypeName() const { return dataType_; }

protected:
    RT4410_PQA_Reader(std::uint32_t typeCode, QString dataType)
        : typeCode_(typeCode), dataType_(std::move(dataType)) {}

    // Bytes that follow the header whatever the counts in the file say.
    virtual qint64 FixedBlockSize() const = 0;
    // Checks and takes the blocks that start at RT4410_PQA::kHeaderSize. Throws VFormatError.
    virtual void ReadBlocks(const VByteReader& file) = 0;
    virtual void FillBlocks(VPowerQuality& recording) const = 0;

    const V_RT4410_WiringRow& Wiring() const { return *wiring_; }
    // Line channels 0 to phase count - 1, then the neutral channel 3 when the wiring has one.
    template <typename F>
    void ForEachChannel(F&& f) const
    {
        ForEachLineChannel(f);
        if (wiring_->hasNeutral)
            f(3);
    }
    template <typename F>
    void ForEachLineChannel(F&& f) const
    {
        for (int channel = 0; channel < wiring_->phaseCount; ++channel)
            f(channel);
    }

    // "record type 0x02" for messages.
    QString TypeText() const;
    [[noreturn]] void Fail(const VByteReader& file, const QString& what) const;
    // Fails unless the file holds `needed` bytes in all.
    void RequireFileSize(const VByteReader& file, qint64 needed, const QString& because = {}) const;
    // A u32 sample count at `offset` that must not exceed `capacity`.
    int ReadCount(const VByteReader& file, qint64 offset, int capacity, const QString& arrayName) const;
    // `count` event records from `offset`; fails unless the file holds them all.
    std::vector<RT4410_PQA_Event> ReadEvents(const VByteReader& file, qint64 offset, std::uint32_t count,
                                             const RT4410_PQA::EventLayout& layout) const;

    void AddDiagnosticNote(const QString& text);

private:
    std::uint32_t typeCode_;
    QString dataType_;
    std::unique_ptr<VFileBuffer> file_; // the blocks point into it
    const V_RT4410_WiringRow* wiring_ = nullptr;
    QImage screen_;
    bool loaded_ = false;
};

namespace RT4410_PQA {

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

// Appends `count` floats of the array at `array`, starting with element `first`, to the average
// series of (id, phase). The measurement and phase exist afterwards even when count is 0.
void AppendSeries(VPowerQuality& recording, int id, int phase, const char* array, int first, int count);

constexpr int kTrendSamples = 300; // arrays of the trend types

} // namespace RT4410_PQA
