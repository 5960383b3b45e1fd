#pragma once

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
bool Parse(const QString& text, Parsed& parsed);
// Throws VConversionError naming the text when it does not read.
Parsed ParseOrThrow(const QString& text);

// The user's regional short date and long time; a serial without a time of day gives the date
// alone and one without a date (day 0) the time alone.
QString DisplayText(double days);

} // namespace VTimeStamp
