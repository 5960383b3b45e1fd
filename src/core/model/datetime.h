#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Date-times in the model are days since 30 December 1899 as a double, the fraction being the
// time of day (the encoding spreadsheet date serials use). Times carry no zone.
namespace VDateTime {

double FromDateTime(const QDateTime& dateTime);
double FromDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0);
QDateTime ToDateTime(double days);
// Seconds since 1970-01-01 00:00:00 UTC to days, as universal time.
double FromUnixTime(qint64 seconds);

// The locale's long time format without its zone name: times in the model carry no zone.
QString LongTimeFormat(const QLocale& locale = QLocale());
// The time of day of `days` in the user's long time format (without a zone name).
QString TimeToString(double days);
// The user's short date and long time format.
QString DateTimeToString(double days);

// Reads a date, a time or both in the user's format (with a few unambiguous fallbacks);
// returns false when the text is no date-time.
bool TryParse(const QString& text, double& days);

} // namespace VDateTime
