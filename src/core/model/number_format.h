#pragma once

#include <QChar>
#include <QString>

// Fixed-point formatting like printf's "%*.*f" with width 1: no grouping, '-' for negatives.
// The decimal point is the user's unless the caller forces one.
QString FormatFixed(double value, int precision);
QString FormatFixed(double value, int precision, QChar decimalPoint);

// The decimal separator of the user's regional settings (QLocale's default locale).
QChar DisplayDecimalPoint();

// The shortest text that reads back as the same double (general format), as shown for nominal
// values: 220, 59.94, 1e-05.
QString FormatGeneral(double value);
QString FormatGeneral(double value, QChar decimalPoint);
