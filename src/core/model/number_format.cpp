#include "number_format.h"

#include <QLocale>
#include <charconv>
#include <cmath>

QString FormatFixed(double value, int precision, QChar decimalPoint)
{
    if (precision < 0)
        precision = 0;
    if (precision > 30)
        precision = 30;
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    if (decimalPoint != QLatin1Char('.')) {
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            text[dot] = decimalPoint;
    }
    return text;
}

QString FormatFixed(double value, int precision)
{
    return FormatFixed(value, precision, DisplayDecimalPoint());
}

QChar DisplayDecimalPoint()
{
    const QString point = QLocale().decimalPoint();
    return point.size() == 1 ? point.at(0) : QLatin1Char('.');
}

QString FormatGeneral(double value, QChar decimalPoint)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    if (decimalPoint != QLatin1Char('.')) {
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            text[dot] = decimalPoint;
    }
    return text;
}

QString FormatGeneral(double value)
{
    return FormatGeneral(value, DisplayDecimalPoint());
}
