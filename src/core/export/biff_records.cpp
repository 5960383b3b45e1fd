/*
 * Builds BIFF8 records: an RK encoder and decoder for numbers, and a buffer that writes each
 * record as an id, a 16-bit length and the body. Begin and End must bracket each record's body,
 * because End writes the length at the start that Begin noted.
 */
#include "biff_records.h"

#include <cmath>

namespace biff {

namespace {

constexpr std::uint32_t kRkDividedBy100 = 0x1;
constexpr std::uint32_t kRkInteger = 0x2;
// RK integers keep 30 bits beside the two flag bits: -2^29 to 2^29 - 1.
constexpr std::int32_t kRkIntegerMin = -(1 << 29);
constexpr std::int32_t kRkIntegerMax = (1 << 29) - 1;
// The 34 low bits of a double that an RK cannot hold.
constexpr std::uint64_t kRkLostBits = (std::uint64_t(1) << 34) - 1;

// Compares bits, so -0.0 and 0.0 differ where == would call them equal.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool IntegerRk(double value, std::uint32_t flags, std::uint32_t& rk)
{
    if (!(value >= kRkIntegerMin && value <= kRkIntegerMax) || value != std::floor(value))
        return false;
    // Example: 5 gives (5 << 2) | 2 = 22.
    rk = (std::uint32_t(std::int32_t(value)) << 2) | kRkInteger | flags;
    return true;
}

bool FloatRk(double value, std::uint32_t flags, std::uint32_t& rk)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if ((bits & kRkLostBits) != 0)
        return false;
    // Keeps the double's high 32 bits: 1.5, with bits 0x3FF8000000000000, gives 0x3FF80000.
    rk = std::uint32_t(bits >> 32) | flags;
    return true;
}

} // namespace

// Bit 1 selects a 30-bit signed integer, shifted right by two with its sign kept; otherwise the
// value is the top 32 bits of a double with the two flag bits cleared. Bit 0 then divides by 100.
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

bool EncodeRk(double value, std::uint32_t& rk)
{
    if (!std::isfinite(value))
        return false;
    // Readers decode by the rules of DecodeRk, so a form is taken only when it decodes to the
    // very same bits, sign of zero included.
    std::uint32_t candidate = 0;
    const auto exact = [&](bool formed) {
        if (formed && SameBits(DecodeRk(candidate), value)) {
            rk = candidate;
            return true;
        }
        return false;
    };
    // Tried in order: plain integer, plain float, then the same two for value times 100. Example:
    // -0.0 fails as an integer, which decodes to +0.0, but fits as float 0x80000000.
    if (exact(IntegerRk(value, 0, candidate)) || exact(FloatRk(value, 0, candidate)))
        return true;
    const double hundredfold = value * 100.0;
    // nearbyint lets 0.01, whose hundredfold is 1.0, encode as integer 1 with the divide flag, rk
    // 7; exact then checks that 1 / 100 gives back the same double.
    return exact(IntegerRk(std::nearbyint(hundredfold), kRkDividedBy100, candidate))
        || exact(FloatRk(hundredfold, kRkDividedBy100, candidate));
}

// True when every character fits in one byte, so the text can be stored one byte per character.
bool IsCompressible(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

// Notes where the record starts and writes the id with a zero length that End fills in.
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
    // The one-byte form keeps only the low byte of each UTF-16 unit, which holds the whole unit
    // only after IsCompressible; otherwise each unit takes two bytes through Put16.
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
    // A 16-bit character count, then a flag byte: 0 for one byte per character, 1 for UTF-16.
    // Example: a 5-character Latin-1 text takes 2 + 1 + 5 bytes.
    Add16(std::uint16_t(text.size()));
    Add8(compressed ? 0x00 : 0x01);
    AddCharacters(text, 0, text.size(), compressed);
}

void VRecordBuffer::AddString8(const QString& text)
{
    const bool compressed = IsCompressible(text);
    // The count field is one byte, so it holds the true length only up to 255 characters.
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
