// The KLS8000 record types that hold plain series and single values: 0x02, 0x05, 0x06, 0x08,
// 0x09 and 0x0B. Offsets are from the start of each block; arrays are 32-bit floats.
#include "kls8000_types.h"

#include "model/ids.h"
#include "model/measurement.h"
#include "model/names.h"

namespace {

constexpr qint64 kSeriesLength = 600;
constexpr qint64 kArrayBytes = kSeriesLength * 4;
// The series of four channels of one quantity lie one after the other.
constexpr qint64 kGroupBytes = 4 * kArrayBytes;

struct GroupPlace {
    int measurementId;
    qint64 offset;
};

float Word(const char* block, qint64 index)
{
    return FloatAt(block, index);
}

} // namespace

// Volt & Ampere & Hertz: one block of 60104 bytes, u32 n at 100, the first n of each array valid.
template <>
qint64 KLS8000_PQA_Type02::ReadBlocks(const VByteReader& file, qint64 offset)
{
    constexpr qint64 kBlockBytes = 60104;
    constexpr GroupPlace kGroups[] = {{MeasureId::kVoltageRms, 104}, {MeasureId::kVoltagePeak, 9704}, {MeasureId::kVoltageCrestFactor, 19304}, {MeasureId::kCurrentRms, 28904}, {MeasureId::kCurrentPeak, 38504}, {MeasureId::kCurrentCrestFactor, 48104}};
    constexpr qint64 kFrequency = 57704;

    file.Require(offset, kBlockBytes, BlockName(QStringLiteral("data block")));
    const qint64 n = file.U32(offset + 100);
    CheckCount(file, n, kSeriesLength, QStringLiteral("sample count"));
    const QString arrays = BlockName(QStringLiteral("series"));
    auto channelGroups = [&](int channel) {
        for (const GroupPlace& group : kGroups)
            QueueArray(file, group.measurementId, channel, offset + group.offset + channel * kArrayBytes, n, arrays);
    };
    for (int c = 0; c < LinePhaseCount(); ++c)
        channelGroups(c);
    QueueArray(file, MeasureId::kFrequency, kPhaseSystem, offset + kFrequency, n, arrays);
    if (HasNeutral())
        channelGroups(kPhaseNeutral);
    return offset + kBlockBytes;
}

// Transients: u32 T, then T blocks of four channels of 600 samples, all valid.
template <>
qint64 KLS8000_PQA_Type05::ReadBlocks(const VByteReader& file, qint64 offset)
{
    constexpr qint64 kTransientBytes = 4 * kArrayBytes;
    // Transient t becomes measurement 5001 + t, and the transient ids end at 10000.
    constexpr qint64 kMostTransients = VPqaTypes::kTransientLast - VPqaTypes::kTransientFirst;

    file.Require(offset, 4, BlockName(QStringLiteral("transient count")));
    const qint64 count = file.U32(offset);
    CheckCount(file, count, kMostTransients, QStringLiteral("transient count"));
    const qint64 first = offset + 4;
    file.Require(first, count * kTransientBytes,
                 BlockName(QStringLiteral("transients (%1 of %2 bytes)").arg(count).arg(kTransientBytes)));
    const QString arrays = BlockName(QStringLiteral("transient"));
    for (qint64 t = 0; t < count; ++t)
        for (int c : Channels())
            QueueArray(file, int(MeasureId::kFirstTransient + t), c, first + t * kTransientBytes + c * kArrayBytes, kSeriesLength, arrays);
    return first + count * kTransientBytes;
}

// Power & Energy: block A of 48 words (energies, powers), block B of 76804 bytes with u32 n at
// 0 and groups of four arrays (L1, L2, L3, total), the first n valid.
template <>
qint64 KLS8000_PQA_Type06::ReadBlocks(const VByteReader& file, qint64 offset)
{
    constexpr qint64 kResultBytes = 192;
    constexpr qint64 kSeriesBytes = 76804;
    constexpr GroupPlace kLineGroups[] = {{MeasureId::kActivePower, 4},      {MeasureId::kApparentPower, 9604}, {MeasureId::kReactivePower, 19204}, {MeasureId::kTruePowerFactor, 28804},
                                          {MeasureId::kDisplacementPowerFactor, 38404}, {MeasureId::kVoltageRms, 57604}, {MeasureId::kCurrentRms, 67204},  {MeasureId::kTangentPhi, 48004}};
    // The totals of channel 3; there is no system displacement factor.
    constexpr GroupPlace kTotalGroups[] = {{MeasureId::kActivePower, 4}, {MeasureId::kApparentPower, 9604}, {MeasureId::kReactivePower, 19204}, {MeasureId::kTruePowerFactor, 28804}, {MeasureId::kTangentPhi, 48004}};

    const char* a = file.Block(offset, kResultBytes, BlockName(QStringLiteral("results block")));
    const qint64 b = offset + kResultBytes;
    file.Require(b, kSeriesBytes, BlockName(QStringLiteral("series block")));
    const qint64 n = file.U32(b);
    CheckCount(file, n, kSeriesLength, QStringLiteral("sample count"));

    const QString arrays = BlockName(QStringLiteral("series"));
    for (int c = 0; c < LinePhaseCount(); ++c)
        for (const GroupPlace& group : kLineGroups)
            QueueArray(file, group.measurementId, c, b + group.offset + c * kArrayBytes, n, arrays);
    if (HasNeutral())
        for (const GroupPlace& group : kTotalGroups)
            QueueArray(file, group.measurementId, kPhaseSystem, b + group.offset + 3 * kArrayBytes, n, arrays);

    for (int c = 0; c < LinePhaseCount(); ++c) {
        QueueFloat(ParameterId::kPowerVoltageRms, c, Word(a, c));
        QueueFloat(ParameterId::kPowerCurrentRms, c, Word(a, 3 + c));
        QueueFloat(ParameterId::kKls8000Unnamed, c, Word(a, 23 + 6 * c));
        QueueFloat(ParameterId::kActiveEnergy, c, Word(a, 6 + c));
        QueueFloat(ParameterId::kReactiveEnergy, c, Word(a, 14 + c));
        QueueFloat(ParameterId::kApparentEnergy, c, Word(a, 10 + c));
        QueueFloat(ParameterId::kActivePower, c, Word(a, 19 + 6 * c));
        QueueFloat(ParameterId::kReactivePower, c, Word(a, 20 + 6 * c));
        QueueFloat(ParameterId::kApparentPower, c, Word(a, 21 + 6 * c));
    }
    if (HasNeutral()) {
        QueueFloat(ParameterId::kActiveEnergy, kPhaseSystem, Word(a, 9));
        QueueFloat(ParameterId::kReactiveEnergy, kPhaseSystem, Word(a, 17));
        QueueFloat(ParameterId::kApparentEnergy, kPhaseSystem, Word(a, 13));
        QueueFloat(ParameterId::kActivePower, kPhaseSystem, Word(a, 37));
        QueueFloat(ParameterId::kReactivePower, kPhaseSystem, Word(a, 38));
        QueueFloat(ParameterId::kApparentPower, kPhaseSystem, Word(a, 39));
    }
    return b + kSeriesBytes;
}

