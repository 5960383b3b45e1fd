#pragma once

#include "kls8000_reader.h"

// One reader per KLS8000 record type; the codes and their meanings are those of the RT4410.
// ReadBlocks is specialised per code in the file of its kind.
template <std::uint32_t Code>
class KLS8000_PQA_Type final : public KLS8000_PQA_Reader {
public:
    static constexpr std::uint32_t kCode = Code;
    KLS8000_PQA_Type() : KLS8000_PQA_Reader(kCode) {}
    static bool IsType(const VByteReader& file) { return KLS8000::IsType(file, kCode); }

protected:
    qint64 ReadBlocks(const VByteReader& file, qint64 offset) override;
};

using KLS8000_PQA_Type02 = KLS8000_PQA_Type<0x02>; // Volt & Ampere & Hertz
using KLS8000_PQA_Type03 = KLS8000_PQA_Type<0x03>; // Dip Swell
using KLS8000_PQA_Type04 = KLS8000_PQA_Type<0x04>; // Harmonics
using KLS8000_PQA_Type05 = KLS8000_PQA_Type<0x05>; // Transients
using KLS8000_PQA_Type06 = KLS8000_PQA_Type<0x06>; // Power & Energy
using KLS8000_PQA_Type07 = KLS8000_PQA_Type<0x07>; // Inrush
using KLS8000_PQA_Type08 = KLS8000_PQA_Type<0x08>; // Unbalance
using KLS8000_PQA_Type09 = KLS8000_PQA_Type<0x09>; // Flicker
using KLS8000_PQA_Type0B = KLS8000_PQA_Type<0x0B>; // Scope
using KLS8000_PQA_Type14 = KLS8000_PQA_Type<0x14>; // Monitor

template <> qint64 KLS8000_PQA_Type02::ReadBlocks(const VByteReader& file, qint64 offset);
template <> qint64 KLS8000_PQA_Type03::ReadBlocks(const VByteReader& file, qint64 offset);
template <> qint64 KLS8000_PQA_Type04::ReadBlocks(const VByteReader& file, qint64 offset);
template <> qint64 KLS8000_PQA_Type05::ReadBlocks(const VByteReader& file, qint64 offset);
template <> qint64 KLS8000_PQA_Type06::ReadBlocks(const VByteReader& file, qint64 offset);
template <> qint64 KLS8000_PQA_Type07::ReadBlocks(const VByteReader& file, qint64 offset);
template <> qint64 KLS8000_PQA_Type08::ReadBlocks(const VByteReader& file, qint64 offset);
template <> qint64 KLS8000_PQA_Type09::ReadBlocks(const VByteReader& file, qint64 offset);
template <> qint64 KLS8000_PQA_Type0B::ReadBlocks(const VByteReader& file, qint64 offset);
template <> qint64 KLS8000_PQA_Type14::ReadBlocks(const VByteReader& file, qint64 offset);
