#include "biff_records.h"

#include <cmath>

namespace biff {

namespace {

constexpr std::uint32_t kRkDividedBy100 = 0x1;
constexpr std::uint32_t kRkInteger = 0x2;
constexpr double kRkIntegerMin = -(1 << 29);
constexpr double kRkIntegerMax = (1 << 29) - 1;
// The 34 low bits of a double that an RK cannot hold.
constexpr std::uint64_t kRkLostBits = (std::uint64_t(1) << 34) - 1;
// All exponent bits set: an infinity or a NaN.
constexpr std::uint64_t kExponentBits = std::uint64_t(0x7FF) << 52;

std::uint64_t Bits(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

double DecodeRk(std::uint32_t rk)
{
    double value;
    if (rk & kRkInteger) {
        value = double(std::int32_t(rk) >> 2);
    } else {
        const std::uint64_t bits = std::uint64_t(rk & ~std::uint32_t(3)) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & kRkDividedBy100) ? value / 100.0 : value;
}

// Runs for every number cell, so the common cases come first and each form is taken only when
// it decodes to the very same bits.
bool EncodeRk(double value, std::uint32_t& rk)
{
    const std::uint64_t bits = Bits(value);
    if ((bits & kRkLostBits) == 0 && (bits & kExponentBits) != kExponentBits) {
        // The top 30 bits hold it all; this also keeps the sign of zero.
        rk = std::uint32_t(bits >> 32);
        return true;
    }
    // Integer conversions truncate; every candidate is checked by decoding it, so a rounding
    // that misses only costs the compact form. NaN fails every comparison.
    if (value >= kRkIntegerMin && value <= kRkIntegerMax) {
        const auto whole = std::int32_t(value);
        if (double(whole) == value) {
            rk = (std::uint32_t(whole) << 2) | kRkInteger;
            return true;
        }
    }
    const double hundredfold = value * 100.0;
    if (hundredfold >= kRkIntegerMin && hundredfold <= kRkIntegerMax) {
        const auto whole = std::int32_t(hundredfold + (hundredfold < 0 ? -0.5 : 0.5));
        // Only a product within rounding of a whole number can be one; this spares the division.
        const double off = hundredfold - double(whole);
        if (off < 1e-6 && off > -1e-6 && whole >= kRkIntegerMin && whole <= kRkIntegerMax && double(whole) / 100.0 == value) {
            rk = (std::uint32_t(whole) << 2) | kRkInteger | kRkDividedBy100;
            return true;
        }
    }
    const std::uint64_t hundredfoldBits = Bits(hundredfold);
    if ((hundredfoldBits & kRkLostBits) == 0 && (hundredfoldBits & kExponentBits) != kExponentBits
        && hundredfold / 100.0 == value) {
        rk = std::uint32_t(hundredfoldBits >> 32) | kRkDividedBy100;
        return true;
    }
    return false;
}

bool IsCompressible(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

void VRecordBuffer::Begin(std::uint16_t id)
{
    recordStart_ = bytes_.size();
    Add16(id);
    Add16(0);
}

void VRecordBuffer::End()
{
    Put16(bytes_.data() + recordStart_ + 2, std::uint16_t(BodySize()));
}

void VRecordBuffer::AddCharacters(const QString& text, qsizetype from, qsizetype count, bool compressed)
{
    const char16_t* characters = reinterpret_cast<const char16_t*>(text.utf16()) + from;
    if (compressed) {
        std::uint8_t* at = Extend(std::size_t(count));
        for (qsizetype i = 0; i < count; ++i)
            at[i] = std::uint8_t(characters[i]);
    } else {
        std::uint8_t* at = Extend(std::size_t(count) * 2);
        for (qsizetype i = 0; i < count; ++i)
            Put16(at + 2 * i, characters[i]);
    }
}

void VRecordBuffer::AddString16(const QString& text)
{
    const bool compressed = IsCompressible(text);
    Add16(std::uint16_t(text.size()));
    Add8(compressed ? 0x00 : 0x01);
    AddCharacters(text, 0, text.size(), compressed);
}

void VRecordBuffer::AddString8(const QString& text)
{
    const bool compressed = IsCompressible(text);
    Add8(std::uint8_t(text.size()));
    Add8(compressed ? 0x00 : 0x01);
    AddCharacters(text, 0, text.size(), compressed);
}

void AddBof(VRecordBuffer& out, std::uint16_t substream)
{
    out.Begin(kBof);
    out.Add16(0x0600); // BIFF8
    out.Add16(substream);
    // Build and year of the writing program, as the usual writers state them.
    out.Add16(0x0DBB);
    out.Add16(0x07CC);
    out.Add32(0);      // file history flags
    out.Add32(0x0006); // lowest version that can read all of the file
    out.End();
}

void AddRecord16(VRecordBuffer& out, std::uint16_t id, std::uint16_t value)
{
    out.Begin(id);
    out.Add16(value);
    out.End();
}

} // namespace biff
