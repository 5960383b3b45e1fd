#pragma once

#include "byte_reader.h"
#include "importer.h"
#include "kls8000_header.h"

#include <QImage>
#include <cstdint>
#include <vector>

namespace KLS8000 {

// The 48-byte event record of record types 0x03, 0x07 and 0x14.
struct EventRecord {
    std::int32_t phase = 0;      // offset 4
    std::int32_t type = 0;       // 8: event type, taken unchanged
    float maximum = 0.0f;        // 16
    std::int32_t time = 0;       // 20: Unix seconds, universal time
    std::int32_t durationMs = 0; // 40
};
constexpr qint64 kEventRecordSize = 48;

// The duration as the event list shows it: seconds in the shortest text that reads back to the
// same number, with "." whatever the user's settings ("2.5 Seconds", "1 Seconds").
QString DurationText(std::int32_t milliseconds);

} // namespace KLS8000

// What every KLS8000 record type shares: the load sequence (header, screen picture, wiring,
// the type's blocks) and a Fill that moves the decoded blocks into the recording in the order
// the type's reader queued them.
class KLS8000_PQA_Reader : public VPqaFileImporter {
public:
    bool Load(const QString& fileName) final;
    QImage ScreenPicture() const final { return picture_; }
    void Fill(VPowerQuality* recording) override;
    std::uint32_t RecordType() const { return code_; }

protected:
    explicit KLS8000_PQA_Reader(std::uint32_t code) : code_(code) {}

    // Decodes the type's blocks, which start at `offset`, and queues what Fill adds.
    virtual void ReadBlocks(const VByteReader& file, qint64 offset) = 0;

    // The wiring row of the file being loaded.
    const KLS8000_WiringInfo& Wiring() const { return *wiring_; }
    int LinePhaseCount() const { return wiring_->phaseCount; }
    bool HasNeutral() const { return wiring_->hasNeutral; }
    // The line channels of the wiring, then the neutral (3) when it has one.
    std::vector<int> Channels() const;

    // "record type 0x02 <what>", to name a block in messages.
    QString BlockName(const QString& what) const;
    // A sample or record count from the file that must not exceed what its block holds.
    void CheckCount(const VByteReader& file, qint64 count, qint64 limit, const QString& what) const;
    // `count` floats at `offset`, bounds-checked as one block named `what`.
    static std::vector<float> Floats(const VByteReader& file, qint64 offset, qint64 count, const QString& what);

    void QueueSeries(int measurementId, int phase, std::vector<float> samples);
    void QueueDouble(int parameterId, int phase, float value);
    void QueueInt(int parameterId, int phase, std::int32_t value);
    // `bytes` bytes of 48-byte event records at `offset` (a partial last record is not read).
    void QueueEvents(const VByteReader& file, qint64 offset, qint64 bytes);
    // The channel arrays and event records of the dip/swell and inrush types, from `offset`.
    void ReadChannelArrays(const VByteReader& file, qint64 offset, std::int32_t arraySize, std::uint32_t eventBytes);

private:
    struct Series {
        int measurementId;
        int phase;
        std::vector<float> samples;
    };
    struct Parameter {
        int id;
        int phase;
        bool isInteger;
        float value;
        std::int32_t integer;
    };

    void Clear();

    std::uint32_t code_;
    const KLS8000_WiringInfo* wiring_ = &KLS8000_WiringInfo::Rows().front();
    QImage picture_;
    std::vector<Series> series_;
    std::vector<Parameter> parameters_;
    std::vector<KLS8000::EventRecord> events_;
};
