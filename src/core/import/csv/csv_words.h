#pragma once

// Word-at-a-time tests on eight bytes of text at once, shared by the line scan and the number
// parsing of the CSV reader. Each marks the bytes it is about in their high bit.

#include <cstddef>
#include <cstdint>

namespace CsvParsing {

// How much text a worker goes through between two calls of its hook.
constexpr std::ptrdiff_t kBlock = 8 << 20;

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;

// The high bit of each byte that is zero, and no other bit.
inline std::uint64_t ZeroBytes(std::uint64_t x)
{
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

inline std::uint64_t BytesEqual(std::uint64_t word, unsigned char c)
{
    return ZeroBytes(word ^ (kOnes * c));
}

// The number of bytes marked by ZeroBytes (without relying on a popcount instruction).
inline int MarkedBytes(std::uint64_t marks)
{
    return int(((marks >> 7) * kOnes) >> 56);
}

} // namespace CsvParsing
