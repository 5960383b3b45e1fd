#pragma once

#include "import/byte_reader.h"
#include "import/importer.h"

#include <QImage>
#include <cstdint>
#include <memory>
#include <vector>

class VFileBuffer;

// One row of an analyzer's wiring table.
struct VWiringRow {
    std::int32_t code;
    std::int32_t wiringNameId; // key into the wiring names of VPqaNames
    std::int32_t namingKind;   // 1: L1/L2/L3, 2: L12/L23/L31
    std::int32_t phaseCount;
    bool hasNeutral;
};

// "Volt & Ampere & Hertz", ...: the name of a record type, which both analyzers number alike.
QString PqaDataTypeName(std::uint32_t typeCode);

// The frame of both analyzers' .pqa readers: a header (system information, screen picture,
// wiring) and then the blocks of one record type.
//
// Load maps the file once. The analyzer's ReadHeader checks the header and the record type's
// ReadBlocks checks its blocks, queueing what they hold; only when every block has passed does
// the frame add the queue to the recording, so a malformed file adds nothing. Queued series
// point into the mapped file until then: samples are copied once, straight into their series.
class VPqaBlockReader : public VPqaFileImporter {
public:
    ~VPqaBlockReader() override;
    void Load(const QString& fileName) final;
    QImage ScreenPicture() const final { return screen_; }
    std::uint32_t TypeCode() const { return typeCode_; }
    const QString& DataTypeName() const { return dataType_; }

protected:
    explicit VPqaBlockReader(std::uint32_t typeCode);

    // The analyzer: checks the header, sets the recording's system information, the screen
    // picture and the wiring; returns where the record type's blocks start. The recording is
    // dropped when anything later fails, so a reader may set its system information at once.
    virtual qint64 ReadHeader(const VByteReader& file) = 0;
    // The record type: checks its blocks from `offset` and queues what they hold; returns where
    // the bytes the type defines end (after any trailer it has).
    virtual qint64 ReadBlocks(const VByteReader& file, qint64 offset) = 0;

    void UseWiring(const VWiringRow& row);
    const VWiringRow& Wiring() const { return *wiring_; }
    // Line channels 0 to phase count - 1.
    template <typename F>
    void ForEachLineChannel(F&& f) const
    {
        for (int channel = 0; channel < wiring_->phaseCount; ++channel)
            f(channel);
    }
    // The line channels, then the neutral channel 3 when the wiring has one.
    template <typename F>
    void ForEachChannel(F&& f) const
    {
        ForEachLineChannel(f);
        if (wiring_->hasNeutral)
            f(3);
    }
    void SetScreen(QImage screen) { screen_ = std::move(screen); }
    void AddNote(const QString& text);

    // `count` little-endian floats of a checked block, `stride` bytes apart, become the average
    // series of (measurement, phase). The measurement and phase exist even when count is 0.
    void QueueSeries(int measurementId, int phase, const char* floats, qint64 count, qint64 stride = 4);
    // Samples the reader computed.
    void QueueSeries(int measurementId, int phase, std::vector<float> samples);
    void QueueFloat(int parameterId, int phase, float value);
    void QueueInt(int parameterId, int phase, std::int32_t value);
    void QueueTime(int parameterId, int phase, double days);
    void QueueEvent(int type, int phase, QString dateText, QString durationText, float maximum);

private:
    struct Series {
        int measurementId;
        int phase;
        const char* floats; // into the file, or nullptr for `computed`
        qint64 count;
        qint64 stride;
        std::vector<float> computed;
    };
    enum class ParameterKind { Float, Int, Time };
    struct Parameter {
        int id;
        int phase;
        ParameterKind kind;
        double value;
        std::int32_t integer;
    };
    struct Event {
        int type;
        int phase;
        QString dateText;
        QString durationText;
        float maximum;
    };

    void AddQueued(VPowerQuality& recording);
    void ClearQueue();

    std::uint32_t typeCode_;
    QString dataType_;
    const VWiringRow* wiring_ = nullptr;
    QImage screen_;
    std::vector<Series> series_;
    std::vector<Parameter> parameters_;
    std::vector<Event> events_;
};
