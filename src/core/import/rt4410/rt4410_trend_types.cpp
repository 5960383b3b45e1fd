// The record types whose blocks are plain sample arrays: 0x02, 0x03, 0x05, 0x07, 0x09, 0x0B.
#include "rt4410_types.h"

#include "model/ids.h"
#include "model/measurement.h"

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
    {MeasureId::kVoltageRms, 116},
    {MeasureId::kVoltagePeak, 4916},
    {MeasureId::kVoltageCrestFactor, 9716},
    {MeasureId::kCurrentRms, 14516},
    {MeasureId::kCurrentPeak, 19316},
    {MeasureId::kCurrentCrestFactor, 24116},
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

template <>
qint64 RT4410_PQA_Type02::ReadBlocks(const VByteReader& file, qint64 offset)
{
    const char* block = Blocks(file, offset, k02Size);
    const int count = ReadCount(file, offset + k02Count, kTrendSamples, QStringLiteral("the sample count"));
    const auto channel = [&](int c) {
        for (const Group& group : k02Groups)
            QueueLast(group.id, c, block + group.offset + c * kArrayBytes, kTrendSamples, count);
    };
    ForEachLineChannel(channel);
    QueueLast(MeasureId::kFrequency, kPhaseSystem, block + k02Frequency, kTrendSamples, count);
    if (Wiring().hasNeutral)
        channel(kPhaseNeutral);
    return offset + k02Size;
}

qint64 RT4410_PQA_Reader::ReadCycleBlocks(const VByteReader& file, qint64 offset, bool withEvents)
{
    const char* block = Blocks(file, offset, withEvents ? kCycleSize + 4 : kCycleSize);
    const int count = ReadCount(file, offset, kCycleSamples, QStringLiteral("the sample count"));
    ForEachChannel([&](int c) {
        QueueSeries(MeasureId::kVoltageRms, c, block + kCycleVoltage + c * kCycleArrayBytes, count);
        QueueSeries(MeasureId::kCurrentRms, c, block + kCycleCurrent + c * kCycleArrayBytes, count);
    });
    if (withEvents) {
        const qint64 at = offset + kCycleSize;
        // The analyzer numbers its kinds from the flicker event on.
        return QueueEvents(file, at + 4, file.U32(at), k03Event, EventType::kFlicker);
    }
    return offset + kCycleSize;
}

template <>
qint64 RT4410_PQA_Type03::ReadBlocks(const VByteReader& file, qint64 offset)
{
    return ReadCycleBlocks(file, offset, true);
}

template <>
qint64 RT4410_PQA_Type07::ReadBlocks(const VByteReader& file, qint64 offset)
{
    return ReadCycleBlocks(file, offset, false);
}

template <>
qint64 RT4410_PQA_Type05::ReadBlocks(const VByteReader& file, qint64 offset)
{
    Blocks(file, offset, 4);
    const std::uint32_t count = file.U32(offset);
    if (count > std::uint32_t(kMaxCaptures))
        Fail(file, QStringLiteral("lists %1 transients, at most %2 can be numbered").arg(count).arg(kMaxCaptures));
    RequireFileSize(file, offset + 4 + qint64(count) * kCaptureBytes,
                    QStringLiteral("lists %1 transients of %2 bytes").arg(count).arg(kCaptureBytes));
    const char* captures = file.Block(offset + 4, count * kCaptureBytes, TypeText());
    for (int t = 0; t < int(count); ++t) {
        const char* capture = captures + t * kCaptureBytes;
        ForEachChannel([&](int c) {
            QueueSeries(MeasureId::kFirstTransient + t, c, capture + c * kArrayBytes, kTrendSamples);
        });
    }
    return offset + 4 + qint64(count) * kCaptureBytes;
}

template <>
qint64 RT4410_PQA_Type09::ReadBlocks(const VByteReader& file, qint64 offset)
{
    const char* block = Blocks(file, offset, k09Size);
    const int count = ReadCount(file, offset, kTrendSamples, QStringLiteral("the sample count"));
    // Flicker is measured on the line phases only.
    ForEachLineChannel([&](int c) {
        QueueLast(MeasureId::kFlicker, c, block + 4 + c * kArrayBytes, kTrendSamples, count);
    });
    return offset + k09Size;
}

template <>
qint64 RT4410_PQA_Type0B::ReadBlocks(const VByteReader& file, qint64 offset)
{
    const char* results = Blocks(file, offset, k0BResultsSize + k0BWavesSize);
    const char* waves = results + k0BResultsSize;
    const auto channel = [&](int c) {
        QueueSeries(MeasureId::kVoltageTrend, c, waves + c * kArrayBytes, kTrendSamples);
        QueueSeries(MeasureId::kCurrentTrend, c, waves + kGroupBytes + c * kArrayBytes, kTrendSamples);
        QueueFloat(ParameterId::kVoltageRms, c, F32At(results, c * 4));
        QueueFloat(ParameterId::kCurrentRms, c, F32At(results, (4 + c) * 4));
    };
    ForEachLineChannel(channel);
    QueueFloat(ParameterId::kFrequency, kPhaseSystem, F32At(results, 8 * 4));
    if (Wiring().hasNeutral)
        channel(kPhaseNeutral);
    return offset + k0BResultsSize + k0BWavesSize;
}
