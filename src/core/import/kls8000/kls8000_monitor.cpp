// Monitor (0x14): the long-term compliance recording. One block of results and trends, then the
// event records, then a trailer of 332 bytes whose meaning is unknown.
#include "kls8000_types.h"

#include "model/datetime.h"
#include "model/ids.h"
#include "model/measurement.h"
#include "model/power_quality.h"

namespace {

// The fixed block runs from the end time at 0 to the u32 event count in its last four bytes, at
// 62648.
constexpr qint64 kBlockBytes = 62652;
constexpr qint64 kEventCount = 62648;
constexpr qint64 kTrailerBytes = 332;

// Trend blocks: u32 n, then one array of 1024 samples per line phase, the first n valid.
constexpr qint64 kTrendLength = 1024;
// Each trend area holds the count word and three 4096-byte arrays. Areas stand 0x3004 = 4 + 3 ×
// 4096 bytes apart, also for the one-array unbalance and frequency trends.
constexpr qint64 kTrendArrayBytes = kTrendLength * 4;

// The harmonic limits come in groups of 25 per phase: the THD, then the orders 2 to 25.
constexpr qint64 kAdjustableHarmonics = 0x8C;
// Each group region holds three phases of 100 bytes: 0x8C + 300 = 0x1B8, where the full ones
// start.
constexpr qint64 kFullHarmonics = 0x1B8;
constexpr qint64 kHarmonicGroupBytes = 100;
// Orders after the THD; with k = 0 for the THD, 25 floats fill the 100-byte group.
constexpr int kHarmonicOrders = 24;

struct ResultPlace {
    int parameterId;
    qint64 offset;
};

// Per line phase c at offset + 4c.
constexpr ResultPlace kVoltageResults[] = {{ParameterId::kFullMaximumVoltage, 0x14},
                                          {ParameterId::kFullMinimumVoltage, 0x20},
                                          {ParameterId::kAdjustableVoltageDeviation, 0x2C},
                                          {ParameterId::kAdjustableVoltageDeviationPercent, 0x44},
                                          {ParameterId::kFullVoltageDeviationPercent, 0x50}};
constexpr ResultPlace kFlickerResults[] = {{ParameterId::kAdjustableFlickerPlt, 0x41C}, {ParameterId::kFullFlickerPlt, 0x428}};
constexpr qint64 kRapidChanges = 0x464; // i32
// The system.
constexpr ResultPlace kSystemResults[] = {
    {ParameterId::kAdjustableFrequencyDeviation, 0x484}, {ParameterId::kAdjustableFrequencyDeviationPercent, 0x48C},
    {ParameterId::kFullFrequencyDeviationPercent, 0x490}, {ParameterId::kFullMaximumFrequency, 0x47C},
    {ParameterId::kFullMinimumFrequency, 0x480},          {ParameterId::kAdjustableUnbalancePercent, 0x470},
    {ParameterId::kFullUnbalancePercent, 0x474}};
constexpr ResultPlace kSystemCounts[] = {{ParameterId::kDipsCount, 0x45C}, {ParameterId::kSwellCount, 0x458}, {ParameterId::kInterruptionsCount, 0x460}}; // i32

} // namespace

template <>
qint64 KLS8000_PQA_Type14::ReadBlocks(const VByteReader& file, qint64 offset)
{
    // Requiring the whole block up front keeps every fixed-offset read below inside the file.
    file.Require(offset, kBlockBytes, BlockName(QStringLiteral("data block")));
    VSystemInfo& info = Recording()->SystemInfo();
    // The end time comes first at 0 and the start at 4; this start replaces the one ReadHeader
    // took from the header.
    info.end = VDateTime::FromUnixTime(file.I32(offset));
    info.start = VDateTime::FromUnixTime(file.I32(offset + 4));

    const QString trendName = BlockName(QStringLiteral("trend"));
    struct Trend {
        qint64 arrays;
        qint64 count;
    };
    auto trend = [&](qint64 at, int arrays) {
        // A count above 1024 fails. Only the first n samples of each array are required and
        // queued, so n = 0 gives empty series.
        const qint64 n = file.U32(offset + at);
        CheckCount(file, n, kTrendLength, QStringLiteral("sample count at block offset %1").arg(at));
        for (int c = 0; c < arrays; ++c)
            file.Require(offset + at + 4 + c * kTrendArrayBytes, n * 4, trendName);
        return Trend{offset + at + 4, n};
    };
    const auto queue = [&](int id, int phase, const Trend& t, int array) {
        QueueArray(file, id, phase, t.arrays + array * kTrendArrayBytes, t.count, trendName);
    };
    // Only line phases get trends and results; slots for phases beyond the wiring's count are
    // skipped.
    const int lines = LinePhaseCount();
    const Trend voltage = trend(0x4A4, lines);
    const Trend thd = trend(0x34A8, lines);
    const Trend flicker = trend(0x64AC, lines);
    const Trend unbalance = trend(0x94B0, 1);
    const Trend frequency = trend(0xC4B4, 1);
    for (int c = 0; c < lines; ++c) {
        queue(MeasureId::kVoltageRms, c, voltage, c);
        queue(MeasureId::kVoltageThd, c, thd, c);
        queue(MeasureId::kFlicker, c, flicker, c);
    }
    queue(MeasureId::kUnbalance, kPhaseSystem, unbalance, 0);
    queue(MeasureId::kFrequency, kPhaseSystem, frequency, 0);

    for (int c = 0; c < lines; ++c) {
        for (const ResultPlace& result : kVoltageResults)
            QueueFloat(result.parameterId, c, file.F32(offset + result.offset + 4 * c));
        // THD limits, then the orders 2 to 25.
        for (auto [thdId, group] : {std::pair{ParameterId::kAdjustableHarmonicThd, kAdjustableHarmonics},
                                    std::pair{ParameterId::kFullHarmonicThd, kFullHarmonics}}) {
            // Example: the full limits of phase 2 start at block offset 0x1B8 + 200 = 640, and
            // order 5 (k = 4) is at 656.
            const qint64 at = offset + group + kHarmonicGroupBytes * c;
            for (int k = 0; k <= kHarmonicOrders; ++k)
                QueueFloat(thdId + k, c, file.F32(at + 4 * k));
        }
        for (const ResultPlace& result : kFlickerResults)
            QueueFloat(result.parameterId, c, file.F32(offset + result.offset + 4 * c));
        // An i32 count, not a float, at 0x464 + 4c.
        QueueInt(ParameterId::kRapidVoltageChangeCount, c, file.I32(offset + kRapidChanges + 4 * c));
    }
    // System values are not in offset order in the table; each entry carries its own offset.
    for (const ResultPlace& result : kSystemResults)
        QueueFloat(result.parameterId, kPhaseSystem, file.F32(offset + result.offset));
    for (const ResultPlace& result : kSystemCounts)
        QueueInt(result.parameterId, kPhaseSystem, file.I32(offset + result.offset));

    const qint64 events = offset + kBlockBytes;
    // The count word at 62648 times the record size gives the bytes of events that follow the
    // block.
    const qint64 eventBytes = qint64(file.U32(offset + kEventCount)) * KLS8000::kEventRecordSize;
    QueueEvents(file, events, eventBytes);
    // The 332 trailer bytes are required but not read, so a file cut inside them still fails.
    file.Require(events + eventBytes, kTrailerBytes, BlockName(QStringLiteral("trailer")));
    return events + eventBytes + kTrailerBytes;
}
