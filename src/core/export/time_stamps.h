#pragma once

#include <QLocale>
#include <QString>

// The time stamps of a .csv recording are texts in the form "yyyy/MM/dd hh:mm:ss" (either part
// may stand alone); the exports turn them into date-time serials or the user's own format.
namespace VTimeStamp {

struct Parsed {
    double days = 0.0; // date-time serial; a lone time counts from 30 December 1899
    bool hasDate = false;
    bool hasTime = false;
};

// False when the text is no time stamp (an empty text included).
bool Parse(QStringView text, Parsed& parsed);
// Throws VConversionError naming the text when it does not read.
Parsed ParseOrThrow(QStringView text);

// A serial in the user's regional short date and long time; a serial without a time of day
// gives the date alone and one without a date (day 0) the time alone. Keeps the formats, so a
// million rows do not look them up a million times.
class DisplayFormat {
public:
    DisplayFormat();
    QString Text(double days) const;

private:
    QLocale locale_;
    QString dateFormat_;
    QString timeFormat_;
};

} // namespace VTimeStamp
