#pragma once

#include <QString>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

// Building blocks of BIFF8, the record format inside the "Workbook" stream of an .xls file.
// A record is a 16-bit identifier, a 16-bit body length and the body, all little-endian.
namespace biff {

enum RecordId : std::uint16_t {
    kEof = 0x000A,
    kCalcCount = 0x000C,
    kCalcMode = 0x000D,
    kPrecision = 0x000E,
    kRefMode = 0x000F,
    kDelta = 0x0010,
    kIteration = 0x0011,
    kProtect = 0x0012,
    kPassword = 0x0013,
    kWindowProtect = 0x0019,
    kDateMode = 0x0022,
    kPrintHeaders = 0x002A,
    kPrintGridlines = 0x002B,
    kFont = 0x0031,
    kContinue = 0x003C,
    kWindow1 = 0x003D,
    kBackup = 0x0040,
    kCodePage = 0x0042,
    kDefColWidth = 0x0055,
    kSaveRecalc = 0x005F,
    kColInfo = 0x007D,
    kGuts = 0x0080,
    kWsBool = 0x0081,
    kGridSet = 0x0082,
    kBoundSheet = 0x0085,
    kCountry = 0x008C,
    kHideObj = 0x008D,
    kMulRk = 0x00BD,
    kBookBool = 0x00DA,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kExtSst = 0x00FF,
    kUsesElfs = 0x0160,
    kRefreshAll = 0x01B7,
    kDimensions = 0x0200,
    kNumber = 0x0203,
    kBoolErr = 0x0205,
    kWindow2 = 0x023E,
    kRk = 0x027E,
    kStyle = 0x0293,
    kFormat = 0x041E,
    kDefaultRowHeight = 0x0225,
    kBof = 0x0809,
};

// Longest record body; longer contents go on in CONTINUE records.
constexpr std::size_t kMaxRecordData = 8224;
constexpr std::size_t kHeaderSize = 4;

// BIFF is little-endian, as the hosts we build for; the copies compile to single stores.
static_assert(std::endian::native == std::endian::little);

inline void Put16(std::uint8_t* at, std::uint16_t value)
{
    std::memcpy(at, &value, sizeof value);
}

inline void Put32(std::uint8_t* at, std::uint32_t value)
{
    std::memcpy(at, &value, sizeof value);
}

inline void PutDouble(std::uint8_t* at, double value)
{
    std::memcpy(at, &value, sizeof value);
}

// RK is the 32-bit number form of RK and MULRK cells: a 30-bit integer or the top 30 bits of a
// double, either optionally divided by 100. Gives false when the value has no exact RK form.
bool EncodeRk(double value, std::uint32_t& rk);
double DecodeRk(std::uint32_t rk);

// Substream kinds of a BOF record.
constexpr std::uint16_t kBofGlobals = 0x0005;
constexpr std::uint16_t kBofWorksheet = 0x0010;

// True when every character fits in one byte, so the text may be stored "compressed".
bool IsCompressible(const QString& text);

// Whole records appended to a growing buffer.
class VRecordBuffer {
public:
    // Starts a record; End fills in its length.
    void Begin(std::uint16_t id);
    void End();
    std::size_t BodySize() const { return bytes_.size() - recordStart_ - kHeaderSize; }
    std::size_t RecordOffset() const { return bytes_.size() - recordStart_; }

    void Add8(std::uint8_t value) { bytes_.push_back(value); }
    void Add16(std::uint16_t value) { Put16(Extend(2), value); }
    void Add32(std::uint32_t value) { Put32(Extend(4), value); }
    void AddDouble(double value) { PutDouble(Extend(8), value); }
    void AddZeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }
    // Characters [from, from + count) of text, one byte each when compressed, else UTF-16LE.
    void AddCharacters(const QString& text, qsizetype from, qsizetype count, bool compressed);
    // An XLUnicodeString: 16-bit character count, option byte, characters.
    void AddString16(const QString& text);
    // A ShortXLUnicodeString: 8-bit character count, option byte, characters.
    void AddString8(const QString& text);

    std::vector<std::uint8_t>& Bytes() { return bytes_; }
    std::size_t Size() const { return bytes_.size(); }

private:
    std::uint8_t* Extend(std::size_t count)
    {
        bytes_.resize(bytes_.size() + count);
        return bytes_.data() + bytes_.size() - count;
    }

    std::vector<std::uint8_t> bytes_;
    std::size_t recordStart_ = 0;
};

// A BIFF8 BOF record, the first record of every substream.
void AddBof(VRecordBuffer& out, std::uint16_t substream);
// A record whose body is one 16-bit value.
void AddRecord16(VRecordBuffer& out, std::uint16_t id, std::uint16_t value);

} // namespace biff
