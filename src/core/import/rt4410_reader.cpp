/*
 * The shared load sequence for RT4410 record files. Load clears the previous state, opens the
 * file, and checks the type code, the fixed size, the header's wiring code and the start time. It
 * then lets the subclass's ReadBlocks check and take its blocks. Only when all of that succeeds
 * does it set the recording's system info and call Fill, which passes the recording to FillBlocks.
 * The helpers turn size and count problems into failures that name the record type, and
 * AppendSeries copies unaligned float arrays.
 */
#include "rt4410_reader.h"

#include "bmp_image.h"
#include "model/errors.h"
#include "model/measurement.h"

#include <algorithm>

using namespace RT4410_PQA;

bool RT4410_PQA_Reader::Load(const QString& fileName)
{
    // Cleared first so that a load failing part way leaves no pointers into the old buffer, and
    // Fill adds nothing until loaded_ is set again.
    loaded_ = false;
    wiring_ = nullptr;
    screen_ = QImage();
    file_.reset();
    ResetRecording();

    file_ = std::make_unique<VFileBuffer>(fileName);
    const VByteReader file(file_->Data(), file_->Size(), file_->DisplayName());
    if (file.Size() < 4)
        Fail(file, QStringLiteral("the file has %1 bytes, too few for a record type code").arg(file.Size()));
    const std::uint32_t code = file.U32(kTypeCodeOffset);
    if (code != typeCode_)
        file.Fail(QStringLiteral("holds record type %1, not %2").arg(TypeCodeText(code), TypeCodeText(typeCode_)));
    // Only the fixed part is checked here; sizes that depend on counts in the file are checked
    // later by ReadEvents or RequireFileSize.
    RequireFileSize(file, kHeaderSize + FixedBlockSize());

    const Header header = Header::Read(file);
    wiring_ = V_RT4410_WiringInfo::Find(header.wiringCode);
    if (!wiring_)
        file.Fail(QStringLiteral("wiring code %1 is not an RT4410 wiring (0 to 9)").arg(header.wiringCode));
    double start = 0.0;
    if (!ParseTimestamp(header.startText, start)) {
        // The start text is cut at its first NUL so the message shows only the part before it.
        const qsizetype nul = header.startText.indexOf('\0');
        const QByteArray text = nul < 0 ? header.startText : header.startText.first(nul);
        file.Fail(QStringLiteral("the start text \"%1\" is no date and time").arg(QString::fromLatin1(text)));
    }

    ReadBlocks(file);
    ReportProgress(file.Size(), file.Size());

    // A damaged picture costs the summary its screen, not the recording its data.
    screen_ = DecodeBmp(header.screen);
    if (screen_.isNull())
        AddDiagnosticNote(QStringLiteral("%1: the screen picture is not a readable BMP image").arg(file.FileName()));

    VPowerQuality& recording = *Recording();
    recording.SetModel(VAnalyzerModel::RT4410);
    recording.SetScreenBitmap(screen_);
    SetNamingKind(wiring_->namingKind);
    SetPhaseCount(wiring_->phaseCount);
    SetWiring(wiring_->wiringNameId);
    SetHasNeutral(wiring_->hasNeutral);
    VSystemInfo& info = recording.SystemInfo();
    info.nominalVoltage = double(header.nominalVoltage);
    info.nominalFrequency = double(header.nominalFrequency);
    info.currentClamp = double(header.clamp);
    info.start = start;
    info.dataType = dataType_;
    recording.SetBinaryRecording(true);
    // Only the Monitor type sets the report flag.
    recording.SetReportFlag(typeCode_ == kMonitor);

    // Must be set before Fill, which otherwise adds nothing.
    loaded_ = true;
    Fill(&recording);
    return true;
}

void RT4410_PQA_Reader::Fill(VPowerQuality* recording)
{
    if (loaded_ && recording)
        FillBlocks(*recording);
}

QString RT4410_PQA_Reader::TypeText() const
{
    return QStringLiteral("record type ") + TypeCodeText(typeCode_);
}

void RT4410_PQA_Reader::Fail(const VByteReader& file, const QString& what) const
{
    file.Fail(TypeText() + QStringLiteral(": ") + what);
}

void RT4410_PQA_Reader::RequireFileSize(const VByteReader& file, qint64 needed, const QString& because) const
{
    if (file.Size() >= needed)
        return;
    QString message = TypeText();
    if (!because.isEmpty())
        message += QLatin1Char(' ') + because + QLatin1String(" and");
    message += QStringLiteral(" needs %1 bytes, the file has %2").arg(GroupedNumber(needed), GroupedNumber(file.Size()));
    file.Fail(message);
}

int RT4410_PQA_Reader::ReadCount(const VByteReader& file, qint64 offset, int capacity, const QString& arrayName) const
{
    const std::uint32_t count = file.U32(offset);
    // The comparison is done in unsigned form, so a count above INT_MAX is rejected before the
    // cast to int.
    if (count > std::uint32_t(capacity))
        Fail(file, QStringLiteral("%1 gives %2 samples, the array holds %3").arg(arrayName).arg(count).arg(capacity));
    return int(count);
}

std::vector<RT4410_PQA_Event> RT4410_PQA_Reader::ReadEvents(const VByteReader& file, qint64 offset,
                                                            std::uint32_t count, const EventLayout& layout) const
{
    // The count is widened to qint64 before multiplying, so a count near 2^32 times 116 cannot
    // overflow. All records are checked before the first is read.
    RequireFileSize(file, offset + qint64(count) * layout.recordSize,
                    QStringLiteral("lists %1 events of %2 bytes").arg(count).arg(layout.recordSize));
    std::vector<RT4410_PQA_Event> events;
    events.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const qint64 record = offset + qint64(i) * layout.recordSize;
        RT4410_PQA_Event event;
        event.type = file.I32(record + layout.type);
        event.phase = file.I32(record + layout.phase);
        event.maximum = file.F32(record + layout.maximum);
        event.dateText = file.Text(record + layout.date, layout.textLength);
        event.durationText = file.Text(record + layout.duration, layout.textLength);
        events.push_back(std::move(event));
    }
    return events;
}

void RT4410_PQA_Reader::AddDiagnosticNote(const QString& text)
{
    AddDiagnostic({VImportDiagnostic::Kind::Note, -1, text});
}

namespace RT4410_PQA {

void AppendSeries(VPowerQuality& recording, int id, int phase, const char* array, int first, int count)
{
    // The arrays are not 4-byte aligned in the file; one copy makes them floats to the compiler.
    std::vector<float> samples(std::size_t(std::max(count, 0)));
    if (count > 0)
        std::memcpy(samples.data(), array + qint64(first) * 4, std::size_t(count) * 4);
    recording.AddSamples(id, phase, samples.data(), count);
}

} // namespace RT4410_PQA
