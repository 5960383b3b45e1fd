/*
 * Implements the load sequence shared by the KLS8000 record types. Load reads the header, checks
 * the record type and PNG signature, finds the wiring row and decodes the screen picture, then
 * calls the type's ReadBlocks, which queues series, parameters and event records through the Queue
 * helpers. Load then sets the recording's wiring and nominal values and calls Fill, which hands
 * each queue to the recording in queued order and empties it. ReadBlocks uses the wiring row, so
 * wiring_ is set before it runs.
 */
#include "kls8000_reader.h"

#include "file_buffer.h"
#include "model/datetime.h"

#include <charconv>
#include <cstring>

namespace KLS8000 {

QString DurationText(std::int32_t milliseconds)
{
    // Division, not a product with 0.001, so that 9 ms reads "0.009" and not "0.009000000000000001".
    // Every value of 32-bit milliseconds fits the fixed notation, which never switches to an
    // exponent the way the general one would for large whole seconds.
    const double seconds = double(milliseconds) / 1000.0;
    char buffer[32];
    // With fixed format and no precision, to_chars writes the shortest digits that round-trip,
    // e.g. 2500 ms gives 2.5 and "2.5 Seconds".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    return QString::fromLatin1(buffer, int(result.ptr - buffer)) + QStringLiteral(" Seconds");
}

} // namespace KLS8000

bool KLS8000_PQA_Reader::Load(const QString& fileName)
{
    const VFileBuffer buffer(fileName);
    const VByteReader file(buffer.Data(), buffer.Size(), buffer.DisplayName());
    // Clearing here drops the picture and queues of an earlier Load, so a reused reader does not
    // mix in the previous file's data.
    ResetRecording();
    Clear();
    ReportProgress(0, file.Size());

    const KLS8000::Header header = KLS8000::Header::Read(file);
    if (header.recordType != code_ || !KLS8000::HasPngSignature(file))
        file.Fail(QStringLiteral("not a KLS8000 recording of %1").arg(KLS8000::TypeName(code_)));

    // The layout of some types depends on the neutral, so the wiring is needed before the blocks.
    wiring_ = KLS8000_WiringInfo::Find(header.wiringCode);
    if (!wiring_) {
        // wiring_ is pointed at the first row before failing, so Wiring, LinePhaseCount and
        // HasNeutral, which dereference it, never see null.
        wiring_ = &KLS8000_WiringInfo::Rows().front();
        file.Fail(QStringLiteral("wiring code %1 is not a KLS8000 wiring (1 to 10)").arg(header.wiringCode));
    }

    const QString pictureName = QStringLiteral("the screen picture");
    // Block checks that pictureLength bytes exist at kPictureOffset before the image decoder reads
    // them.
    const char* png = file.Block(KLS8000::kPictureOffset, header.pictureLength, pictureName);
    if (!picture_.loadFromData(QByteArrayView(png, qsizetype(header.pictureLength)), "PNG"))
        file.Fail(QStringLiteral("the screen picture (%1 bytes at offset %2) is not a readable PNG image")
                      .arg(header.pictureLength)
                      .arg(KLS8000::kPictureOffset));

    ReadBlocks(file, header.DataOffset());

    VPowerQuality* recording = Recording();
    recording->SetScreenPng(picture_);
    SetNamingKind(wiring_->namingKind);
    SetPhaseCount(wiring_->phaseCount);
    SetWiring(wiring_->wiringName);
    SetHasNeutral(wiring_->hasNeutral);
    VSystemInfo& info = recording->SystemInfo();
    info.nominalVoltage = double(header.nominalVoltage);
    info.nominalFrequency = double(header.nominalFrequency);
    info.currentClamp = double(header.currentClamp);
    // The monitor type's Fill runs after this and overwrites start with the time in its own data
    // block.
    info.start = VDateTime::FromUnixTime(header.start);
    recording->SetBinaryRecording(true);
    // Only the monitor type (0x14) is flagged as a report.
    recording->SetReportFlag(code_ == 0x14);
    recording->SetModel(VAnalyzerModel::KLS8000);

    Fill(recording);
    ReportProgress(file.Size(), file.Size());
    return true;
}

