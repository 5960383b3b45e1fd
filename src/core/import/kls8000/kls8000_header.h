#pragma once

#include "import/pqa_reader.h"

#include <QString>
#include <array>
#include <cstdint>

namespace KLS8000 {

// A KLS8000 .pqa starts with a 40-byte header; the screen picture (a PNG file of P bytes)
// follows it, and the record type's blocks start right after the picture.
constexpr qint64 kHeaderSize = 40;
constexpr qint64 kPictureOffset = 40;
constexpr qint64 kSignatureSize = 8;
// The PNG file signature. It is what tells a KLS8000 file from an RT4410 one, whose record type
// codes are the same.
extern const char kPngSignature[kSignatureSize];

struct Header {
    std::uint32_t recordType = 0;  // offset 0
    std::int32_t start = 0;        // 4: Unix seconds, universal time
    std::int32_t nominalVoltage = 0;
    std::int32_t nominalFrequency = 0;
    std::int32_t wiringCode = 0;   // 16: key into KLS8000_WiringInfo
    std::int32_t currentClamp = 0; // 20: an integer here (a float in the RT4410 header)
    std::uint32_t pictureLength = 0; // 24; bytes 28 to 39 are not read

    static Header Read(const VByteReader& file);
    qint64 DataOffset() const { return kPictureOffset + qint64(pictureLength); }
};

// The record type code at offset 0 equals `code` and the PNG signature stands at offset 40.
bool IsType(const VByteReader& file, std::uint32_t code);
bool HasPngSignature(const VByteReader& file);

// "record type 0x0B", as messages name a type.
QString TypeName(std::uint32_t code);

} // namespace KLS8000

// The KLS8000's wiring codes: the RT4410's wirings in the same order, numbered from 1.
class KLS8000_WiringInfo {
public:
    static const std::array<VWiringRow, 10>& Rows();
    // The row of `code`, or nullptr when the analyzer has no such wiring.
    static const VWiringRow* Find(int code);
};
