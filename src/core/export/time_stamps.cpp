/*
 * Reads time stamp texts with a cursor, `at`, that each helper takes by reference and moves past
 * what it consumed, so Parse can chain date, spaces and time and then insist the cursor reached
 * the end. Parse builds a day serial from the date's serial plus the time as a fraction of a day.
 * DisplayFormat looks up the locale's date and time formats once and reuses them for every serial
 * it turns into text.
 */
#include "time_stamps.h"

#include "model/datetime.h"
#include "model/errors.h"

#include <QDate>
#include <QTime>
#include <cmath>

namespace VTimeStamp {
namespace {

// Reads 1 to maxDigits digits at `at`; -1 when there is none.
int Digits(QStringView text, qsizetype& at, int maxDigits)
{
    int value = 0, count = 0;
    // The unicode() < 128 test limits digits to ASCII '0' to '9', because isDigit also accepts
    // digits of other scripts, which the subtraction of '0' would misread.
    while (at < text.size() && count < maxDigits && text[at].isDigit() && text[at].unicode() < 128) {
        value = value * 10 + (text[at].unicode() - '0');
        ++at;
        ++count;
    }
    return count == 0 ? -1 : value;
}

bool Expect(QStringView text, qsizetype& at, char16_t c)
{
    if (at < text.size() && text[at].unicode() == c) {
        ++at;
        return true;
    }
    return false;
}

void SkipSpaces(QStringView text, qsizetype& at)
{
    while (at < text.size() && text[at].isSpace())
        ++at;
}

// Single-digit fields and a missing seconds part read too, as the analyzer's own tools allow.
bool ReadDate(QStringView text, qsizetype& at, QDate& date)
{
    const qsizetype start = at;
    const int year = Digits(text, at, 4);
    // The cursor goes back to the start only when no "year/" is found, so Parse can treat "12:30"
    // as a lone time. A failure after the first '/' leaves the cursor moved, which Parse reports
    // as a broken date.
    if (year < 0 || !Expect(text, at, u'/')) {
        at = start;
        return false;
    }
    const int month = Digits(text, at, 2);
    if (month < 0 || !Expect(text, at, u'/'))
        return false;
    const int day = Digits(text, at, 2);
    date = QDate(year, month, day);
    return day >= 0 && date.isValid();
}

bool ReadTime(QStringView text, qsizetype& at, QTime& time)
{
    const int hour = Digits(text, at, 2);
    if (hour < 0 || !Expect(text, at, u':'))
        return false;
    const int minute = Digits(text, at, 2);
    if (minute < 0)
        return false;
    int second = 0, millisecond = 0;
    if (Expect(text, at, u':')) {
        second = Digits(text, at, 2);
        if (second < 0)
            return false;
        if (Expect(text, at, u'.')) {
            const qsizetype first = at;
            millisecond = Digits(text, at, 3);
            if (millisecond < 0)
                return false;
            // Pads the fraction to milliseconds: ".5" reads 5 from one digit and is multiplied by
            // 10 twice, giving 500.
            for (qsizetype digits = at - first; digits < 3; ++digits)
                millisecond *= 10;
        }
    }
    time = QTime(hour, minute, second, millisecond);
    return time.isValid();
}

} // namespace

bool Parse(QStringView text, Parsed& parsed)
{
    parsed = Parsed{};
    qsizetype at = 0;
    SkipSpaces(text, at);
    QDate date;
    const qsizetype beforeDate = at;
    if (ReadDate(text, at, date))
        parsed.hasDate = true;
    else if (at != beforeDate)
        return false; // a date that went wrong halfway
    SkipSpaces(text, at);
    QTime time;
    // A time is read only if text remains after the date, so "2024/01/31" alone parses as a date.
    if (at < text.size()) {
        if (!ReadTime(text, at, time))
            return false;
        parsed.hasTime = true;
    }
    SkipSpaces(text, at);
    // Trailing text fails the parse, and so does text with neither part, such as an empty or
    // all-space text.
    if (at != text.size() || (!parsed.hasDate && !parsed.hasTime))
        return false;
    double days = parsed.hasDate ? VDateTime::FromDate(date.year(), date.month(), date.day()) : 0.0;
    if (parsed.hasTime) {
        // For example, 12:00:00 is 43,200,000 ms, which adds 0.5 day.
        const double fraction = double(time.msecsSinceStartOfDay()) / 86400000.0;
        // Before the epoch the whole part counts back and the fraction forward.
        days = days < 0 ? days - fraction : days + fraction;
    }
    parsed.days = days;
    return true;
}

Parsed ParseOrThrow(QStringView text)
{
    Parsed parsed;
    if (!Parse(text, parsed))
        throw VConversionError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return parsed;
}

DisplayFormat::DisplayFormat()
    : dateFormat_(locale_.dateFormat(QLocale::ShortFormat)), timeFormat_(VDateTime::LongTimeFormat(locale_))
{
}

QString DisplayFormat::Text(double days) const
{
    const QDateTime dateTime = VDateTime::ToDateTime(days);
    // trunc makes every serial strictly between -1 and 1 count as day 0, so such serials show only
    // the time.
    if (std::trunc(days) == 0.0)
        return locale_.toString(dateTime.time(), timeFormat_);
    const QString date = locale_.toString(dateTime.date(), dateFormat_);
    if (dateTime.time().msecsSinceStartOfDay() == 0)
        return date;
    return date + QLatin1Char(' ') + locale_.toString(dateTime.time(), timeFormat_);
}

} // namespace VTimeStamp
