/*
 * Maps a recording's trend sample indexes to date-times in days and back. FromRecording prefers
 * the time labels, each read by ParseSampleTime, which tries a fast reader for fixed date layouts
 * before the model's general readers. Without labels, it spaces the samples evenly from the
 * recording's start to its end. TimeAt and IndexAt interpolate linearly between neighbouring
 * samples and extrapolate past either end with the first or last step. NearestIndex rounds IndexAt
 * after checking that the time lies within one average step of the recording.
 */
#include "sample_times.h"

#include "model/datetime.h"
#include "model/power_quality.h"
#include "report/event_descriptions.h"

#include <QDate>
#include <algorithm>
#include <cmath>

namespace {

// Reads up to `maxDigits` digits at text[pos]; false without one.
bool Digits(const QString& text, qsizetype& pos, int maxDigits, int& value)
{
    // value is reset even when no digit follows, and at most maxDigits are consumed, so reading
    // "12345" with 4 leaves the "5" for the next reader.
    value = 0;
    int read = 0;
    while (pos < text.size() && read < maxDigits && text[pos].isDigit()) {
        value = value * 10 + text[pos].digitValue();
        ++pos;
        ++read;
    }
    return read > 0;
}

bool Separator(const QString& text, qsizetype& pos, QStringView allowed)
{
    if (pos < text.size() && allowed.contains(text[pos])) {
        ++pos;
        return true;
    }
    return false;
}

bool FastParse(const QString& text, double& days)
{
    qsizetype pos = 0;
    int a = 0, b = 0, c = 0;
    const QStringView dateSeparators = u"/-.";
    const qsizetype start = pos;
    if (!Digits(text, pos, 4, a))
        return false;
    // Exactly four leading digits means the year comes first; one to three digits means day first,
    // so "5/3/2021" reads as day 5, month 3.
    const bool yearFirst = pos - start == 4;
    if (!Separator(text, pos, dateSeparators) || !Digits(text, pos, 2, b) || !Separator(text, pos, dateSeparators) ||
        !Digits(text, pos, 4, c))
        return false;
    const int year = yearFirst ? a : c, month = b, day = yearFirst ? c : a;
    // Impossible dates such as 31/04, month 0 or month 13 make the fast reader give up.
    if (!QDate::isValid(year, month, day))
        return false;
    int hour = 0, minute = 0, second = 0, msec = 0;
    // Any text after the date must be a full time of at least HH:mm; the date alone means
    // midnight.
    if (pos < text.size()) {
        if (!Separator(text, pos, u" T") || !Digits(text, pos, 2, hour) || !Separator(text, pos, u":") ||
            !Digits(text, pos, 2, minute))
            return false;
        // Seconds are optional, but a ':' after the minutes must be followed by digits.
        if (Separator(text, pos, u":") && !Digits(text, pos, 2, second))
            return false;
        if (Separator(text, pos, u".,")) {
            const qsizetype from = pos;
            if (!Digits(text, pos, 3, msec))
                return false;
            // The fraction is padded to milliseconds: ".5" becomes 500 and ".05" becomes 50; a
            // fourth digit is left unread and fails the end check below.
            for (qsizetype d = pos - from; d < 3; ++d)
                msec *= 10;
        }
        // Trailing text such as a time zone makes FastParse fail, so ParseSampleTime hands the
        // text to the slower readers.
        if (pos != text.size() || hour > 23 || minute > 59 || second > 59)
            return false;
    }
    // A day is 86 400 000 ms, so 12:00:00 adds 0.5 to the date's day number.
    days = VDateTime::FromDate(year, month, day) + (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / 86'400'000.0;
    return true;
}

} // namespace

bool ParseSampleTime(const QString& input, double& days)
{
    const QString text = input.trimmed();
    if (FastParse(text, days))
        return true;
    if (VDateTime::TryParse(text, days))
        return true;
    // A result of exactly 0.0 from this reader counts as unreadable.
    const double parsed = ParseEventDate(text);
    if (parsed != 0.0) {
        days = parsed;
        return true;
    }
    return false;
}

VSampleTimes VSampleTimes::FromLabels(const VTimeLabels& labels)
{
    std::vector<double> days(static_cast<std::size_t>(labels.Count()));
    for (int i = 0; i < labels.Count(); ++i) {
        // One unreadable or backward label empties the whole result rather than leaving a gap;
        // equal neighbouring times are accepted.
        if (!ParseSampleTime(labels.At(i), days[std::size_t(i)]))
            return {};
        if (i > 0 && days[std::size_t(i)] < days[std::size_t(i) - 1])
            return {};
    }
    return VSampleTimes(std::move(days));
}

std::shared_ptr<const VSampleTimes> VSampleTimes::FromRecording(const VPowerQuality& recording, int count)
{
    const VTimeLabels& labels = recording.TimeLabels();
    if (!labels.IsEmpty())
        return std::make_shared<const VSampleTimes>(FromLabels(labels));
    const VSystemInfo& info = recording.SystemInfo();
    // Fewer than two samples, an end that is not after the start (including NaN), or a start at or
    // before day 0 all give empty times.
    if (count < 2 || !(info.end > info.start) || info.start <= 0)
        return std::make_shared<const VSampleTimes>();
    std::vector<double> days(static_cast<std::size_t>(count));
    // Each sample stands for one interval: the recording ends where the last interval does.
    const double step = (info.end - info.start) / count;
    for (int i = 0; i < count; ++i)
        days[std::size_t(i)] = info.start + step * i;
    return std::make_shared<const VSampleTimes>(std::move(days));
}

double VSampleTimes::TimeAt(double index) const
{
    const int n = Count();
    if (n == 0)
        return 0.0;
    if (n == 1)
        return days_[0];
    // i is clamped to 0..n-2, so index -1 extrapolates backwards with the first step and index n
    // extrapolates forwards with the last step.
    const int i = std::clamp(int(std::floor(index)), 0, n - 2);
    return days_[std::size_t(i)] + (index - i) * (days_[std::size_t(i) + 1] - days_[std::size_t(i)]);
}

double VSampleTimes::IndexAt(double days) const
{
    const int n = Count();
    if (n < 2)
        return 0.0;
    // Searching only from the second to the next-to-last element keeps i within 0..n-2, so times
    // outside the recording extrapolate from the end steps. Equal neighbours give a span of 0, and
    // the result is then i itself.
    const auto it = std::upper_bound(days_.begin() + 1, days_.end() - 1, days);
    const int i = int(it - days_.begin()) - 1;
    const double span = days_[std::size_t(i) + 1] - days_[std::size_t(i)];
    return span > 0 ? i + (days - days_[std::size_t(i)]) / span : double(i);
}

int VSampleTimes::NearestIndex(double days) const
{
    const int n = Count();
    if (n == 0)
        return -1;
    // step is the average spacing. The 1e-9-day tolerance (about 86 microseconds) absorbs
    // rounding; with a single sample, only its own time matches.
    const double step = n > 1 ? (days_.back() - days_.front()) / (n - 1) : 0.0;
    if (days < days_.front() - step - 1e-9 || days > days_.back() + step + 1e-9)
        return -1;
    const double index = IndexAt(days);
    return std::clamp(int(std::lround(index)), 0, n - 1);
}
