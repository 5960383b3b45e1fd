#pragma once

#include <QString>

// Comparisons for the columns of the analyzer's file list; each returns -1, 0 or 1.
namespace VSort {
// Texts in the user's date and time format; throws VConversionError when one does not read.
int CompareDateTimes(const QString& a, const QString& b);
// Texts such as "12 kB": the unit's rank first (b < B < kB < MB < GB < TB, unknown below all),
// then the number made of every digit. Throws VConversionError for a text without digits.
int CompareSizes(const QString& a, const QString& b);
} // namespace VSort
