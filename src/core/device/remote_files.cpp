/*
 * Helpers for the analyzer's remote files: display sizes, checks that a remote name may become a
 * local file name, save-dialog paths, and parsers for listing and MDTM times. SavePath builds on
 * LocalPath, which refuses every name IsSafeName rejects, so each path built here ends in a
 * checked name.
 */
#include "remote_files.h"

#include "device_error.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

namespace VRemoteFiles {

// Whole units by integer division: 1,500,000 gives 1 MB, 2,047 gives 1 kB, and 1,023 stays 1023.
QString SizeText(qint64 bytes)
{
    if (bytes > 1048575)
        return QString::number(bytes / 1048576) + QStringLiteral(" MB");
    if (bytes > 1023)
        return QString::number(bytes / 1024) + QStringLiteral(" kB");
    return QString::number(bytes);
}

bool IsSafeName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
        // This also catches the C1 controls from 0x80 to 0x9F, which the checks above let through.
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString LocalPath(const QString& folder, const QString& name)
{
    if (!IsSafeName(name))
        throw VDeviceError(VDeviceError::Kind::UnsafeName,
                           QStringLiteral("The analyzer's file name \"%1\" cannot be stored safely").arg(name.left(80)));
    QString path = folder;
    // An empty folder gives the bare name.
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + name;
}

QString Extension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // a.tar.gz gives .gz, and .hidden gives .hidden.
    return dot < 0 ? QString() : name.mid(dot);
}

bool IsOpenableFile(const QString& name)
{
    const QString upper = name.toUpper();
    // The match may fall anywhere in the name, so x.csv.bak counts too.
    return upper.contains(QLatin1String(".CSV")) || upper.contains(QLatin1String(".PQA"));
}

std::optional<int> SaveFilterIndex(const QString& extension)
{
    const QString upper = extension.toUpper();
    if (upper == QLatin1String(".CSV"))
        return 1;
    if (upper == QLatin1String(".BMP"))
        return 2;
    if (upper == QLatin1String(".PQA"))
        return 3;
    return std::nullopt;
}

// Example: chosen /out/report.txt and remote REC.CSV give /out/report.CSV.
QString SavePath(const QString& chosenPath, const QString& remoteName)
{
    const QFileInfo chosen(chosenPath);
    QString file = chosen.fileName();
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    // Requiring dot > 0 keeps a name that only starts with a point, such as .cfg, whole.
    if (dot > 0)
        file = file.left(dot);
    return LocalPath(chosen.absolutePath(), file + Extension(remoteName));
}

namespace {

// Returns 0 for text that is not an English month abbreviation; letter case is ignored.
int MonthNumber(const QString& text)
{
    static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    for (int m = 0; m < 12; ++m)
        if (text.compare(QLatin1String(months[m]), Qt::CaseInsensitive) == 0)
            return m + 1;
    return 0;
}

} // namespace

// Unix texts carry either the year or a time, never both; Windows texts carry a month-day-year
// date and a 12- or 24-hour time. Any other text, or an impossible date, gives an invalid
// QDateTime.
QDateTime ParseListingTime(const QString& text, const QDateTime& now)
{
    static const QRegularExpression unixTime(QStringLiteral(R"(^([A-Za-z]{3})\s+(\d{1,2})\s+(?:(\d{1,2}):(\d{2})|(\d{4}))$)"));
    static const QRegularExpression windowsTime(QStringLiteral(R"(^(\d{2})-(\d{2})-(\d{2,4})\s+(\d{1,2}):(\d{2})\s*([AaPp][Mm])?$)"));
    const QString trimmed = text.trimmed();
    if (const QRegularExpressionMatch m = unixTime.match(trimmed); m.hasMatch()) {
        const int month = MonthNumber(m.captured(1));
        const int day = m.captured(2).toInt();
        if (month == 0)
            return {};
        // The year form gives midnight.
        if (!m.captured(5).isEmpty()) {
            const QDate date(m.captured(5).toInt(), month, day);
            return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
        }
        const QTime time(m.captured(3).toInt(), m.captured(4).toInt());
        // Example: with now in early January, Dec 13 05:40 first lands in December of the current
        // year, more than a day ahead, so it moves to the year before. Feb 29 in a year without
        // that day is invalid and gives an invalid result.
        int year = now.date().year();
        QDateTime candidate(QDate(year, month, day), time);
        // Listings leave out the year for the last six months; a date ahead of now is last year's.
        if (candidate.isValid() && candidate > now.addDays(1))
            candidate = QDateTime(QDate(year - 1, month, day), time);
        return candidate.isValid() && time.isValid() ? candidate : QDateTime();
    }
    if (const QRegularExpressionMatch m = windowsTime.match(trimmed); m.hasMatch()) {
        int year = m.captured(3).toInt();
        // Two-digit years below 70 get 2000 added, others 1900: 25 gives 2025 and 85 gives 1985.
        if (m.captured(3).size() == 2)
            year += year < 70 ? 2000 : 1900;
        int hour = m.captured(4).toInt();
        const QString half = m.captured(6).toUpper();
        // 05:40PM gives 17:40 and 12:30AM gives 00:30; without a suffix the hour is taken as it
        // stands.
        if (half == QLatin1String("PM") && hour < 12)
            hour += 12;
        else if (half == QLatin1String("AM") && hour == 12)
            hour = 0;
        const QDateTime result(QDate(year, m.captured(1).toInt(), m.captured(2).toInt()), QTime(hour, m.captured(5).toInt()));
        return result.isValid() ? result : QDateTime();
    }
    return {};
}

QDateTime ParseMdtm(const QString& text)
{
    // Fractional seconds are matched but dropped.
    static const QRegularExpression mdtm(QStringLiteral(R"(^(\d{4})(\d{2})(\d{2})(\d{2})(\d{2})(\d{2})(?:\.\d+)?$)"));
    const QRegularExpressionMatch m = mdtm.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

} // namespace VRemoteFiles
