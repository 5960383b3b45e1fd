#pragma once

#include "rt4410_reader.h"

// One reader per RT4410 record type: ReadBlocks is specialised per code in the file of its kind
// (trend types, power types, harmonics, monitor).
template <std::uint32_t Code>
class RT4410_PQA_Type final : public RT4410_PQA_Reader {
public:
    static constexpr std::uint32_t kCode = Code;
    RT4410_PQA_Type() : RT4410_PQA_Reader(kCode) {}

protected:
    qint64 ReadBlocks(const VByteReader& file, qint64 offset) override;
};

using RT4410_PQA_Type02 = RT4410_PQA_Type<0x02>; // Volt & Ampere & Hertz
using RT4410_PQA_Type03 = RT4410_PQA_Type<0x03>; // Dip Swell
using RT4410_PQA_Type04 = RT4410_PQA_Type<0x04>; // Harmonics
using RT4410_PQA_Type05 = RT4410_PQA_Type<0x05>; // Transients
using RT4410_PQA_Type06 = RT4410_PQA_Type<0x06>; // Power & Energy
using RT4410_PQA_Type07 = RT4410_PQA_Type<0x07>; // Inrush
using RT4410_PQA_Type08 = RT4410_PQA_Type<0x08>; // Unbalance
using RT4410_PQA_Type09 = RT4410_PQA_Type<0x09>; // Flicker
using RT4410_PQA_Type0A = RT4410_PQA_Type<0x0A>; // Unbalance, four channels
using RT4410_PQA_Type0B = RT4410_PQA_Type<0x0B>; // Scope
using RT4410_PQA_Type14 = RT4410_PQA_Type<0x14>; // Monitor

template <> qint64 RT4410_PQA_Type02::ReadBlocks(const VByteReader& file, qint64 offset);
template <> qint64 RT4410_PQA_Type03::ReadBlocks(const VByteReader& file, qint64 offset);
template <> qint64 RT4410_PQA_Type04::ReadBlocks(const VByteReader& file, qint64 offset);
template <> qint64 RT4410_PQA_Type05::ReadBlocks(const VByteReader& file, qint64 offset);
template <> qint64 RT4410_PQA_Type06::ReadBlocks(const VByteReader& file, qint64 offset);
template <> qint64 RT4410_PQA_Type07::ReadBlocks(const VByteReader& file, qint64 offset);
template <> qint64 RT4410_PQA_Type08::ReadBlocks(const VByteReader& file, qint64 offset);
template <> qint64 RT4410_PQA_Type09::ReadBlocks(const VByteReader& file, qint64 offset);
template <> qint64 RT4410_PQA_Type0A::ReadBlocks(const VByteReader& file, qint64 offset);
template <> qint64 RT4410_PQA_Type0B::ReadBlocks(const VByteReader& file, qint64 offset);
template <> qint64 RT4410_PQA_Type14::ReadBlocks(const VByteReader& file, qint64 offset);