void KLS8000_PQA_Reader::Fill(VPowerQuality* recording)
{
    for (Series& series : series_) {
        recording->AddSamples(series.measurementId, series.phase, series.samples.data(), int(series.samples.size()));
        // Swapping with an empty vector releases the sample memory at once, not only when series_
        // is cleared.
        std::vector<float>().swap(series.samples);
    }
    series_.clear();
    for (const Parameter& parameter : parameters_) {
        if (parameter.isInteger)
            recording->AddIntParameter(parameter.id, parameter.phase, parameter.integer);
        else
            recording->AddDoubleParameter(parameter.id, parameter.phase, parameter.value);
    }
    parameters_.clear();
    for (const KLS8000::EventRecord& event : events_) {
        const QString date = VDateTime::DateTimeToString(VDateTime::FromUnixTime(event.time));
        recording->AddEvent(event.type, event.phase, date, KLS8000::DurationText(event.durationMs), event.maximum);
    }
    events_.clear();
}

// With one line phase and a neutral this gives {0, 3}; with three and a neutral, {0, 1, 2, 3}.
std::vector<int> KLS8000_PQA_Reader::Channels() const
{
    std::vector<int> channels;
    for (int c = 0; c < LinePhaseCount(); ++c)
        channels.push_back(c);
    if (HasNeutral())
        channels.push_back(3);
    return channels;
}

QString KLS8000_PQA_Reader::BlockName(const QString& what) const
{
    return KLS8000::TypeName(code_) + QLatin1Char(' ') + what;
}

void KLS8000_PQA_Reader::CheckCount(const VByteReader& file, qint64 count, qint64 limit, const QString& what) const
{
    // A count equal to the limit is allowed: 600 samples pass a limit of 600, 601 fail.
    if (count > limit)
        file.Fail(QStringLiteral("%1 is %2, at most %3 fit").arg(BlockName(what)).arg(count).arg(limit));
}

std::vector<float> KLS8000_PQA_Reader::Floats(const VByteReader& file, qint64 offset, qint64 count, const QString& what)
{
    const char* block = file.Block(offset, count * 4, what);
    std::vector<float> values(static_cast<std::size_t>(count));
    // With a count of zero, data() of the empty vector need not point to storage, so the copy is
    // skipped.
    if (count > 0)
        std::memcpy(values.data(), block, std::size_t(count) * 4);
    return values;
}

void KLS8000_PQA_Reader::QueueSeries(int measurementId, int phase, std::vector<float> samples)
{
    series_.push_back({measurementId, phase, std::move(samples)});
}

void KLS8000_PQA_Reader::QueueDouble(int parameterId, int phase, float value)
{
    parameters_.push_back({parameterId, phase, false, value, 0});
}

void KLS8000_PQA_Reader::QueueInt(int parameterId, int phase, std::int32_t value)
{
    parameters_.push_back({parameterId, phase, true, 0.0f, value});
}

void KLS8000_PQA_Reader::QueueEvents(const VByteReader& file, qint64 offset, qint64 bytes)
{
    file.Require(offset, bytes, BlockName(QStringLiteral("event records")));
    // Integer division drops a partial last record: 100 bytes give two records, and the last 4
    // bytes are checked by Require but not read.
    const qint64 count = bytes / KLS8000::kEventRecordSize;
    events_.reserve(events_.size() + std::size_t(count));
    for (qint64 i = 0; i < count; ++i) {
        const qint64 record = offset + i * KLS8000::kEventRecordSize;
        KLS8000::EventRecord event;
        event.phase = file.I32(record + 4);
        event.type = file.I32(record + 8);
        event.maximum = file.F32(record + 16);
        event.time = file.I32(record + 20);
        event.durationMs = file.I32(record + 40);
        events_.push_back(event);
    }
}

void KLS8000_PQA_Reader::Clear()
{
    picture_ = QImage();
    series_.clear();
    parameters_.clear();
    events_.clear();
}
