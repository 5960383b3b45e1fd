/*
 * Turns doubles into text with std::to_chars, so no locale grouping creeps in, then swaps the '.'
 * for the caller's or the user's decimal point. NAN, INF and -INF stand for values with no digits;
 * the overloads without a point ask DisplayDecimalPoint on each call.
 */
#include "number_format.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// The texts of the values no digits describe; empty for a finite value.
QString NonFiniteText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    return {};
}

// `to_chars` output with the decimal point replaced.
QString WithDecimalPoint(const char* begin, const char* end, QChar decimalPoint)
{
    QString text = QString::fromLatin1(begin, int(end - begin));
    // to_chars writes at most one '.', so replacing the first one is enough.
    if (decimalPoint != QLatin1Char('.')) {
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            text[dot] = decimalPoint;
    }
    return text;
}

} // namespace

QString FormatFixed(double value, int precision, QChar decimalPoint)
{
    if (!std::isfinite(value))
        return NonFiniteText(value);
    // With at most 30 decimals the buffer always fits: the largest double has 309 integer digits,
    // so sign, digits, point and decimals stay within 341 chars.
    precision = std::clamp(precision, 0, 30);
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    return WithDecimalPoint(buffer, result.ptr, decimalPoint);
}

QString FormatFixed(double value, int precision)
{
    return FormatFixed(value, precision, DisplayDecimalPoint());
}

QChar DisplayDecimalPoint()
{
    const QString point = QLocale().decimalPoint();
    // QLocale gives the point as a string; anything but a single character falls back to '.'.
    return point.size() == 1 ? point.at(0) : QLatin1Char('.');
}

QString FormatGeneral(double value, QChar decimalPoint)
{
    if (!std::isfinite(value))
        return NonFiniteText(value);
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return WithDecimalPoint(buffer, result.ptr, decimalPoint);
}

QString FormatGeneral(double value)
{
    return FormatGeneral(value, DisplayDecimalPoint());
}
