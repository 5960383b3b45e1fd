// The record types whose blocks are plain sample arrays: 0x02, 0x03, 0x05, 0x07, 0x09, 0x0B.
#include "rt4410_types.h"

using namespace RT4410_PQA;

namespace {

constexpr qint64 kArrayBytes = kTrendSamples * 4;      // one channel of a trend array
constexpr qint64 kGroupBytes = 4 * kArrayBytes;          // four channels

// Type 0x02, one block:
//   0     112 bytes not used
//   112   u32 n, valid samples per array (the last n of 300)
//   116   six groups of four channel arrays, then the frequency array
constexpr qint64 k02Size = 30116;
constexpr qint64 k02Count = 112;
struct Group {
    int id;
    qint64 offset;
};
constexpr Group k02Groups[] = {
    {1, 116},    // Voltage RMS
    {3, 4916},   // Voltage Peak
    {4, 9716},   // Voltage crest factor
    {5, 14516},  // Current RMS
    {7, 19316},  // Current Peak
    {8, 24116},  // Current crest factor
};
constexpr qint64 k02Frequency = 28916;
static_assert(k02Frequency + kArrayBytes == k02Size);

// Types 0x03 and 0x07: u32 n, then voltage and current RMS per cycle, 5000 per channel (first n),
// then (0x03 only) u32 E and E event records of 112 bytes.
constexpr int kCycleSamples = 5000;
constexpr qint64 kCycleArrayBytes = kCycleSamples * 4;
constexpr qint64 kCycleVoltage = 4;
constexpr qint64 kCycleCurrent = kCycleVoltage + 4 * kCycleArrayBytes;
constexpr qint64 kCycleSize = kCycleCurrent + 4 * kCycleArrayBytes;
static_assert(kCycleSize == 160004);
constexpr EventLayout k03Event{112, 4, 8, 12, 16, 64, 48};

// Type 0x05: u32 T, then T captures of four channels of 300 samples.
constexpr qint64 kCaptureBytes = kGroupBytes;
// Capture t becomes measurement 5001 + t; the transient ids end at 10000.
constexpr int kMaxCaptures = 5000;

// Type 0x09: u32 n, then three flicker arrays (last n of 300).
constexpr qint64 k09Size = 4 + 3 * kArrayBytes;

// Type 0x0B: 9 f32 (RMS per channel, voltage then current, frequency), then voltage and current
// waveforms of 300 samples per channel.
constexpr qint64 k0BResultsSize = 36;
constexpr qint64 k0BWavesSize = 2 * kGroupBytes;

} // namespace

RT4410_PQA_Type02::RT4410_PQA_Type02() : RT4410_PQA_Reader(kVoltAmpHertz, QStringLiteral("Volt & Ampere & Hertz")) {}

qint64 RT4410_PQA_Type02::FixedBlockSize() const
{
    return k02Size;
}

void RT4410_PQA_Type02::ReadBlocks(const VByteReader& file)
{
    block_ = file.Block(kHeaderSize, k02Size, TypeText());
    count_ = ReadCount(file, kHeaderSize + k02Count, kTrendSamples, QStringLiteral("the sample count"));
}

void RT4410_PQA_Type02::FillBlocks(VPowerQuality& recording) const
{
    const int first = kTrendSamples - count_;
    const auto channel = [&](int c) {
        for (const Group& group : k02Groups)
            AppendSeries(recording, group.id, c, block_ + group.offset + c * kArrayBytes, first, count_);
    };
    ForEachLineChannel(channel);
    AppendSeries(recording, 18, kPhaseSystem, block_ + k02Frequency, first, count_);
    if (Wiring().hasNeutral)
        channel(kPhaseNeutral);
}

qint64 RT4410_PQA_CycleReader::FixedBlockSize() const
{
    return withEvents_ ? kCycleSize + 4 : kCycleSize;
}

void RT4410_PQA_CycleReader::ReadBlocks(const VByteReader& file)
{
    block_ = file.Block(kHeaderSize, kCycleSize, TypeText());
    count_ = ReadCount(file, kHeaderSize, kCycleSamples, QStringLiteral("the sample count"));
    events_.clear();
    if (withEvents_) {
        const qint64 at = kHeaderSize + kCycleSize;
        events_ = ReadEvents(file, at + 4, file.U32(at), k03Event);
    }
}

