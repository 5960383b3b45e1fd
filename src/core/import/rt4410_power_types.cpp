// Record types of results per phase: 0x06 power and energy, 0x08 and 0x0A unbalance.
#include "rt4410_types.h"

#include "model/datetime.h"

using namespace RT4410_PQA;

namespace {

constexpr qint64 kArrayBytes = kTrendSamples * 4;

// Type 0x06 block A, 39 words: [0] u32 n; [1..3] voltage RMS; [4..6] current RMS; [7..18] not
// used; then active, reactive and apparent energy, TPF and DPF, each as L1, L2, L3, total.
constexpr qint64 k06ResultsSize = 156;
constexpr int k06VoltageRms = 1, k06CurrentRms = 4;
struct PerPhaseTotal {
    int parameter;
    int first; // index of L1; L2, L3 and the total follow
};
constexpr PerPhaseTotal k06Totals[] = {
    {79, 19}, // Active Energy
    {80, 23}, // Reactive Energy
    {81, 27}, // Apparent Energy
    {82, 31}, // TPF
    {83, 35}, // DPF
};

// Type 0x06 block B: trend arrays (last n of 300) per channel, then the duration text. The
// power groups hold four channels, the later groups three.
constexpr qint64 k06TrendsSize = 30048;
struct Group {
    int id;
    qint64 offset;
};
constexpr Group k06Groups[] = {
    {9, 0},      // Active Power
    {10, 4800},  // Apparent Power
    {11, 9600},  // Reactive Power
    {12, 14400}, // True Power Factor
    {13, 19200}, // Displacement Power Factor
    {1, 22800},  // Voltage RMS
    {5, 26400},  // Current RMS
};
constexpr qint64 k06Duration = 30000;
constexpr qint64 k06DurationLength = 48;
static_assert(k06Duration + k06DurationLength == k06TrendsSize);

// Types 0x08 and 0x0A, 31 words: [6..10] sequence components and frequency (system), then per
// channel voltage RMS at 11, current RMS at 15, voltage angle (i32) at 19, current angle (i32) at 23.
constexpr qint64 kUnbalanceSize = 124;
struct SystemValue {
    int parameter;
    int index;
};
constexpr SystemValue kUnbalanceSystem[] = {
    {71, 6},  // Negative Sequence Voltage
    {72, 7},  // Zero Sequence Voltage
    {73, 8},  // Negative Sequence Current
    {74, 9},  // Zero Sequence Current
    {70, 10}, // Frequency
};

} // namespace

RT4410_PQA_Type06::RT4410_PQA_Type06() : RT4410_PQA_Reader(kPowerEnergy, QStringLiteral("Power & Energy")) {}

qint64 RT4410_PQA_Type06::FixedBlockSize() const
{
    return k06ResultsSize + k06TrendsSize;
}

void RT4410_PQA_Type06::ReadBlocks(const VByteReader& file)
{
    results_ = file.Block(kHeaderSize, k06ResultsSize, TypeText());
    trends_ = file.Block(kHeaderSize + k06ResultsSize, k06TrendsSize, TypeText());
    count_ = ReadCount(file, kHeaderSize, kTrendSamples, QStringLiteral("the sample count"));

    const QString duration = file.Text(kHeaderSize + k06ResultsSize + k06Duration, k06DurationLength);
    durationDays_ = 0.0;
    if (!VDateTime::TryParse(duration, durationDays_)) {
        durationDays_ = 0.0;
        if (!duration.trimmed().isEmpty())
            AddDiagnosticNote(QStringLiteral("%1: the duration \"%2\" is not a time; shown as 0")
                                  .arg(file.FileName(), duration));
    }
}

void RT4410_PQA_Type06::FillBlocks(VPowerQuality& recording) const
{
    const auto result = [&](int index) { return F32At(results_, index * 4); };
    const int first = kTrendSamples - count_;
    ForEachLineChannel([&](int c) {
        for (const Group& group : k06Groups)
            AppendSeries(recording, group.id, c, trends_ + group.offset + c * kArrayBytes, first, count_);
    });
    ForEachLineChannel([&](int c) {
        recording.AddDoubleParameter(84, c, result(k06VoltageRms + c));
        recording.AddDoubleParameter(85, c, result(k06CurrentRms + c));
        for (const PerPhaseTotal& value : k06Totals)
            recording.AddDoubleParameter(value.parameter, c, result(value.first + c));
    });
    if (Wiring().hasNeutral)
        for (const PerPhaseTotal& value : k06Totals)
            recording.AddDoubleParameter(value.parameter, kPhaseSystem, result(value.first + 3));
    recording.AddTimeParameter(86, kPhaseSystem, durationDays_);
}

qint64 RT4410_PQA_UnbalanceReader::FixedBlockSize() const
{
    return kUnbalanceSize;
}

void RT4410_PQA_UnbalanceReader::ReadBlocks(const VByteReader& file)
{
    block_ = file.Block(kHeaderSize, kUnbalanceSize, TypeText());
}

void RT4410_PQA_UnbalanceReader::FillBlocks(VPowerQuality& recording) const
{
    for (const SystemValue& value : kUnbalanceSystem)
        recording.AddDoubleParameter(value.parameter, kPhaseSystem, F32At(block_, value.index * 4));
    const auto channel = [&](int c) {
        recording.AddDoubleParameter(68, c, F32At(block_, (11 + c) * 4));
        recording.AddDoubleParameter(69, c, F32At(block_, (15 + c) * 4));
        recording.AddIntParameter(75, c, I32At(block_, (19 + c) * 4));
        recording.AddIntParameter(76, c, I32At(block_, (23 + c) * 4));
    };
    // The four-channel variant reports one channel beyond the line phases even without a neutral;
    // channel 3 is added once when the neutral step would repeat it.
    const int last = throughPhaseCount_ ? Wiring().phaseCount : Wiring().phaseCount - 1;
    for (int c = 0; c <= last; ++c)
        channel(c);
    if (Wiring().hasNeutral && last < kPhaseNeutral)
        channel(kPhaseNeutral);
}

RT4410_PQA_Type08::RT4410_PQA_Type08() : RT4410_PQA_UnbalanceReader(kUnbalance, false) {}

RT4410_PQA_Type0A::RT4410_PQA_Type0A() : RT4410_PQA_UnbalanceReader(kUnbalanceFourChannels, true) {}
