#pragma once

#include "import/pqa_reader.h"

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <span>

// The fixed part of every RT4410 .pqa file.
//
//   0   u32    record type code
//   4   char20 start text "yyyy?MM?dd??hh?mm?ss" (separators at 8, 11, 14, 15, 18, 21)
//   24  52 bytes the analyzer's own settings, not used
//   76  i32    nominal voltage (V)
//   80  i32    nominal frequency (Hz)
//   84  i32    wiring code
//   88  f32    current clamp sensitivity
//   92  8 bytes not used
//   100 the screen as a complete BMP file, padded to a fixed size
//   224794     the record type's blocks
namespace RT4410_PQA {

constexpr qint64 kTypeCodeOffset = 0;
constexpr qint64 kStartOffset = 4;
constexpr qint64 kStartLength = 20;
constexpr qint64 kNominalVoltageOffset = 0x4C;
constexpr qint64 kNominalFrequencyOffset = 0x50;
constexpr qint64 kWiringOffset = 0x54;
constexpr qint64 kClampOffset = 0x58;
constexpr qint64 kScreenOffset = 0x64;
constexpr qint64 kScreenLength = 224694;
constexpr qint64 kHeaderSize = kScreenOffset + kScreenLength;
static_assert(kHeaderSize == 224794);

enum TypeCode : std::uint32_t {
    kVoltAmpHertz = 0x02,
    kDipSwell = 0x03,
    kHarmonics = 0x04,
    kTransients = 0x05,
    kPowerEnergy = 0x06,
    kInrush = 0x07,
    kUnbalance = 0x08,
    kFlicker = 0x09,
    kUnbalanceFourChannels = 0x0A,
    kScope = 0x0B,
    kMonitor = 0x14,
};

// "0x02", as messages name record types.
QString TypeCodeText(std::uint32_t code);

// The start text as "dd/MM/yyyy hh:mm:ss". Each part runs from its fixed position to the next
// separator or NUL; the caller's bytes are left alone and nothing past the 20-byte field is read.
QString FormatTimestamp(QByteArrayView text);
// The start as model date-time; false when the text holds no valid date and time.
bool ParseTimestamp(QByteArrayView text, double& days);

struct Header {
    std::uint32_t typeCode = 0;
    QByteArray startText;
    std::int32_t nominalVoltage = 0;
    std::int32_t nominalFrequency = 0;
    std::int32_t wiringCode = 0;
    float clamp = 0.0f;
    QByteArrayView screen; // points into the file buffer

    // The caller has checked that the reader holds kHeaderSize bytes.
    static Header Read(const VByteReader& reader);
};

// "12 345" (blank as thousands separator), as the messages about file sizes show numbers.
QString GroupedNumber(qint64 value);

} // namespace RT4410_PQA

// The analyzer's wiring codes.
class V_RT4410_WiringInfo {
public:
    static std::span<const VWiringRow> Rows();
    // The row of `code`, or nullptr when the analyzer has no such wiring.
    static const VWiringRow* Find(std::int32_t code);
};