void RT4410_PQA_CycleReader::FillBlocks(VPowerQuality& recording) const
{
    ForEachChannel([&](int c) {
        AppendSeries(recording, 1, c, block_ + kCycleVoltage + c * kCycleArrayBytes, 0, count_);
        AppendSeries(recording, 5, c, block_ + kCycleCurrent + c * kCycleArrayBytes, 0, count_);
    });
    // The analyzer numbers its kinds from the flicker event on.
    for (const RT4410_PQA_Event& event : events_)
        recording.AddEvent(event.type + 26, event.phase, event.dateText, event.durationText, event.maximum);
}

RT4410_PQA_Type03::RT4410_PQA_Type03() : RT4410_PQA_CycleReader(kDipSwell, QStringLiteral("Dip Swell"), true) {}

RT4410_PQA_Type07::RT4410_PQA_Type07() : RT4410_PQA_CycleReader(kInrush, QStringLiteral("Inrush"), false) {}

RT4410_PQA_Type05::RT4410_PQA_Type05() : RT4410_PQA_Reader(kTransients, QStringLiteral("Transients")) {}

qint64 RT4410_PQA_Type05::FixedBlockSize() const
{
    return 4;
}

void RT4410_PQA_Type05::ReadBlocks(const VByteReader& file)
{
    const std::uint32_t count = file.U32(kHeaderSize);
    if (count > std::uint32_t(kMaxCaptures))
        Fail(file, QStringLiteral("lists %1 transients, at most %2 can be numbered").arg(count).arg(kMaxCaptures));
    RequireFileSize(file, kHeaderSize + 4 + qint64(count) * kCaptureBytes,
                    QStringLiteral("lists %1 transients of %2 bytes").arg(count).arg(kCaptureBytes));
    count_ = int(count);
    captures_ = file.Block(kHeaderSize + 4, count_ * kCaptureBytes, TypeText());
}

void RT4410_PQA_Type05::FillBlocks(VPowerQuality& recording) const
{
    for (int t = 0; t < count_; ++t) {
        const char* capture = captures_ + t * kCaptureBytes;
        ForEachChannel([&](int c) {
            AppendSeries(recording, 5001 + t, c, capture + c * kArrayBytes, 0, kTrendSamples);
        });
    }
}

RT4410_PQA_Type09::RT4410_PQA_Type09() : RT4410_PQA_Reader(kFlicker, QStringLiteral("Flicker")) {}

qint64 RT4410_PQA_Type09::FixedBlockSize() const
{
    return k09Size;
}

void RT4410_PQA_Type09::ReadBlocks(const VByteReader& file)
{
    block_ = file.Block(kHeaderSize, k09Size, TypeText());
    count_ = ReadCount(file, kHeaderSize, kTrendSamples, QStringLiteral("the sample count"));
}

void RT4410_PQA_Type09::FillBlocks(VPowerQuality& recording) const
{
    // Flicker is measured on the line phases only.
    ForEachLineChannel([&](int c) {
        AppendSeries(recording, 19, c, block_ + 4 + c * kArrayBytes, kTrendSamples - count_, count_);
    });
}

RT4410_PQA_Type0B::RT4410_PQA_Type0B() : RT4410_PQA_Reader(kScope, QStringLiteral("Scope")) {}

qint64 RT4410_PQA_Type0B::FixedBlockSize() const
{
    return k0BResultsSize + k0BWavesSize;
}

void RT4410_PQA_Type0B::ReadBlocks(const VByteReader& file)
{
    results_ = file.Block(kHeaderSize, k0BResultsSize, TypeText());
    waves_ = file.Block(kHeaderSize + k0BResultsSize, k0BWavesSize, TypeText());
}

void RT4410_PQA_Type0B::FillBlocks(VPowerQuality& recording) const
{
    const auto channel = [&](int c) {
        AppendSeries(recording, 34, c, waves_ + c * kArrayBytes, 0, kTrendSamples);
        AppendSeries(recording, 35, c, waves_ + kGroupBytes + c * kArrayBytes, 0, kTrendSamples);
        recording.AddDoubleParameter(68, c, F32At(results_, c * 4));
        recording.AddDoubleParameter(69, c, F32At(results_, (4 + c) * 4));
    };
    ForEachLineChannel(channel);
    recording.AddDoubleParameter(70, kPhaseSystem, F32At(results_, 8 * 4));
    if (Wiring().hasNeutral)
        channel(kPhaseNeutral);
}
