// Record types of results per phase: 0x06 power and energy, 0x08 and 0x0A unbalance.
#include "rt4410_types.h"

#include "model/datetime.h"
#include "model/ids.h"
#include "model/measurement.h"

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
    {ParameterId::kActiveEnergy, 19},
    {ParameterId::kReactiveEnergy, 23},
    {ParameterId::kApparentEnergy, 27},
    {ParameterId::kTruePowerFactor, 31},
    {ParameterId::kDisplacementPowerFactor, 35},
};

// Type 0x06 block B: trend arrays (last n of 300) per channel, then the duration text. The
// power groups hold four channels, the later groups three.
constexpr qint64 k06TrendsSize = 30048;
struct Group {
    int id;
    qint64 offset;
};
constexpr Group k06Groups[] = {
    {MeasureId::kActivePower, 0},
    {MeasureId::kApparentPower, 4800},
    {MeasureId::kReactivePower, 9600},
    {MeasureId::kTruePowerFactor, 14400},
    {MeasureId::kDisplacementPowerFactor, 19200},
    {MeasureId::kVoltageRms, 22800},
    {MeasureId::kCurrentRms, 26400},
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
    {ParameterId::kNegativeSequenceVoltage, 6},
    {ParameterId::kZeroSequenceVoltage, 7},
    {ParameterId::kNegativeSequenceCurrent, 8},
    {ParameterId::kZeroSequenceCurrent, 9},
    {ParameterId::kFrequency, 10},
};

} // namespace

template <>
qint64 RT4410_PQA_Type06::ReadBlocks(const VByteReader& file, qint64 offset)
{
    const char* results = Blocks(file, offset, k06ResultsSize + k06TrendsSize);
    const char* trends = results + k06ResultsSize;
    const int count = ReadCount(file, offset, kTrendSamples, QStringLiteral("the sample count"));

    const QString duration = file.Text(offset + k06ResultsSize + k06Duration, k06DurationLength);
    double durationDays = 0.0;
    if (!VDateTime::TryParse(duration, durationDays)) {
        durationDays = 0.0;
        if (!duration.trimmed().isEmpty())
            AddNote(QStringLiteral("%1: the duration \"%2\" is not a time; shown as 0").arg(file.FileName(), duration));
    }

    const auto result = [&](int index) { return F32At(results, index * 4); };
    ForEachLineChannel([&](int c) {
        for (const Group& group : k06Groups)
            QueueLast(group.id, c, trends + group.offset + c * kArrayBytes, kTrendSamples, count);
    });
    ForEachLineChannel([&](int c) {
        QueueFloat(ParameterId::kPowerVoltageRms, c, result(k06VoltageRms + c));
        QueueFloat(ParameterId::kPowerCurrentRms, c, result(k06CurrentRms + c));
        for (const PerPhaseTotal& value : k06Totals)
            QueueFloat(value.parameter, c, result(value.first + c));
    });
    if (Wiring().hasNeutral)
        for (const PerPhaseTotal& value : k06Totals)
            QueueFloat(value.parameter, kPhaseSystem, result(value.first + 3));
    QueueTime(ParameterId::kDuration, kPhaseSystem, durationDays);
    return offset + k06ResultsSize + k06TrendsSize;
}

qint64 RT4410_PQA_Reader::ReadUnbalanceBlocks(const VByteReader& file, qint64 offset, bool throughPhaseCount)
{
    const char* block = Blocks(file, offset, kUnbalanceSize);
    for (const SystemValue& value : kUnbalanceSystem)
        QueueFloat(value.parameter, kPhaseSystem, F32At(block, value.index * 4));
    const auto channel = [&](int c) {
        QueueFloat(ParameterId::kVoltageRms, c, F32At(block, (11 + c) * 4));
        QueueFloat(ParameterId::kCurrentRms, c, F32At(block, (15 + c) * 4));
        QueueInt(ParameterId::kVoltageAngle, c, I32At(block, (19 + c) * 4));
        QueueInt(ParameterId::kCurrentAngle, c, I32At(block, (23 + c) * 4));
    };
    // The four-channel variant reports one channel beyond the line phases even without a neutral;
    // channel 3 is added once when the neutral step would repeat it.
    const int last = throughPhaseCount ? Wiring().phaseCount : Wiring().phaseCount - 1;
    for (int c = 0; c <= last; ++c)
        channel(c);
    if (Wiring().hasNeutral && last < kPhaseNeutral)
        channel(kPhaseNeutral);
    return offset + kUnbalanceSize;
}

template <>
qint64 RT4410_PQA_Type08::ReadBlocks(const VByteReader& file, qint64 offset)
{
    return ReadUnbalanceBlocks(file, offset, false);
}

template <>
qint64 RT4410_PQA_Type0A::ReadBlocks(const VByteReader& file, qint64 offset)
{
    return ReadUnbalanceBlocks(file, offset, true);
}
