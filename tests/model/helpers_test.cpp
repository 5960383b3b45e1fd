/*
 * Tests the small model helpers: ordering of size texts and date-time texts, day-count dates
 * measured from 1899-12-30, printf-like fixed formatting, and CP1252 encoding.
 */
#include "model/datetime.h"
#include "model/errors.h"
#include "model/number_format.h"
#include "model/sort.h"
#include "model/text_encoding.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

TEST(Sort, CompareSizes)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // The unit decides the order before the digits do, so "900 kB" sorts below "1 MB". Lowercase
    // "b" ranks below "B" and "mb" below "MB". The space before the unit is optional.
    for (Case c : {Case{"900 kB", "1 MB", -1}, Case{"1 MB", "900 kB", 1}, Case{"5 b", "1 B", -1},
                   Case{"12 kB", "12 kB", 0}, Case{"12kB", "12 kB", 0}, Case{"1.5 MB", "1 b", -1},
                   Case{"1.5 MB", "14 MB", -1}, // unknown unit ".MB" ranks below every known one
                   Case{"1.5 MB", "14 XB", 1},  // both unknown: digits 15 against 14
                   Case{"100 kB", "99 kB", 1}, Case{"7 TB", "8 GB", 1}, Case{"3 mb", "3 MB", -1}}) {
        EXPECT_EQ(VSort::CompareSizes(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.expected)
            << c.a << " vs " << c.b;
    }
    // Both a text with no digits and an empty text throw, not just an unknown unit.
    EXPECT_THROW(VSort::CompareSizes(QStringLiteral("kB"), QStringLiteral("kB")), VConversionError);
    EXPECT_THROW(VSort::CompareSizes(QString(), QString()), VConversionError);
}

TEST(Sort, CompareDateTimesInTheUserFormat)
{
    // Fixing the default locale to C keeps the short date-time format the same on every machine.
    // The lambda builds its inputs in that format.
    QLocale::setDefault(QLocale::c());
    const QLocale c;
    auto text = [&c](int y, int mo, int d, int h, int mi, int s) {
        return c.toString(QDateTime(QDate(y, mo, d), QTime(h, mi, s)), QLocale::ShortFormat);
    };
    const QString a = QStringLiteral("01/09/2017 13:30:00");
    const QString b = QStringLiteral("02/09/2017 08:00:00");
    EXPECT_EQ(VSort::CompareDateTimes(a, b), -1);
    EXPECT_EQ(VSort::CompareDateTimes(b, a), 1);
    EXPECT_EQ(VSort::CompareDateTimes(a, a), 0);
    EXPECT_EQ(VSort::CompareDateTimes(text(2020, 5, 1, 0, 0, 0), text(2019, 5, 1, 0, 0, 0)), 1);
    EXPECT_THROW(VSort::CompareDateTimes(QStringLiteral("yesterday"), a), VConversionError);
}

TEST(DateTime, DaysSince1899RoundTrip)
{
    EXPECT_DOUBLE_EQ(VDateTime::FromDate(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(VDateTime::FromDate(1900, 1, 1), 2.0);
    EXPECT_DOUBLE_EQ(VDateTime::FromDate(2017, 9, 1, 12), 42979.5);
    // For dates before day 0 the fraction counts away from zero: 06:00 on the day before day 0 is
    // one day back plus a quarter day, -1.25, not -0.75.
    EXPECT_DOUBLE_EQ(VDateTime::FromDate(1899, 12, 29, 6), -1.25);
    // A round trip may drift by at most 1e-8 days, which is under a millisecond. The last value is
    // one second before midnight on day 2.
    for (double days : {0.0, 42979.5, 45000.123456, -1.25, 2.0 + 86399.0 / 86400.0}) {
        const QDateTime dt = VDateTime::ToDateTime(days);
        EXPECT_NEAR(VDateTime::FromDateTime(dt), days, 1e-8) << days;
    }
    EXPECT_EQ(VDateTime::ToDateTime(42979.5), QDateTime(QDate(2017, 9, 1), QTime(12, 0)));
    // The Unix epoch, 1970-01-01, falls on day 25569.
    EXPECT_DOUBLE_EQ(VDateTime::FromUnixTime(0), 25569.0);
    EXPECT_FALSE(VDateTime::ToDateTime(std::numeric_limits<double>::quiet_NaN()).isValid());
}

TEST(NumberFormat, FixedLikePrintf)
{
    // Ties that are exact in binary round to the even digit, so 2.5 gives "2". The sign survives
    // even when the value rounds to zero: -0.5 gives "-0" and -1e-9 gives "-0.000".
    for (auto [value, precision, text] :
         {std::tuple{1.23456, 3, "1.235"}, {-0.5, 0, "-0"}, {2.5, 0, "2"}, {1234567.891, 2, "1234567.89"},
          {0.0, 3, "0.000"}, {-1e-9, 3, "-0.000"}}) {
        EXPECT_EQ(FormatFixed(value, precision, QLatin1Char('.')), QString::fromLatin1(text)) << value;
    }
    // The third argument replaces the decimal point, and 3.25 is again a binary-exact tie that
    // rounds to even.
    EXPECT_EQ(FormatFixed(3.25, 1, QLatin1Char(',')), QStringLiteral("3,2"));
}

TEST(Cp1252, RoundTripAndSpecialRange)
{
    const QByteArray bytes("\x80\x93\xD8\xB0\x41\x9F", 6);
    const QString text = VCp1252::Decode(bytes);
    EXPECT_EQ(text, QString::fromUtf8("€“Ø°AŸ"));
    EXPECT_EQ(VCp1252::Encode(text), bytes);
    // A character the code page cannot hold encodes as '?'.
    EXPECT_EQ(VCp1252::Encode(QString::fromUtf8("Φ")), QByteArray("?"));
    // This byte decodes to the code point with the same number and encodes back to the same byte,
    // so decoding and encoding stay inverse here too.
    EXPECT_EQ(VCp1252::Decode(QByteArray("\x81", 1)).at(0).unicode(), 0x81);
    EXPECT_EQ(VCp1252::Encode(QString(QChar(0x81))), QByteArray("\x81", 1));
}

} // namespace
