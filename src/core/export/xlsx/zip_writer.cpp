/*
 * Writes a ZIP container part by part into a VSpoolFile. BeginPart appends a local header with a
 * zeroed CRC and sizes, then sends the shared VParallelDeflate's output straight after it. EndPart
 * patches that header in place. Finish appends the central directory and end records from the
 * entries gathered along the way. Parts follow one another, and starting a part or finishing ends
 * the open one.
 */
#include "zip_writer.h"

#include "export/spool_file.h"
#include "model/errors.h"

#include <QString>

namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndOfCentral = 0x06054b50;
constexpr std::uint32_t kZip64EndOfCentral = 0x06064b50;
constexpr std::uint32_t kZip64Locator = 0x07064b50;
constexpr std::uint16_t kZip64Field = 0x0001;
// The packaging "growth hint" field: room that readers skip, taken for the sizes when a part
// turns out to need ZIP64.
constexpr std::uint16_t kPaddingField = 0xA220;
constexpr std::uint16_t kPaddingSignature = 0xA028;
// The local header reserves 20 bytes after the name: a 4-byte field header and 16 data bytes. That
// is exactly the size of a ZIP64 field holding both sizes, so EndPart can overwrite one with the
// other.
constexpr std::uint16_t kReservedExtra = 4 + 16;
constexpr std::uint16_t kVersion20 = 20; // deflate
constexpr std::uint16_t kVersion45 = 45; // ZIP64
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kDosDate = (0 << 9) | (1 << 5) | 1; // 1 January 1980
constexpr std::uint16_t kUtf8Names = 1 << 11;

// Builds a record in memory. U16, U32 and U64 append the low 2, 4 or 8 bytes of v, least
// significant first, so U16(0x1234) adds 0x34 then 0x12.
class Bytes {
public:
    void U16(std::uint64_t v)
    {
        for (int i = 0; i < 2; ++i)
            bytes_.push_back(char((v >> (8 * i)) & 0xFF));
    }
    void U32(std::uint64_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(char((v >> (8 * i)) & 0xFF));
    }
    void U64(std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            bytes_.push_back(char((v >> (8 * i)) & 0xFF));
    }
    void Add(const QByteArray& b) { bytes_ += b; }
    const QByteArray& Data() const { return bytes_; }

private:
    QByteArray bytes_;
};

// True when some byte is outside ASCII. Only then is the UTF-8 name flag (bit 11) set, so ASCII
// names keep their flags at 0.
bool Utf8(const QByteArray& name)
{
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

} // namespace

VZipWriter::VZipWriter(VSpoolFile& out, std::uint64_t zip64Limit) : out_(out), zip64Limit_(zip64Limit) {}

VParallelDeflate& VZipWriter::BeginPart(const QByteArray& name)
{
    if (partOpen_)
        EndPart();
    Entry entry;
    entry.name = name;
    entry.headerOffset = out_.Size();
    Bytes header;
    header.U32(kLocalHeader);
    header.U16(kVersion20);
    header.U16(Utf8(name) ? kUtf8Names : 0);
    header.U16(kDeflated);
    header.U16(0); // time
    header.U16(kDosDate);
    header.U32(0); // CRC-32 and sizes: filled in by EndPart
    header.U32(0);
    header.U32(0);
    header.U16(std::uint64_t(name.size()));
    header.U16(kReservedExtra);
    header.Add(name);
    header.U16(kPaddingField);
    header.U16(16);
    header.U16(kPaddingSignature);
    header.U16(0);
    header.U64(0);
    header.U32(0);
    out_.Append(header.Data().constData(), std::size_t(header.Data().size()));
    entries_.push_back(entry);
    partOpen_ = true;
    // Compressed output is appended as it comes, so the part's data follows its header directly in
    // the spool.
    deflate_.Begin([this](const std::uint8_t* data, std::size_t size) { out_.Append(data, size); });
    return deflate_;
}

void VZipWriter::EndPart()
{
    if (!partOpen_)
        return;
    partOpen_ = false;
    const VParallelDeflate::Totals totals = deflate_.End();
    Entry& entry = entries_.back();
    entry.crc = totals.crc;
    entry.rawSize = totals.rawSize;
    entry.compressedSize = totals.compressedSize;
    // Either size reaching the limit gives the part the ZIP64 form. With the default limit, a part
    // of exactly 0xFFFFFFFF raw bytes already takes it.
    entry.zip64 = totals.rawSize >= zip64Limit_ || totals.compressedSize >= zip64Limit_;

    Bytes fields; // from the version needed to the extra field's length
    fields.U16(entry.zip64 ? kVersion45 : kVersion20);
    // The patches go to fixed local-header offsets: the version at 4, the CRC and both sizes at 14
    // to 25, and the extra field at 30 plus the name length.
    out_.Overwrite(entry.headerOffset + 4, fields.Data().constData(), 2);
    Bytes sizes;
    sizes.U32(entry.crc);
    sizes.U32(entry.zip64 ? 0xFFFFFFFF : entry.compressedSize);
    sizes.U32(entry.zip64 ? 0xFFFFFFFF : entry.rawSize);
    out_.Overwrite(entry.headerOffset + 14, sizes.Data().constData(), 12);
    // The ZIP64 field replaces the padding, with the raw size before the compressed size, as
    // readers expect when both 32-bit sizes read 0xFFFFFFFF.
    if (entry.zip64) {
        Bytes extra;
        extra.U16(kZip64Field);
        extra.U16(16);
        extra.U64(entry.rawSize);
        extra.U64(entry.compressedSize);
        out_.Overwrite(entry.headerOffset + 30 + std::uint64_t(entry.name.size()), extra.Data().constData(), kReservedExtra);
    }
}

