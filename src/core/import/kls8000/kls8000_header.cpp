/*
 * Reads the fixed KLS8000 header fields at their byte offsets. It recognises the format by the
 * type code together with the PNG signature after the header. It also builds the wiring table from
 * the RT4410's rows once, on first use.
 */
#include "kls8000_header.h"

#include "import/rt4410/rt4410_header.h"

#include <cstring>

namespace KLS8000 {

const char kPngSignature[kSignatureSize] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1A', '\n'};

Header Header::Read(const VByteReader& file)
{
    file.Require(0, kHeaderSize, QStringLiteral("the KLS8000 header"));
    Header header;
    header.recordType = file.U32(0);
    header.start = file.I32(4);
    header.nominalVoltage = file.I32(8);
    header.nominalFrequency = file.I32(12);
    header.wiringCode = file.I32(16);
    header.currentClamp = file.I32(20);
    header.pictureLength = file.U32(24);
    return header;
}

bool HasPngSignature(const VByteReader& file)
{
    // A file too short to hold the signature is answered false rather than read.
    if (file.Size() < kPictureOffset + kSignatureSize)
        return false;
    const char* signature = file.Block(kPictureOffset, kSignatureSize, QStringLiteral("the picture signature"));
    return std::memcmp(signature, kPngSignature, kSignatureSize) == 0;
}

bool IsType(const VByteReader& file, std::uint32_t code)
{
    // The signature test runs first, and it also proves the file holds at least 48 bytes, enough
    // for the code at 0.
    return HasPngSignature(file) && file.U32(0) == code;
}

QString TypeName(std::uint32_t code)
{
    // Hex in upper case, padded to two digits: 0xB gives "0B", 0x14 gives "14".
    return QStringLiteral("record type 0x") + QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

} // namespace KLS8000

const std::array<VWiringRow, 10>& KLS8000_WiringInfo::Rows()
{
    static const std::array<VWiringRow, 10> rows = [] {
        std::array<VWiringRow, 10> made{};
        const std::span<const VWiringRow> rt4410 = V_RT4410_WiringInfo::Rows();
        for (std::size_t i = 0; i < made.size(); ++i) {
            const VWiringRow& row = rt4410[i];
            // Each RT4410 code plus one; the other fields copy across unchanged.
            made[i] = {row.code + 1, row.wiringNameId, row.namingKind, row.phaseCount, row.hasNeutral};
        }
        return made;
    }();
    return rows;
}

const VWiringRow* KLS8000_WiringInfo::Find(int code)
{
    for (const VWiringRow& row : Rows())
        if (row.code == code)
            return &row;
    return nullptr;
}
