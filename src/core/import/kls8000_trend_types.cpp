// The KLS8000 record types that hold plain series and single values: 0x02, 0x05, 0x06, 0x08,
// 0x09 and 0x0B. Offsets are from the start of each block; arrays are 32-bit floats.
#include "kls8000_types.h"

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
void KLS8000_PQA_Type02::ReadBlocks(const VByteReader& file, qint64 offset)
{
    constexpr qint64 kBlockBytes = 60104;
    constexpr GroupPlace kGroups[] = {{1, 104}, {3, 9704}, {4, 19304}, {5, 28904}, {7, 38504}, {8, 48104}};
    constexpr qint64 kFrequency = 57704;

    file.Require(offset, kBlockBytes, BlockName(QStringLiteral("data block")));
    const qint64 n = file.U32(offset + 100);
    CheckCount(file, n, kSeriesLength, QStringLiteral("sample count"));
    const QString arrays = BlockName(QStringLiteral("series"));
    auto channelGroups = [&](int channel) {
        for (const GroupPlace& group : kGroups)
            QueueSeries(group.measurementId, channel,
                        Floats(file, offset + group.offset + channel * kArrayBytes, n, arrays));
    };
    for (int c = 0; c < LinePhaseCount(); ++c)
        channelGroups(c);
    QueueSeries(18, kPhaseSystem, Floats(file, offset + kFrequency, n, arrays));
    if (HasNeutral())
        channelGroups(kPhaseNeutral);
}

// Transients: u32 T, then T blocks of four channels of 600 samples, all valid.
template <>
void KLS8000_PQA_Type05::ReadBlocks(const VByteReader& file, qint64 offset)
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
            QueueSeries(int(5001 + t), c, Floats(file, first + t * kTransientBytes + c * kArrayBytes, kSeriesLength, arrays));
}

// Power & Energy: block A of 48 words (energies, powers), block B of 76804 bytes with u32 n at
// 0 and groups of four arrays (L1, L2, L3, total), the first n valid.
template <>
void KLS8000_PQA_Type06::ReadBlocks(const VByteReader& file, qint64 offset)
{
    constexpr qint64 kResultBytes = 192;
    constexpr qint64 kSeriesBytes = 76804;
    constexpr GroupPlace kLineGroups[] = {{9, 4},      {10, 9604}, {11, 19204}, {12, 28804},
                                          {13, 38404}, {1, 57604}, {5, 67204},  {50009, 48004}};
    // The totals of channel 3; there is no system displacement factor.
    constexpr GroupPlace kTotalGroups[] = {{9, 4}, {10, 9604}, {11, 19204}, {12, 28804}, {50009, 48004}};

    const char* a = file.Block(offset, kResultBytes, BlockName(QStringLiteral("results block")));
    const qint64 b = offset + kResultBytes;
    file.Require(b, kSeriesBytes, BlockName(QStringLiteral("series block")));
    const qint64 n = file.U32(b);
    CheckCount(file, n, kSeriesLength, QStringLiteral("sample count"));

    const QString arrays = BlockName(QStringLiteral("series"));
    for (int c = 0; c < LinePhaseCount(); ++c)
        for (const GroupPlace& group : kLineGroups)
            QueueSeries(group.measurementId, c, Floats(file, b + group.offset + c * kArrayBytes, n, arrays));
    if (HasNeutral())
        for (const GroupPlace& group : kTotalGroups)
            QueueSeries(group.measurementId, kPhaseSystem, Floats(file, b + group.offset + 3 * kArrayBytes, n, arrays));

    for (int c = 0; c < LinePhaseCount(); ++c) {
        QueueDouble(84, c, Word(a, c));
        QueueDouble(85, c, Word(a, 3 + c));
        QueueDouble(102, c, Word(a, 23 + 6 * c));
        QueueDouble(79, c, Word(a, 6 + c));
        QueueDouble(80, c, Word(a, 14 + c));
        QueueDouble(81, c, Word(a, 10 + c));
        QueueDouble(95, c, Word(a, 19 + 6 * c));
        QueueDouble(96, c, Word(a, 20 + 6 * c));
        QueueDouble(97, c, Word(a, 21 + 6 * c));
    }
    if (HasNeutral()) {
        QueueDouble(79, kPhaseSystem, Word(a, 9));
        QueueDouble(80, kPhaseSystem, Word(a, 17));
        QueueDouble(81, kPhaseSystem, Word(a, 13));
        QueueDouble(95, kPhaseSystem, Word(a, 37));
        QueueDouble(96, kPhaseSystem, Word(a, 38));
        QueueDouble(97, kPhaseSystem, Word(a, 39));
    }
}

