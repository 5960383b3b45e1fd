/*
 * Reads and checks the header that starts every RT4410 record type, then fills the recording's
 * model, screen picture, wiring and system info from it. The type readers use the helpers below
 * for their blocks. Blocks, RequireFileSize and QueueEvents all compare against the total file
 * size, so an offset past the end fails before any bytes are read. Fail and RequireFileSize put
 * the record type in front of each message. ReadHeader returns the header size, where the type's
 * own blocks begin.
 */
#include "rt4410_reader.h"

#include "bmp_image.h"
#include "model/errors.h"
#include "model/power_quality.h"

#include <limits>

using namespace RT4410_PQA;

qint64 RT4410_PQA_Reader::ReadHeader(const VByteReader& file)
{
    // The type code cannot be read from fewer than 4 bytes, so this check comes before U32.
    if (file.Size() < 4)
        Fail(file, QStringLiteral("the file has %1 bytes, too few for a record type code").arg(file.Size()));
    const std::uint32_t code = file.U32(kTypeCodeOffset);
    // Goes to file.Fail without the TypeText prefix, because the message already names both codes.
    if (code != TypeCode())
        file.Fail(QStringLiteral("holds record type %1, not %2").arg(TypeCodeText(code), TypeCodeText(TypeCode())));
    // Header::Read needs the whole header, so its full size is checked before it runs.
    RequireFileSize(file, kHeaderSize);

    const Header header = Header::Read(file);
    const VWiringRow* wiring = V_RT4410_WiringInfo::Find(header.wiringCode);
    if (!wiring)
        file.Fail(QStringLiteral("wiring code %1 is not an RT4410 wiring (0 to 9)").arg(header.wiringCode));
    double start = 0.0;
    if (!ParseTimestamp(header.startText, start)) {
        // Cuts the text at its first NUL so the padding is left out of the message.
        const qsizetype nul = header.startText.indexOf('\0');
        const QByteArray text = nul < 0 ? header.startText : header.startText.first(nul);
        file.Fail(QStringLiteral("the start text \"%1\" is no date and time").arg(QString::fromLatin1(text)));
    }

    // A damaged picture costs the summary its screen, not the recording its data.
    const QImage screen = DecodeBmp(header.screen);
    // A null image only adds a note. The null image is still passed to SetScreen and to the
    // recording.
    if (screen.isNull())
        AddNote(QStringLiteral("%1: the screen picture is not a readable BMP image").arg(file.FileName()));
    SetScreen(screen);

    VPowerQuality& recording = *Recording();
    recording.SetModel(VAnalyzerModel::RT4410);
    recording.SetScreenBitmap(screen);
    UseWiring(*wiring);
    VSystemInfo& info = recording.SystemInfo();
    info.nominalVoltage = double(header.nominalVoltage);
    info.nominalFrequency = double(header.nominalFrequency);
    info.currentClamp = double(header.clamp);
    info.start = start;
    info.dataType = DataTypeName();
    // The report flag is set only for the Monitor type.
    recording.SetReportFlag(TypeCode() == kMonitor);
    return kHeaderSize;
}

QString RT4410_PQA_Reader::TypeText() const
{
    return QStringLiteral("record type ") + TypeCodeText(TypeCode());
}

void RT4410_PQA_Reader::Fail(const VByteReader& file, const QString& what) const
{
    file.Fail(TypeText() + QStringLiteral(": ") + what);
}

void RT4410_PQA_Reader::RequireFileSize(const VByteReader& file, qint64 needed, const QString& because) const
{
    // `needed` counts from the start of the file, not from an offset.
    if (file.Size() >= needed)
        return;
    QString message = TypeText();
    // With a reason the message reads, for example, "record type 0x14 lists 3 events of 116 bytes
    // and needs … bytes, the file has …".
    if (!because.isEmpty())
        message += QLatin1Char(' ') + because + QLatin1String(" and");
    message += QStringLiteral(" needs %1 bytes, the file has %2").arg(GroupedNumber(needed), GroupedNumber(file.Size()));
    file.Fail(message);
}

const char* RT4410_PQA_Reader::Blocks(const VByteReader& file, qint64 offset, qint64 bytes) const
{
    // The size check comes first, so Block is only asked for a range the file holds.
    RequireFileSize(file, offset + bytes);
    return file.Block(offset, bytes, TypeText());
}

int RT4410_PQA_Reader::ReadCount(const VByteReader& file, qint64 offset, int capacity, const QString& arrayName) const
{
    const std::uint32_t count = file.U32(offset);
    // The comparison is unsigned, so any count above capacity fails, while a count of zero is
    // accepted.
    if (count > std::uint32_t(capacity))
        Fail(file, QStringLiteral("%1 gives %2 samples, the array holds %3").arg(arrayName).arg(count).arg(capacity));
    return int(count);
}

void RT4410_PQA_Reader::QueueLast(int measurementId, int phase, const char* array, int capacity, int count)
{
    // Skips the first capacity − count floats. For example, capacity 300 and count 120 start at
    // byte 720 of the array. ReadCount keeps count ≤ capacity.
    QueueSeries(measurementId, phase, array + qint64(capacity - count) * 4, count);
}

qint64 RT4410_PQA_Reader::QueueEvents(const VByteReader& file, qint64 offset, std::uint32_t count,
                                      const EventLayout& layout, int typeBase)
{
    // Every record is checked before any is queued. The product is taken in qint64, so a large u32
    // count cannot wrap the needed size.
    RequireFileSize(file, offset + qint64(count) * layout.recordSize,
                    QStringLiteral("lists %1 events of %2 bytes").arg(count).arg(layout.recordSize));
    for (std::uint32_t i = 0; i < count; ++i) {
        const qint64 record = offset + qint64(i) * layout.recordSize;
        const std::int32_t kind = file.I32(record + layout.type);
        // Checked before the sum, which must stay an int.
        if (kind < 0 || kind > std::numeric_limits<std::int32_t>::max() - typeBase)
            Fail(file, QStringLiteral("event %1 has the kind %2, which no event of the analyzer has").arg(i + 1).arg(kind));
        QueueEvent(typeBase + kind, file.I32(record + layout.phase),
                   file.Text(record + layout.date, layout.textLength),
                   file.Text(record + layout.duration, layout.textLength), file.F32(record + layout.maximum));
    }
    // The end of the last record, or `offset` itself when count is 0.
    return offset + qint64(count) * layout.recordSize;
}
