// Dip/swell (0x03) and inrush (0x07): channel arrays whose size the file gives, then event
// records.
#include "kls8000_types.h"

#include "model/ids.h"
#include "model/measurement.h"

qint64 KLS8000_PQA_Reader::ReadChannelArrays(const VByteReader& file, qint64 offset, std::int32_t arraySize,
                                           std::uint32_t eventBytes)
{
    if (arraySize < 0)
        file.Fail(QStringLiteral("%1 is %2, a negative size").arg(BlockName(QStringLiteral("channel array size"))).arg(arraySize));
    // The size counts bits: each array takes S/8 bytes and holds S/32 samples, both rounded down.
    const qint64 arrayBytes = arraySize / 8;
    const qint64 samples = arraySize / 32;
    // Always three line channels whatever the wiring, the neutral only where the wiring has one:
    // voltages L1, L2, L3, (N), then currents in the same order.
    const int perQuantity = HasNeutral() ? 4 : 3;
    const qint64 arraysBytes = 2 * perQuantity * arrayBytes;
    file.Require(offset, arraysBytes,
                 BlockName(QStringLiteral("channel arrays (%1 of %2 bytes)").arg(2 * perQuantity).arg(arrayBytes)));

    const QString arrays = BlockName(QStringLiteral("channel array"));
    auto array = [&](int id, int phase, int index) { QueueArray(file, id, phase, offset + index * arrayBytes, samples, arrays); };
    for (int c = 0; c < 3; ++c) {
        array(MeasureId::kVoltageRms, c, c);
        array(MeasureId::kCurrentRms, c, perQuantity + c);
    }
    if (HasNeutral()) {
        array(MeasureId::kVoltageRms, kPhaseNeutral, 3);
        array(MeasureId::kCurrentRms, kPhaseNeutral, perQuantity + 3);
    }
    QueueEvents(file, offset + arraysBytes, eventBytes);
    return offset + arraysBytes + eventBytes;
}

// Dip Swell: i32 S, u32 B, then the arrays and B bytes of events.
template <>
qint64 KLS8000_PQA_Type03::ReadBlocks(const VByteReader& file, qint64 offset)
{
    file.Require(offset, 8, BlockName(QStringLiteral("sizes")));
    return ReadChannelArrays(file, offset + 8, file.I32(offset), file.U32(offset + 4));
}

// Inrush: four words of which the last two are S and B, then as the dip/swell type.
template <>
qint64 KLS8000_PQA_Type07::ReadBlocks(const VByteReader& file, qint64 offset)
{
    file.Require(offset, 16, BlockName(QStringLiteral("sizes")));
    return ReadChannelArrays(file, offset + 16, file.I32(offset + 8), file.U32(offset + 12));
}
