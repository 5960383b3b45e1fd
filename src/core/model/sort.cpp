/*
 * Compares texts from the file list's columns by what they stand for: date-times by their day
 * count, sizes by unit rank and then by number. Texts that do not read raise VConversionError.
 */
#include "sort.h"

#include "datetime.h"
#include "errors.h"

#include <array>

namespace VSort {
namespace {

template <typename T>
int Sign(T a, T b)
{
    // Maps any pair to -1, 0 or 1, however far apart the values are.
    return a > b ? 1 : (a < b ? -1 : 0);
}

double ToDateTime(const QString& text)
{
    double days = 0.0;
    if (!VDateTime::TryParse(text, days))
        throw VConversionError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return days;
}

struct SizeText {
    QString digits;
    QString unit;
};

SizeText Split(const QString& text)
{
    SizeText parts;
    // Every digit goes to the number and every other character but a space to the unit: "12 kB"
    // splits into "12" and "kB".
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            parts.digits += c;
        else if (c != QLatin1Char(' '))
            parts.unit += c;
    }
    return parts;
}

int UnitRank(const QString& unit)
{
    static const std::array<QString, 6> units = {QStringLiteral("b"),  QStringLiteral("B"),  QStringLiteral("kB"),
                                                 QStringLiteral("MB"), QStringLiteral("GB"), QStringLiteral("TB")};
    for (std::size_t rank = 0; rank < units.size(); ++rank)
        if (units[rank] == unit)
            return int(rank);
    // Unknown units rank -1, below "b".
    return -1;
}

qulonglong Number(const QString& digits)
{
    bool ok = false;
    // Empty digits, or a number past the unsigned 64-bit range, fail to convert and throw.
    const qulonglong value = digits.toULongLong(&ok);
    if (!ok)
        throw VConversionError(QStringLiteral("'%1' is not a valid integer value").arg(digits));
    return value;
}

} // namespace

int CompareDateTimes(const QString& a, const QString& b)
{
    return Sign(ToDateTime(a), ToDateTime(b));
}

int CompareSizes(const QString& a, const QString& b)
{
    const SizeText left = Split(a);
    const SizeText right = Split(b);
    // The unit decides first, so "900 B" sorts before "1 kB".
    const int rankOrder = Sign(UnitRank(left.unit), UnitRank(right.unit));
    if (rankOrder != 0)
        return rankOrder;
    return Sign(Number(left.digits), Number(right.digits));
}

} // namespace VSort
