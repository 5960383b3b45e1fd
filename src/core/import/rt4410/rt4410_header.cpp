/*
 * Parses the fixed RT4410 header and its start text, and holds the analyzer's wiring table.
 * Header::Read takes each field from its fixed offset: the start text is copied, but the screen
 * stays a view into the reader's bytes. FormatTimestamp and ParseTimestamp cut the same six parts
 * out of the start text using kYearMonthDayHourMinuteSecond. The first only rearranges the parts;
 * the second requires digits and a valid date and time. V_RT4410_WiringInfo finds rows by linear
 * search.
 */
#include "rt4410_header.h"

#include "model/datetime.h"

#include <QDate>
#include <QTime>
#include <array>

namespace RT4410_PQA {
namespace {

// Where each part of the start text begins and the separator (or the field end) that ends it.
struct TextPart {
    qsizetype begin;
    qsizetype end;
};
// Half-open byte ranges: year [0,4), month [5,7), day [8,10), hour [12,14), minute [15,17), second
// [18,20).
constexpr std::array<TextPart, 6> kYearMonthDayHourMinuteSecond{
    {{0, 4}, {5, 7}, {8, 10}, {12, 14}, {15, 17}, {18, kStartLength}}};

QByteArrayView Part(QByteArrayView text, TextPart part)
{
    // Clamping to the text size means a short text gives empty or shortened parts instead of a
    // read past its end; a NUL cuts a part earlier still.
    const qsizetype end = std::min(part.end, text.size());
    if (part.begin >= end)
        return {};
    QByteArrayView view = text.sliced(part.begin, end - part.begin);
    const qsizetype nul = view.indexOf('\0');
    return nul < 0 ? view : view.first(nul);
}

// An empty part or any non-digit fails. No part is longer than 4 digits, so the value cannot
// overflow an int.
bool ToNumber(QByteArrayView digits, int& value)
{
    if (digits.isEmpty())
        return false;
    value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

} // namespace

QString TypeCodeText(std::uint32_t code)
{
    return QStringLiteral("0x") + QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

QString FormatTimestamp(QByteArrayView text)
{
    std::array<QString, 6> parts;
    for (std::size_t i = 0; i < parts.size(); ++i)
        parts[i] = QString::fromLatin1(Part(text, kYearMonthDayHourMinuteSecond[i]));
    // The parts are reordered as day, month, year. A missing part is empty, but its separators
    // still appear.
    const auto& [year, month, day, hour, minute, second] = parts;
    return day + QLatin1Char('/') + month + QLatin1Char('/') + year + QLatin1Char(' ') + hour + QLatin1Char(':') +
           minute + QLatin1Char(':') + second;
}

bool ParseTimestamp(QByteArrayView text, double& days)
{
    std::array<int, 6> numbers{};
    for (std::size_t i = 0; i < numbers.size(); ++i)
        if (!ToNumber(Part(text, kYearMonthDayHourMinuteSecond[i]), numbers[i]))
            return false;
    const auto [year, month, day, hour, minute, second] = numbers;
    // QDate and QTime check the ranges: a month of 13 or an hour of 24 is invalid, and then days
    // is left unchanged.
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return false;
    days = VDateTime::FromDateTime(QDateTime(date, time));
    return true;
}

Header Header::Read(const VByteReader& reader)
{
    Header header;
    header.typeCode = reader.U32(kTypeCodeOffset);
    // The 20 start bytes are copied, while the screen is only a view and stays valid only as long
    // as the file buffer.
    header.startText = QByteArray(reader.Block(kStartOffset, kStartLength, QStringLiteral("the start text")), kStartLength);
    header.nominalVoltage = reader.I32(kNominalVoltageOffset);
    header.nominalFrequency = reader.I32(kNominalFrequencyOffset);
    header.wiringCode = reader.I32(kWiringOffset);
    header.clamp = reader.F32(kClampOffset);
    header.screen = QByteArrayView(reader.Block(kScreenOffset, kScreenLength, QStringLiteral("the screen picture")),
                                   kScreenLength);
    return header;
}

QString GroupedNumber(qint64 value)
{
    QString digits = QString::number(value < 0 ? -value : value);
    // Inserts a blank every three digits from the right. For 1234567 the digits have size 7: at 4
    // this gives "1234 567", then at 1 it gives "1 234 567".
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(' '));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace RT4410_PQA

namespace {
constexpr VWiringRow kWirings[] = {
    {0, 0, 1, 3, true},  // 3Ø WYE
    {1, 1, 2, 3, false}, // 3Ø IT
    {2, 2, 1, 1, true},  // 1Ø + NEUTRAL
    {3, 3, 2, 3, false}, // 3Ø DELTA
    {4, 4, 1, 2, true},  // 1Ø SPLIT PHASE
    {5, 5, 2, 1, false}, // 1Ø IT NO NEUTRAL
    {6, 6, 1, 3, true},  // 3Ø HIGH LEG
    {7, 7, 2, 3, false}, // 3Ø OPEN LEG
    {8, 8, 1, 3, true},  // 2 1/2 ELEMENT
    {9, 9, 2, 3, false}, // 2 ELEMENT
};
} // namespace

std::span<const VWiringRow> V_RT4410_WiringInfo::Rows()
{
    return kWirings;
}

const VWiringRow* V_RT4410_WiringInfo::Find(std::int32_t code)
{
    // Found by matching the code, not by index; a code outside 0 to 9, such as -1 or 10, gives
    // nullptr.
    for (const VWiringRow& row : kWirings)
        if (row.code == code)
            return &row;
    return nullptr;
}
