// Counting the lines of a range at memory speed: SSE2 where the processor has it, else eight
// bytes at a time, and every byte looked at once.
#include "csv_column_parser.h"

#include "csv_text.h"
#include "csv_words.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace CsvParsing;

namespace {

// Counts the line ends of [p, end) eight bytes at a time: every LF, and every CR that no LF
// follows. Notes NUL bytes and bytes above ASCII on the way.
struct Counter {
    qint64 lineEnds = 0;
    bool loneCr = false;
    qint64 nulOffset = -1;
    bool high = false;

    // [p, end) is one block of the range [base, rangeEnd).
    void Bytes(const char* base, const char* p, const char* end, const char* rangeEnd)
    {
        std::uint64_t highBits = 0;
#if defined(__SSE2__)
        // Sixteen bytes at a time: LF matches are summed per byte lane and folded in before a
        // lane can overflow; CR and NUL are rare and looked at one by one.
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i zero = _mm_setzero_si128();
        __m128i seen = zero;
        __m128i lanes = zero;
        int inLanes = 0;
        const auto fold = [&] {
            const __m128i sums = _mm_sad_epu8(lanes, zero);
            lineEnds += _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
            lanes = zero;
            inLanes = 0;
        };
        for (; p + 16 <= end; p += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            seen = _mm_or_si128(seen, bytes);
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, lf));
            if (++inLanes == 255)
                fold();
            if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, zero)))) {
                CarriageReturns(p, p + 16, rangeEnd);
                if (nulOffset < 0)
                    Nul(base, p, p + 16);
            }
        }
        fold();
        if (_mm_movemask_epi8(seen))
            highBits = kOnes * 0x80;
#endif
        for (; p + 8 <= end; p += 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            highBits |= word;
            lineEnds += MarkedBytes(BytesEqual(word, '\n'));
            if (BytesEqual(word, '\r'))
                CarriageReturns(p, p + 8, rangeEnd);
            if (nulOffset < 0 && ZeroBytes(word))
                Nul(base, p, p + 8);
        }
        for (; p < end; ++p) {
            const char c = *p;
            highBits |= std::uint64_t(static_cast<unsigned char>(c));
            if (c == '\n')
                ++lineEnds;
            else if (c == '\r')
                CarriageReturns(p, p + 1, rangeEnd);
            else if (c == '\0' && nulOffset < 0)
                nulOffset = p - base;
        }
        high = (highBits & (kOnes * 0x80)) != 0;
    }

    void CarriageReturns(const char* from, const char* to, const char* end)
    {
        for (const char* c = from; c < to; ++c)
            if (*c == '\r' && (c + 1 == end || c[1] != '\n')) {
                ++lineEnds;
                loneCr = true;
            }
    }

    void Nul(const char* base, const char* from, const char* to)
    {
        for (const char* c = from; c < to; ++c)
            if (*c == '\0') {
                nulOffset = c - base;
                return;
            }
    }
};

} // namespace

VCsvScan ScanCsvRange(const char* begin, const char* end, const VCsvBlockHook& hook)
{
    Counter counter;
    bool utf8Valid = true;
    for (const char* p = begin; p < end;) {
        // Blocks end at line starts, so no UTF-8 sequence is cut in two.
        const char* blockEnd = NextCsvLineStart(end - p > kBlock ? p + kBlock : end, end);
        counter.high = false;
        counter.Bytes(begin, p, blockEnd, end);
        if (counter.high && utf8Valid)
            utf8Valid = IsValidUtf8(p, std::size_t(blockEnd - p));
        p = blockEnd;
        if (hook && !hook(p))
            break;
    }
    VCsvScan scan;
    scan.lines = counter.lineEnds;
    if (end > begin && end[-1] != '\n' && end[-1] != '\r')
        ++scan.lines;
    scan.loneCr = counter.loneCr;
    scan.nulOffset = counter.nulOffset;
    scan.utf8Valid = utf8Valid;
    return scan;
}

const char* NextCsvLineStart(const char* from, const char* end)
{
    const char* p = from;
    while (p < end && *p != '\n' && *p != '\r')
        ++p;
    if (p < end) {
        // A split between the CR and the LF of one line end: the LF ends the line.
        if (*p == '\r' && p + 1 < end && p[1] == '\n')
            ++p;
        ++p;
    }
    return p;
}
