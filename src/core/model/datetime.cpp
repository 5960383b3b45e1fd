/*
 * Converts between Qt date-times and the model's day-count doubles, and formats and parses them in
 * the user's locale. FromDateTime and ToDateTime do the arithmetic. FromDate and FromUnixTime
 * build a QDateTime and pass it to FromDateTime. The string functions go through ToDateTime and
 * LongTimeFormat, so printing and parsing both use time formats with the zone field removed.
 */
#include "datetime.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace VDateTime {
namespace {

const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

// Replaces each run of t letters, with the spaces around it, by one space and trims the ends, so
// "HH:mm:ss t" becomes "HH:mm:ss".
QString WithoutZone(QString format)
{
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    format.replace(zone, QStringLiteral(" "));
    return format.trimmed();
}

} // namespace

QString LongTimeFormat(const QLocale& locale)
{
    return WithoutZone(locale.timeFormat(QLocale::LongFormat));
}

double FromDateTime(const QDateTime& dateTime)
{
    // For example, 1900-01-01 12:00 gives day 2 and fraction 0.5, which is 2.5; 1899-12-29 06:00
    // gives day -1 and fraction 0.25, which is -1.25.
    const qint64 day = kEpoch.daysTo(dateTime.date());
    const double fraction = double(dateTime.time().msecsSinceStartOfDay()) / kMsPerDay;
    // Before the epoch the whole part counts back and the fraction still counts forward.
    return day >= 0 ? double(day) + fraction : double(day) - fraction;
}

double FromDate(int year, int month, int day, int hour, int minute, int second, int msec)
{
    return FromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec)));
}

QDateTime ToDateTime(double days)
{
    // Infinite or NaN input yields a default, invalid QDateTime.
    if (!std::isfinite(days))
        return {};
    const double whole = std::trunc(days);
    const double fraction = std::fabs(days - whole);
    // For example, -1.25 gives whole -1 and ms 21600000, which is 1899-12-29 06:00. A fraction
    // that rounds up to a full day carries one day away from zero, which keeps ms below one day.
    qint64 ms = qint64(std::llround(fraction * kMsPerDay));
    qint64 dayCount = qint64(whole);
    if (ms >= qint64(kMsPerDay)) {
        ms -= qint64(kMsPerDay);
        dayCount += days >= 0 ? 1 : -1;
    }
    return QDateTime(kEpoch.addDays(dayCount), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

double FromUnixTime(qint64 seconds)
{
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    // Rebuilding from the date and time drops the UTC zone, so the UTC wall clock becomes the
    // model time; 0 seconds gives 1970-01-01, day 25569.
    return FromDateTime(QDateTime(utc.date(), utc.time()));
}

QString TimeToString(double days)
{
    return QLocale().toString(ToDateTime(days).time(), LongTimeFormat());
}

QString DateTimeToString(double days)
{
    const QLocale locale;
    const QDateTime dt = ToDateTime(days);
    return locale.toString(dt.date(), QLocale::ShortFormat) + QLatin1Char(' ') + locale.toString(dt.time(), LongTimeFormat());
}

// Tries the time-only formats first, then each date format alone (giving midnight), then each date
// format joined by one space to each time format. A time alone gives a value below 1, which is a
// time on the epoch date. `days` is written only on success; empty or blank text fails at once.
bool TryParse(const QString& input, double& days)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return false;
    const QLocale locale;
    const QString dateFormats[] = {locale.dateFormat(QLocale::ShortFormat), QStringLiteral("dd/MM/yyyy"),
                                   QStringLiteral("yyyy-MM-dd")};
    const QString timeFormats[] = {LongTimeFormat(), WithoutZone(locale.timeFormat(QLocale::ShortFormat)),
                                   QStringLiteral("H:mm:ss"), QStringLiteral("H:mm:ss.zzz"), QStringLiteral("H:mm")};

    for (const QString& format : timeFormats) {
        const QTime time = locale.toTime(text, format);
        if (time.isValid()) {
            days = double(time.msecsSinceStartOfDay()) / kMsPerDay;
            return true;
        }
    }
    for (const QString& dateFormat : dateFormats) {
        const QDate date = locale.toDate(text, dateFormat);
        if (date.isValid()) {
            days = FromDateTime(QDateTime(date, QTime(0, 0)));
            return true;
        }
        for (const QString& timeFormat : timeFormats) {
            const QDateTime dt = locale.toDateTime(text, dateFormat + QLatin1Char(' ') + timeFormat);
            if (dt.isValid()) {
                days = FromDateTime(dt);
                return true;
            }
        }
    }
    return false;
}

} // namespace VDateTime
