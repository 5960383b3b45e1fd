#include "kls8000_reader.h"

#include "model/datetime.h"
#include "model/power_quality.h"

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
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    return QString::fromLatin1(buffer, int(result.ptr - buffer)) + QStringLiteral(" Seconds");
}

bool PngEndsAtItsLength(QByteArrayView png)
{
    const auto bigEndian = [&](qsizetype at) {
        const auto* b = reinterpret_cast<const unsigned char*>(png.data() + at);
        return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
    };
    qint64 at = kSignatureSize;
    while (at + 12 <= png.size()) {
        const qint64 end = at + 12 + qint64(bigEndian(at));
        if (end > png.size())
            return false;
        if (png.sliced(at + 4, 4) == QByteArrayView("IEND"))
            return end == png.size();
        at = end;
    }
    return false;
}

} // namespace KLS8000

qint64 KLS8000_PQA_Reader::ReadHeader(const VByteReader& file)
{
    const KLS8000::Header header = KLS8000::Header::Read(file);
    if (header.recordType != TypeCode() || !KLS8000::HasPngSignature(file))
        file.Fail(QStringLiteral("not a KLS8000 recording of %1").arg(KLS8000::TypeName(TypeCode())));

    // The layout of some types depends on the neutral, so the wiring is needed before the blocks.
    const VWiringRow* wiring = KLS8000_WiringInfo::Find(header.wiringCode);
    if (!wiring)
        file.Fail(QStringLiteral("wiring code %1 is not a KLS8000 wiring (1 to 10)").arg(header.wiringCode));

    const QString pictureName = QStringLiteral("the screen picture");
    const char* png = file.Block(KLS8000::kPictureOffset, header.pictureLength, pictureName);
    const QByteArrayView pictureBytes(png, qsizetype(header.pictureLength));
    // A damaged picture costs the summary its screen, not the recording its data, as on the RT4410.
    QImage picture;
    if (!KLS8000::PngEndsAtItsLength(pictureBytes) || !picture.loadFromData(pictureBytes, "PNG")) {
        picture = QImage();
        AddNote(QStringLiteral("%1: the screen picture (%2 bytes at offset %3) is not a readable PNG image")
                    .arg(file.FileName())
                    .arg(header.pictureLength)
                    .arg(KLS8000::kPictureOffset));
    }
    SetScreen(picture);

    VPowerQuality& recording = *Recording();
    recording.SetScreenPng(picture);
    UseWiring(*wiring);
    VSystemInfo& info = recording.SystemInfo();
    info.nominalVoltage = double(header.nominalVoltage);
    info.nominalFrequency = double(header.nominalFrequency);
    info.currentClamp = double(header.currentClamp);
    info.start = VDateTime::FromUnixTime(header.start);
    // Named as the RT4410 names its records, so both Summaries say what the file holds.
    info.dataType = DataTypeName();
    recording.SetReportFlag(TypeCode() == 0x14);
    recording.SetModel(VAnalyzerModel::KLS8000);
    return header.DataOffset();
}

std::vector<int> KLS8000_PQA_Reader::Channels() const
{
    std::vector<int> channels;
    ForEachChannel([&](int c) { channels.push_back(c); });
    return channels;
}

QString KLS8000_PQA_Reader::BlockName(const QString& what) const
{
    return KLS8000::TypeName(TypeCode()) + QLatin1Char(' ') + what;
}

void KLS8000_PQA_Reader::CheckCount(const VByteReader& file, qint64 count, qint64 limit, const QString& what) const
{
    if (count > limit)
        file.Fail(QStringLiteral("%1 is %2, at most %3 fit").arg(BlockName(what)).arg(count).arg(limit));
}

void KLS8000_PQA_Reader::QueueArray(const VByteReader& file, int measurementId, int phase, qint64 offset, qint64 count,
                                    const QString& what)
{
    QueueSeries(measurementId, phase, file.Block(offset, count * 4, what), count);
}

void KLS8000_PQA_Reader::QueueEvents(const VByteReader& file, qint64 offset, qint64 bytes)
{
    file.Require(offset, bytes, BlockName(QStringLiteral("event records")));
    const qint64 count = bytes / KLS8000::kEventRecordSize;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 record = offset + i * KLS8000::kEventRecordSize;
        QueueEvent(file.I32(record + 8), file.I32(record + 4),
                   VDateTime::DateTimeToString(VDateTime::FromUnixTime(file.I32(record + 20))),
                   KLS8000::DurationText(file.I32(record + 40)), file.F32(record + 16));
    }
}