// Unbalance: 25 words. Unlike the RT4410 file, the angles are floats here.
template <>
void KLS8000_PQA_Type08::ReadBlocks(const VByteReader& file, qint64 offset)
{
    const char* w = file.Block(offset, 100, BlockName(QStringLiteral("data block")));
    QueueDouble(71, kPhaseSystem, Word(w, 1));
    QueueDouble(72, kPhaseSystem, Word(w, 2));
    QueueDouble(73, kPhaseSystem, Word(w, 3));
    QueueDouble(74, kPhaseSystem, Word(w, 4));
    QueueDouble(70, kPhaseSystem, Word(w, 0));
    for (int c : Channels()) {
        QueueDouble(68, c, Word(w, 5 + c));
        QueueDouble(69, c, Word(w, 9 + c));
        QueueDouble(75, c, Word(w, 13 + c));
        QueueDouble(76, c, Word(w, 17 + c));
    }
}

// Flicker: Pst 1 min, 10 min and 2 h per line phase, u32 n at 36, arrays from 40.
template <>
void KLS8000_PQA_Type09::ReadBlocks(const VByteReader& file, qint64 offset)
{
    const char* w = file.Block(offset, 7240, BlockName(QStringLiteral("data block")));
    const qint64 n = file.U32(offset + 36);
    CheckCount(file, n, kSeriesLength, QStringLiteral("sample count"));
    const QString arrays = BlockName(QStringLiteral("series"));
    for (int c = 0; c < LinePhaseCount(); ++c)
        QueueSeries(19, c, Floats(file, offset + 40 + c * kArrayBytes, n, arrays));
    for (int c = 0; c < LinePhaseCount(); ++c) {
        QueueDouble(99, c, Word(w, c));
        QueueDouble(100, c, Word(w, 3 + c));
        QueueDouble(101, c, Word(w, 6 + c));
    }
}

// Scope: block A of 9 words (frequency, RMS values), block B of 600-sample waveforms, all valid.
template <>
void KLS8000_PQA_Type0B::ReadBlocks(const VByteReader& file, qint64 offset)
{
    constexpr qint64 kResultBytes = 36;
    constexpr qint64 kCurrents = kGroupBytes;

    const char* a = file.Block(offset, kResultBytes, BlockName(QStringLiteral("results block")));
    const qint64 b = offset + kResultBytes;
    file.Require(b, 2 * kGroupBytes, BlockName(QStringLiteral("waveform block")));
    const QString arrays = BlockName(QStringLiteral("waveform"));
    auto channel = [&](int c) {
        QueueSeries(34, c, Floats(file, b + c * kArrayBytes, kSeriesLength, arrays));
        QueueSeries(35, c, Floats(file, b + kCurrents + c * kArrayBytes, kSeriesLength, arrays));
        QueueDouble(68, c, Word(a, 1 + c));
        QueueDouble(69, c, Word(a, 5 + c));
    };
    for (int c = 0; c < LinePhaseCount(); ++c)
        channel(c);
    QueueDouble(70, kPhaseSystem, Word(a, 0));
    if (HasNeutral())
        channel(kPhaseNeutral);
}
