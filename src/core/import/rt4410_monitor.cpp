// Record type 0x14 "Monitor", the long-term compliance recording.
//
// Block A, 1520 bytes = 380 words (f32 unless noted): the compliance results. Block B, 725820
// bytes: channel blocks of 8012 bytes (u32 n, 8 bytes not used, 2000 f32 of which the first n
// are valid); only the last eleven are trends this program shows. Then E = A[379] event records
// of 116 bytes.
#include "rt4410_types.h"

#include "model/names.h"

using namespace RT4410_PQA;

namespace {

constexpr qint64 kResultsSize = 1520;
constexpr qint64 kTrendsSize = 725820;
constexpr int kEventCountIndex = 379;

constexpr int kChannelSamples = 2000;
constexpr qint64 kChannelBlockBytes = 8012;
constexpr qint64 kChannelSamplesOffset = 12;

constexpr qint64 kVoltageRmsBlock = 637688;
constexpr qint64 kVoltageThdBlock = 661724;
constexpr qint64 kUnbalanceBlock = 685760;
constexpr qint64 kFrequencyBlock = 693772;
constexpr qint64 kFlickerBlock = 701784;
static_assert(kFlickerBlock + 3 * kChannelBlockBytes == kTrendsSize);

constexpr EventLayout kEvent{116, 4, 8, 16, 20, 68, 48};

// Per line channel c: parameter = A[index + c], or for the harmonic tables A[index + 3k + c].
struct ChannelResult {
    int parameter;
    int index;
    bool integer;
};
constexpr ChannelResult kLimits[] = {
    {5, 10, false}, // 100% Maximum Voltage
    {6, 13, false}, // 100% Minimum Voltage
    {7, 16, false}, // Adjustable Voltage Deviation
    {8, 19, false}, // Adjustable Voltage Deviation %
    {9, 22, false}, // 100% Voltage Deviation Percentage
};
constexpr int kHarmonicOrders = 24; // orders 2 to 25
struct HarmonicResults {
    int thdParameter, thdIndex;
    int firstOrderParameter, firstOrderIndex;
};
constexpr HarmonicResults kHarmonicResults[] = {
    {12, 108, 13, 111}, // adjustable limits
    {37, 183, 38, 186}, // 100% limits
};
constexpr ChannelResult kFlickerAndChanges[] = {
    {62, 336, false}, // Adjustable Flicker % (PLT)
    {63, 339, false}, // 100% Flicker % (PLT)
    {67, 376, true},  // Rapid Voltage Change Count
};
struct SystemResult {
    int parameter;
    int index;
    bool integer;
};
constexpr SystemResult kSystemResults[] = {
    {0, 1, false},   {1, 2, false},   {2, 3, false},   {3, 4, false}, {4, 5, false}, // frequency deviation
    {10, 30, false}, {11, 31, false},                                                // unbalance
    {64, 345, true}, {65, 346, true}, {66, 347, true},                               // dips, swells, interruptions
};

} // namespace

RT4410_PQA_Type14::RT4410_PQA_Type14() : RT4410_PQA_Reader(kMonitor, QStringLiteral("Monitor")) {}

qint64 RT4410_PQA_Type14::FixedBlockSize() const
{
    return kResultsSize + kTrendsSize;
}

void RT4410_PQA_Type14::ReadBlocks(const VByteReader& file)
{
    results_ = file.Block(kHeaderSize, kResultsSize, TypeText());
    const qint64 trends = kHeaderSize + kResultsSize;
    file.Require(trends, kTrendsSize, TypeText());

    trends_.clear();
    const auto trend = [&](int id, int phase, qint64 offset) {
        const QString name = QStringLiteral("the %1 block of %2")
                                 .arg(VPqaNames::Instance().MeasureName(id),
                                      phase == kPhaseSystem ? QStringLiteral("the system")
                                                            : QStringLiteral("channel %1").arg(phase));
        const int count = ReadCount(file, trends + offset, kChannelSamples, name);
        trends_.push_back({id, phase, file.Block(trends + offset + kChannelSamplesOffset, kChannelSamples * 4, name), count});
    };
    ForEachLineChannel([&](int c) {
        trend(1, c, kVoltageRmsBlock + c * kChannelBlockBytes);
        trend(20, c, kVoltageThdBlock + c * kChannelBlockBytes);
        trend(19, c, kFlickerBlock + c * kChannelBlockBytes);
    });
    trend(17, kPhaseSystem, kUnbalanceBlock);
    trend(18, kPhaseSystem, kFrequencyBlock);

    const std::uint32_t eventCount = file.U32(kHeaderSize + kEventCountIndex * 4);
    events_ = ReadEvents(file, trends + kTrendsSize, eventCount, kEvent);
}

void RT4410_PQA_Type14::FillBlocks(VPowerQuality& recording) const
{
    for (const Trend& trend : trends_)
        AppendSeries(recording, trend.id, trend.phase, trend.samples, 0, trend.count);

    const auto add = [&](int parameter, int phase, int index, bool integer) {
        if (integer)
            recording.AddIntParameter(parameter, phase, I32At(results_, index * 4));
        else
            recording.AddDoubleParameter(parameter, phase, F32At(results_, index * 4));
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

    for (const RT4410_PQA_Event& event : events_)
        recording.AddEvent(event.type, event.phase, event.dateText, event.durationText, event.maximum);
}
