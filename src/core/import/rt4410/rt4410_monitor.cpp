// Record type 0x14 "Monitor", the long-term compliance recording.
//
// Block A, 1520 bytes = 380 words (f32 unless noted): the compliance results. Block B, 725820
// bytes: channel blocks of 8012 bytes (u32 n, 8 bytes not used, 2000 f32 of which the first n
// are valid); only the last eleven are trends this program shows. Then E = A[379] event records
// of 116 bytes.
#include "rt4410_types.h"

#include "model/ids.h"
#include "model/measurement.h"
#include "model/names.h"

using namespace RT4410_PQA;

namespace {

// Block A is 380 words. Word 379 is the last one, and it holds the event count.
constexpr qint64 kResultsSize = 1520;
constexpr qint64 kTrendsSize = 725820;
constexpr int kEventCountIndex = 379;

constexpr int kChannelSamples = 2000;
constexpr qint64 kChannelBlockBytes = 8012;
// A channel block holds a u32 n at byte 0, 8 unused bytes, then 2000 floats from byte 12, for 12 +
// 8000 = 8012 bytes.
constexpr qint64 kChannelSamplesOffset = 12;

// These offsets are relative to the start of block B. RMS 637688 + 3 × 8012 = 661724 gives THD, +
// 24036 = 685760 gives unbalance, + 8012 gives frequency, and + 8012 gives flicker. That makes the
// last eleven blocks.
constexpr qint64 kVoltageRmsBlock = 637688;
constexpr qint64 kVoltageThdBlock = 661724;
constexpr qint64 kUnbalanceBlock = 685760;
constexpr qint64 kFrequencyBlock = 693772;
constexpr qint64 kFlickerBlock = 701784;
// Flicker's three blocks end block B exactly, so the event records follow right after it.
static_assert(kFlickerBlock + 3 * kChannelBlockBytes == kTrendsSize);

// Each record is 116 bytes. The kind is at 4, the phase at 8, the f32 maximum at 16, and the date
// text at 20 for 48 bytes. The duration text follows at 68 and ends at 116.
constexpr EventLayout kEvent{116, 4, 8, 16, 20, 68, 48};

// Per line channel c: parameter = A[index + c], or for the harmonic tables A[index + 3k + c].
struct ChannelResult {
    int parameter;
    int index;
    bool integer;
};
// For example, the maximum voltage of channel c = 1 is A[11].
constexpr ChannelResult kLimits[] = {
    {ParameterId::kFullMaximumVoltage, 10, false},
    {ParameterId::kFullMinimumVoltage, 13, false},
    {ParameterId::kAdjustableVoltageDeviation, 16, false},
    {ParameterId::kAdjustableVoltageDeviationPercent, 19, false},
    {ParameterId::kFullVoltageDeviationPercent, 22, false},
};
constexpr int kHarmonicOrders = 24; // orders 2 to 25
struct HarmonicResults {
    int thdParameter, thdIndex;
    int firstOrderParameter, firstOrderIndex;
};
// The orders are interleaved by channel. The last adjustable order of channel 2 is A[111 + 69 + 2]
// = A[182], just before the full THD at 183. Parameter ids run consecutively from
// firstOrderParameter.
constexpr HarmonicResults kHarmonicResults[] = {
    {ParameterId::kAdjustableHarmonicThd, 108, ParameterId::kAdjustableHarmonicThd + 1, 111},
    {ParameterId::kFullHarmonicThd, 183, ParameterId::kFullHarmonicThd + 1, 186},
};
// The rapid change counts sit at A[376..378], just before the event count.
constexpr ChannelResult kFlickerAndChanges[] = {
    {ParameterId::kAdjustableFlickerPlt, 336, false},
    {ParameterId::kFullFlickerPlt, 339, false},
    {ParameterId::kRapidVoltageChangeCount, 376, true},
};
struct SystemResult {
    int parameter;
    int index;
    bool integer;
};
// These indices are used as they stand, with no channel shift.
constexpr SystemResult kSystemResults[] = {
    {ParameterId::kAdjustableFrequencyDeviation, 1, false},
    {ParameterId::kAdjustableFrequencyDeviationPercent, 2, false},
    {ParameterId::kFullFrequencyDeviationPercent, 3, false},
    {ParameterId::kFullMaximumFrequency, 4, false},
    {ParameterId::kFullMinimumFrequency, 5, false},
    {ParameterId::kAdjustableUnbalancePercent, 30, false},
    {ParameterId::kFullUnbalancePercent, 31, false},
    {ParameterId::kDipsCount, 345, true},
    {ParameterId::kSwellCount, 346, true},
    {ParameterId::kInterruptionsCount, 347, true},
};

} // namespace

template <>
qint64 RT4410_PQA_Type14::ReadBlocks(const VByteReader& file, qint64 offset)
{
    // One size check covers both blocks. `trends` is the absolute offset of block B.
    const char* results = Blocks(file, offset, kResultsSize + kTrendsSize);
    const qint64 trends = offset + kResultsSize;

    const auto trend = [&](int id, int phase, qint64 at) {
        const QString name = QStringLiteral("the %1 block of %2")
                                 .arg(VPqaNames::Instance().MeasureName(id),
                                      phase == kPhaseSystem ? QStringLiteral("the system")
                                                            : QStringLiteral("channel %1").arg(phase));
        // ReadCount fails when n is above 2000. Only the first n of the array's floats are queued.
        const int count = ReadCount(file, trends + at, kChannelSamples, name);
        QueueSeries(id, phase, file.Block(trends + at + kChannelSamplesOffset, kChannelSamples * 4, name), count);
    };
    // The channel blocks are at fixed offsets whatever the wiring. Only the channels
    // ForEachLineChannel visits are read.
    ForEachLineChannel([&](int c) {
        trend(MeasureId::kVoltageRms, c, kVoltageRmsBlock + c * kChannelBlockBytes);
        trend(MeasureId::kVoltageThd, c, kVoltageThdBlock + c * kChannelBlockBytes);
        trend(MeasureId::kFlicker, c, kFlickerBlock + c * kChannelBlockBytes);
    });
    trend(MeasureId::kUnbalance, kPhaseSystem, kUnbalanceBlock);
    trend(MeasureId::kFrequency, kPhaseSystem, kFrequencyBlock);

    // `index` counts words of block A, and integer values are read as i32.
    const auto add = [&](int parameter, int phase, int index, bool integer) {
        if (integer)
            QueueInt(parameter, phase, I32At(results, index * 4));
        else
            QueueFloat(parameter, phase, F32At(results, index * 4));
    };
    ForEachLineChannel([&](int c) {
        for (const ChannelResult& result : kLimits)
            add(result.parameter, c, result.index + c, result.integer);
        for (const HarmonicResults& table : kHarmonicResults) {
            add(table.thdParameter, c, table.thdIndex + c, false);
            for (int k = 0; k < kHarmonicOrders; ++k)
                add(table.firstOrderParameter + k, c, table.firstOrderIndex + 3 * k + c, false);
        }
        for (const ChannelResult& result : kFlickerAndChanges)
            add(result.parameter, c, result.index + c, result.integer);
    });
    for (const SystemResult& result : kSystemResults)
        add(result.parameter, kPhaseSystem, result.index, result.integer);

    // The count is read as u32 from the file at offset + 1516, not through `results`.
    const std::uint32_t eventCount = file.U32(offset + kEventCountIndex * 4);
    return QueueEvents(file, trends + kTrendsSize, eventCount, kEvent);
}