void VZipWriter::AddPart(const QByteArray& name, const QByteArray& content)
{
    BeginPart(name).Append(content.constData(), std::size_t(content.size()));
    EndPart();
}

void VZipWriter::Finish()
{
    EndPart();
    const std::uint64_t directoryOffset = out_.Size();
    bool anyZip64 = false;
    for (const Entry& entry : entries_) {
        const bool bigRaw = entry.rawSize >= zip64Limit_;
        const bool bigCompressed = entry.compressedSize >= zip64Limit_;
        const bool bigOffset = entry.headerOffset >= zip64Limit_;
        Bytes extra;
        // Only overflowing values go into the central ZIP64 field, in the order raw, compressed,
        // offset. For example, a small part at offset 5 GB gets an 8-byte field holding just its
        // offset.
        if (bigRaw || bigCompressed || bigOffset) {
            Bytes values;
            if (bigRaw)
                values.U64(entry.rawSize);
            if (bigCompressed)
                values.U64(entry.compressedSize);
            if (bigOffset)
                values.U64(entry.headerOffset);
            extra.U16(kZip64Field);
            extra.U16(std::uint64_t(values.Data().size()));
            extra.Add(values.Data());
            anyZip64 = true;
        }
        const std::uint16_t version = extra.Data().isEmpty() && !entry.zip64 ? kVersion20 : kVersion45;
        Bytes header;
        header.U32(kCentralHeader);
        header.U16(version); // made by: MS-DOS attributes
        header.U16(version);
        header.U16(Utf8(entry.name) ? kUtf8Names : 0);
        header.U16(kDeflated);
        header.U16(0);
        header.U16(kDosDate);
        header.U32(entry.crc);
        header.U32(bigCompressed ? 0xFFFFFFFF : entry.compressedSize);
        header.U32(bigRaw ? 0xFFFFFFFF : entry.rawSize);
        header.U16(std::uint64_t(entry.name.size()));
        header.U16(std::uint64_t(extra.Data().size()));
        header.U16(0); // comment
        header.U16(0); // disk
        header.U16(0); // internal attributes
        header.U32(0); // external attributes
        header.U32(bigOffset ? 0xFFFFFFFF : entry.headerOffset);
        header.Add(entry.name);
        header.Add(extra.Data());
        out_.Append(header.Data().constData(), std::size_t(header.Data().size()));
    }
    const std::uint64_t directoryEnd = out_.Size();
    const std::uint64_t directorySize = directoryEnd - directoryOffset;
    const std::uint64_t count = entries_.size();
    // The ZIP64 end record and locator are needed when any entry used ZIP64, or when the count,
    // directory size or offset does not fit the classic record. The classic fields then hold their
    // all-ones markers.
    const bool zip64End = anyZip64 || count >= 0xFFFF || directoryOffset >= zip64Limit_ || directorySize >= zip64Limit_;
    Bytes end;
    if (zip64End) {
        end.U32(kZip64EndOfCentral);
        // 44 is the byte count after this field: two versions (4), two disk numbers (8), two
        // counts (16), then the size and offset (16).
        end.U64(44); // the rest of this record
        end.U16(kVersion45);
        end.U16(kVersion45);
        end.U32(0);
        end.U32(0);
        end.U64(count);
        end.U64(count);
        end.U64(directorySize);
        end.U64(directoryOffset);
        end.U32(kZip64Locator);
        end.U32(0);
        // The locator points at the ZIP64 end record, which starts where the directory ends; 1 is
        // the total number of disks.
        end.U64(directoryEnd);
        end.U32(1);
    }
    end.U32(kEndOfCentral);
    end.U16(0);
    end.U16(0);
    end.U16(zip64End ? 0xFFFF : count);
    end.U16(zip64End ? 0xFFFF : count);
    end.U32(zip64End ? 0xFFFFFFFF : directorySize);
    end.U32(zip64End ? 0xFFFFFFFF : directoryOffset);
    end.U16(0); // comment
    out_.Append(end.Data().constData(), std::size_t(end.Data().size()));
}
