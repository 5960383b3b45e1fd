/*
 * Implements the shared frame of the .pqa block readers: Load clears earlier state, maps the file
 * through VFileBuffer, runs the derived ReadHeader and ReadBlocks, notes any unread trailing
 * bytes, then moves the queued items into the recording. The Queue methods only append to three
 * vectors. AddQueued drains them in order (series, then parameters, then events), and ClearQueue
 * empties them. File-backed series hold raw pointers into the mapped bytes, so they must be added
 * while the buffer is alive; Load does this before it returns.
 */
#include "pqa_reader.h"

#include "import/file_buffer.h"
#include "model/power_quality.h"

#include <cstring>

// Display name of a record type code. 0x08 and 0x0A both give "Unbalance", and an unknown code
// gives an empty string.
QString PqaDataTypeName(std::uint32_t typeCode)
{
    switch (typeCode) {
    case 0x02:
        return QStringLiteral("Volt & Ampere & Hertz");
    case 0x03:
        return QStringLiteral("Dip Swell");
    case 0x04:
        return QStringLiteral("Harmonics");
    case 0x05:
        return QStringLiteral("Transients");
    case 0x06:
        return QStringLiteral("Power & Energy");
    case 0x07:
        return QStringLiteral("Inrush");
    case 0x08:
    case 0x0A:
        return QStringLiteral("Unbalance");
    case 0x09:
        return QStringLiteral("Flicker");
    case 0x0B:
        return QStringLiteral("Scope");
    case 0x14:
        return QStringLiteral("Monitor");
    default:
        return {};
    }
}

// The name is looked up once here, so a reader built with an unknown code keeps an empty data type
// name.
VPqaBlockReader::VPqaBlockReader(std::uint32_t typeCode) : typeCode_(typeCode), dataType_(PqaDataTypeName(typeCode)) {}

VPqaBlockReader::~VPqaBlockReader() = default;

void VPqaBlockReader::Load(const QString& fileName)
{
    // Starts from a clean state: a queue left behind when an earlier Load threw, the wiring
    // pointer and the screen are all cleared before reading.
    ResetRecording();
    ClearQueue();
    wiring_ = nullptr;
    screen_ = QImage();

    // The buffer lives until Load returns, which covers AddQueued reading the series that point
    // into it.
    const VFileBuffer buffer(fileName);
    const VByteReader file(buffer.Data(), buffer.Size(), buffer.DisplayName());
    ReportProgress(0, file.Size());
    const qint64 blocks = ReadHeader(file);
    // ReadBlocks returns where the type's bytes end. For example, an end of 1000 in a 1003-byte
    // file notes that 3 bytes were not read.
    const qint64 end = ReadBlocks(file, blocks);
    if (end < file.Size()) {
        // A padded or relabelled file must not open silently as something it is not.
        const qint64 extra = file.Size() - end;
        AddNote(QStringLiteral("%1: %2 %3 after the last block of record type 0x%4 (%5) %6 not read")
                    .arg(file.FileName(), QString::number(extra), extra == 1 ? QStringLiteral("byte") : QStringLiteral("bytes"),
                         QString::number(typeCode_, 16).toUpper().rightJustified(2, QLatin1Char('0')), dataType_,
                         extra == 1 ? QStringLiteral("was") : QStringLiteral("were")));
    }

    // Reached only when ReadHeader and ReadBlocks both returned, so nothing is queued into the
    // recording for a file that failed a check.
    VPowerQuality& recording = *Recording();
    recording.SetBinaryRecording(true);
    AddQueued(recording);
    ReportProgress(file.Size(), file.Size());
}

void VPqaBlockReader::UseWiring(const VWiringRow& row)
{
    // Only the address is kept, so the row must outlive this reader's use of it; the static wiring
    // tables do. ForEachChannel and Wiring dereference it, so this must be called before them.
    wiring_ = &row;
    SetNamingKind(row.namingKind);
    SetPhaseCount(row.phaseCount);
    SetWiring(row.wiringNameId);
    SetHasNeutral(row.hasNeutral);
}

void VPqaBlockReader::AddNote(const QString& text)
{
    AddDiagnostic({VImportDiagnostic::Kind::Note, -1, text});
}

void VPqaBlockReader::QueueSeries(int measurementId, int phase, const char* floats, qint64 count, qint64 stride)
{
    // File-backed series store only the pointer, count and stride; their bytes are read later, in
    // AddQueued.
    series_.push_back({measurementId, phase, floats, count, stride, {}});
}

void VPqaBlockReader::QueueSeries(int measurementId, int phase, std::vector<float> samples)
{
    const auto count = qint64(samples.size());
    // The stride of 4 is never used for computed samples, because AddQueued takes the vector
    // branch whenever floats is nullptr.
    series_.push_back({measurementId, phase, nullptr, count, 4, std::move(samples)});
}

void VPqaBlockReader::QueueFloat(int parameterId, int phase, float value)
{
    // Each parameter kind fills only its own field and leaves the other at zero.
    parameters_.push_back({parameterId, phase, ParameterKind::Float, double(value), 0});
}

void VPqaBlockReader::QueueInt(int parameterId, int phase, std::int32_t value)
{
    parameters_.push_back({parameterId, phase, ParameterKind::Int, 0.0, value});
}

void VPqaBlockReader::QueueTime(int parameterId, int phase, double days)
{
    parameters_.push_back({parameterId, phase, ParameterKind::Time, days, 0});
}

void VPqaBlockReader::QueueEvent(int type, int phase, QString dateText, QString durationText, float maximum)
{
    events_.push_back({type, phase, std::move(dateText), std::move(durationText), maximum});
}

void VPqaBlockReader::AddQueued(VPowerQuality& recording)
{
    for (Series& queued : series_) {
        VValues& series = *recording.Series(queued.measurementId, queued.phase, VStatistic::Average);
        if (queued.floats) {
            series.Reserve(int(queued.count));
            for (qint64 i = 0; i < queued.count; ++i) {
                // The arrays are not 4-byte aligned in the files.
                float sample;
                // Sample i is read at i * stride. With a stride of 12 this reads bytes 0, 12, 24
                // and so on, taking one field out of each triple.
                std::memcpy(&sample, queued.floats + i * queued.stride, 4);
                series.Append(double(sample));
            }
        } else {
            series.AddSamples(queued.computed.data(), int(queued.computed.size()));
        }
    }
    for (const Parameter& parameter : parameters_) {
        switch (parameter.kind) {
        case ParameterKind::Float:
            // The value was widened from float in QueueFloat, so narrowing it here gives back the
            // queued value exactly.
            recording.AddDoubleParameter(parameter.id, parameter.phase, float(parameter.value));
            break;
        case ParameterKind::Int:
            recording.AddIntParameter(parameter.id, parameter.phase, parameter.integer);
            break;
        case ParameterKind::Time:
            recording.AddTimeParameter(parameter.id, parameter.phase, parameter.value);
            break;
        }
    }
    for (const Event& event : events_)
        recording.AddEvent(event.type, event.phase, event.dateText, event.durationText, event.maximum);
    // Emptying the queue after adding stops the same items from being added twice.
    ClearQueue();
}

void VPqaBlockReader::ClearQueue()
{
    series_.clear();
    parameters_.clear();
    events_.clear();
}