// Unbalance: 25 words. Unlike the RT4410 file, the angles are floats here.
template <>
qint64 KLS8000_PQA_Type08::ReadBlocks(const VByteReader& file, qint64 offset)
{
    const char* w = file.Block(offset, 100, BlockName(QStringLiteral("data block")));
    QueueFloat(ParameterId::kNegativeSequenceVoltage, kPhaseSystem, Word(w, 1));
    QueueFloat(ParameterId::kZeroSequenceVoltage, kPhaseSystem, Word(w, 2));
    QueueFloat(ParameterId::kNegativeSequenceCurrent, kPhaseSystem, Word(w, 3));
    QueueFloat(ParameterId::kZeroSequenceCurrent, kPhaseSystem, Word(w, 4));
    QueueFloat(ParameterId::kFrequency, kPhaseSystem, Word(w, 0));
    for (int c : Channels()) {
        QueueFloat(ParameterId::kVoltageRms, c, Word(w, 5 + c));
        QueueFloat(ParameterId::kCurrentRms, c, Word(w, 9 + c));
        QueueFloat(ParameterId::kVoltageAngle, c, Word(w, 13 + c));
        QueueFloat(ParameterId::kCurrentAngle, c, Word(w, 17 + c));
    }
    return offset + 100;
}

// Flicker: Pst 1 min, 10 min and 2 h per line phase, u32 n at 36, arrays from 40.
template <>
qint64 KLS8000_PQA_Type09::ReadBlocks(const VByteReader& file, qint64 offset)
{
    const char* w = file.Block(offset, 7240, BlockName(QStringLiteral("data block")));
    const qint64 n = file.U32(offset + 36);
    CheckCount(file, n, kSeriesLength, QStringLiteral("sample count"));
    const QString arrays = BlockName(QStringLiteral("series"));
    for (int c = 0; c < LinePhaseCount(); ++c)
        QueueArray(file, MeasureId::kFlicker, c, offset + 40 + c * kArrayBytes, n, arrays);
    for (int c = 0; c < LinePhaseCount(); ++c) {
        QueueFloat(ParameterId::kPst1Min, c, Word(w, c));
        QueueFloat(ParameterId::kPst10Min, c, Word(w, 3 + c));
        QueueFloat(ParameterId::kPst2H, c, Word(w, 6 + c));
    }
    return offset + 7240;
}

// Scope: block A of 9 words (frequency, RMS values), block B of 600-sample waveforms, all valid.
template <>
qint64 KLS8000_PQA_Type0B::ReadBlocks(const VByteReader& file, qint64 offset)
{
    constexpr qint64 kResultBytes = 36;
    constexpr qint64 kCurrents = kGroupBytes;

    const char* a = file.Block(offset, kResultBytes, BlockName(QStringLiteral("results block")));
    const qint64 b = offset + kResultBytes;
    file.Require(b, 2 * kGroupBytes, BlockName(QStringLiteral("waveform block")));
    const QString arrays = BlockName(QStringLiteral("waveform"));
    auto channel = [&](int c) {
        QueueArray(file, MeasureId::kVoltageTrend, c, b + c * kArrayBytes, kSeriesLength, arrays);
        QueueArray(file, MeasureId::kCurrentTrend, c, b + kCurrents + c * kArrayBytes, kSeriesLength, arrays);
        QueueFloat(ParameterId::kVoltageRms, c, Word(a, 1 + c));
        QueueFloat(ParameterId::kCurrentRms, c, Word(a, 5 + c));
    };
    for (int c = 0; c < LinePhaseCount(); ++c)
        channel(c);
    QueueFloat(ParameterId::kFrequency, kPhaseSystem, Word(a, 0));
    if (HasNeutral())
        channel(kPhaseNeutral);
    return b + 2 * kGroupBytes;
}
