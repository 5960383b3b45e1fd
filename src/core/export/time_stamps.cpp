#include "time_stamps.h"

#include "model/datetime.h"
#include "model/errors.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <cmath>

namespace VTimeStamp {

bool Parse(const QString& text, Parsed& parsed)
{
    // Single-digit fields and a missing seconds part read too, as the analyzer's own tools allow.
    static const QRegularExpression form(QStringLiteral(
        "^\\s*(?:(\\d{1,4})/(\\d{1,2})/(\\d{1,2}))?\\s*(?:(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d{1,3}))?)?)?\\s*$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return false;
    parsed = Parsed{};
    parsed.hasDate = match.hasCaptured(1);
    parsed.hasTime = match.hasCaptured(4);
    if (!parsed.hasDate && !parsed.hasTime)
        return false;
    double days = 0.0;
    if (parsed.hasDate) {
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        if (!date.isValid())
            return false;
        days = VDateTime::FromDate(date.year(), date.month(), date.day());
    }
    if (parsed.hasTime) {
        QString millis = match.captured(7);
        millis = millis.leftJustified(3, QLatin1Char('0'));
        const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), millis.toInt());
        if (!time.isValid())
            return false;
        const double fraction = double(time.msecsSinceStartOfDay()) / 86400000.0;
        // Before the epoch the whole part counts back and the fraction forward.
        days = days < 0 ? days - fraction : days + fraction;
    }
    parsed.days = days;
    return true;
}

Parsed ParseOrThrow(const QString& text)
{
    Parsed parsed;
    if (!Parse(text, parsed))
        throw VConversionError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return parsed;
}

QString DisplayText(double days)
{
    const QLocale locale;
    const QDateTime dateTime = VDateTime::ToDateTime(days);
    const QString date = locale.toString(dateTime.date(), QLocale::ShortFormat);
    if (std::trunc(days) == 0.0)
        return VDateTime::TimeToString(days);
    if (dateTime.time().msecsSinceStartOfDay() == 0)
        return date;
    return VDateTime::DateTimeToString(days);
}

} // namespace VTimeStamp
