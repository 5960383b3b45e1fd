#pragma once

#include "import/pqa_reader.h"
#include "kls8000_header.h"

#include <QByteArrayView>
#include <cstdint>
#include <vector>

namespace KLS8000 {

// The 48-byte event record of record types 0x03, 0x07 and 0x14: i32 phase at 4, i32 event type
// at 8 (taken unchanged), f32 maximum at 16, i32 Unix seconds (universal time) at 20, i32
// duration in milliseconds at 40.
constexpr qint64 kEventRecordSize = 48;

// The duration as the event list shows it: seconds in the shortest text that reads back to the
// same number, with "." whatever the user's settings ("2.5 Seconds", "1 Seconds").
QString DurationText(std::int32_t milliseconds);

// The chunks of a PNG file (signature already checked) run to an IEND chunk that ends exactly
// at the end of `png`: a length field that is off by a byte shows here, not as a shifted file.
bool PngEndsAtItsLength(QByteArrayView png);

} // namespace KLS8000

// What every KLS8000 record type shares: the 40-byte header with the PNG screen picture, the
// wiring, and the checks and event records of the types' blocks.
class KLS8000_PQA_Reader : public VPqaBlockReader {
public:
    std::uint32_t RecordType() const { return TypeCode(); }

protected:
    explicit KLS8000_PQA_Reader(std::uint32_t code) : VPqaBlockReader(code) {}

    qint64 ReadHeader(const VByteReader& file) final;

    int LinePhaseCount() const { return Wiring().phaseCount; }
    bool HasNeutral() const { return Wiring().hasNeutral; }
    // The line channels of the wiring, then the neutral (3) when it has one.
    std::vector<int> Channels() const;

    // "record type 0x02 <what>", to name a block in messages.
    QString BlockName(const QString& what) const;
    // A sample or record count from the file that must not exceed what its block holds.
    void CheckCount(const VByteReader& file, qint64 count, qint64 limit, const QString& what) const;
    // `count` floats at `offset`, checked as one block named `what`, as the series of (id, phase).
    void QueueArray(const VByteReader& file, int measurementId, int phase, qint64 offset, qint64 count,
                    const QString& what);
    // `bytes` bytes of 48-byte event records at `offset` (a partial last record is not read).
    void QueueEvents(const VByteReader& file, qint64 offset, qint64 bytes);
    // The channel arrays and event records of the dip/swell and inrush types, from `offset`.
    // Returns where the event records end.
    qint64 ReadChannelArrays(const VByteReader& file, qint64 offset, std::int32_t arraySize, std::uint32_t eventBytes);
};
