/*
 * Builds RT4410-style CSV files for tests. WriteRt4410Csv turns a described export into text and
 * then into the requested encoding. The description gives the headings, the per-row time texts,
 * the values with their decimals, the line end and an optional trailing comma. SaveRt4410Csv
 * writes those bytes to a file. SaveLargeRt4410Csv instead generates 63 columns of daily curves
 * with reproducible noise, one row per second, formatted by hand and written through QSaveFile in
 * blocks of about 8 MiB. Rt4410CsvTime turns second counts from a fixed base day into yyyy/MM/dd
 * hh:mm:ss.
 */
#include "rt4410_csv_writer.h"

#include "file_bytes.h"

#include "model/errors.h"
#include "model/text_encoding.h"

#include <QDate>
#include <QSaveFile>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// The BOM and UTF-16 variants put a byte order mark first. UTF-16 is written one code unit at a
// time, high byte first for big-endian, so surrogate pairs pass through as two units.
QByteArray Encode(const QString& text, Rt4410CsvEncoding encoding)
{
    switch (encoding) {
    case Rt4410CsvEncoding::Utf8:
        return text.toUtf8();
    case Rt4410CsvEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case Rt4410CsvEncoding::Cp1252:
        return VCp1252::Encode(text);
    case Rt4410CsvEncoding::Utf16LE:
    case Rt4410CsvEncoding::Utf16BE: {
        const bool big = encoding == Rt4410CsvEncoding::Utf16BE;
        QByteArray bytes = big ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        for (QChar c : text) {
            const char16_t u = c.unicode();
            const char high = char(u >> 8);
            const char low = char(u & 0xFF);
            bytes.append(big ? high : low);
            bytes.append(big ? low : high);
        }
        return bytes;
    }
    }
    return {};
}


// Deterministic noise in [-1, 1].
double Noise(std::uint32_t seed, std::uint64_t i)
{
    // Mixes the seed and the row index into 64 bits, and the top 53 bits become a fraction below
    // 1, mapped to at least -1 and below 1. The same seed and row always give the same value.
    std::uint64_t x = (i + 1) * 0x9E3779B97F4A7C15ull ^ (std::uint64_t(seed) << 32);
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 29;
    return double(x >> 11) / double(1ull << 53) * 2.0 - 1.0;
}

// `value` with three decimals.
char* PutMilli(char* out, double value)
{
    // Rounds to whole thousandths first so the integer and fraction digits come from one number:
    // 1.2345 gives 1235 and "1.235", -0.0004 gives 0 and "0.000", -0.0006 gives "-0.001".
    std::int64_t milli = std::llround(value * 1000.0);
    if (milli < 0) {
        *out++ = '-';
        milli = -milli;
    }
    out = std::to_chars(out, out + 24, milli / 1000).ptr;
    const int fraction = int(milli % 1000);
    *out++ = '.';
    *out++ = char('0' + fraction / 100);
    *out++ = char('0' + fraction / 10 % 10);
    *out++ = char('0' + fraction % 10);
    return out;
}

} // namespace

QString Rt4410CsvTime(qint64 seconds)
{
    // Second 0 is midnight of the base day; 90061 seconds is one day plus 3661, so the time is
    // 01:01:01 on the next day.
    const QDate date = QDate(2017, 9, 1).addDays(seconds / 86400);
    const qint64 s = seconds % 86400;
    return QStringLiteral("%1/%2/%3 %4:%5:%6")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QByteArray WriteRt4410Csv(const Rt4410CsvExport& d)
{
    const QString end = QString::fromLatin1(d.lineEnd);
    const QString trailing = d.trailingComma ? QStringLiteral(",") : QString();
    QString text = QStringLiteral("TIME");
    for (const Rt4410CsvColumn& column : d.columns)
        text += QLatin1Char(',') + column.heading;
    text += trailing + end;
    // Every column must hold exactly one value per time text, else std::invalid_argument is
    // thrown; with no times only the heading line is written.
    for (std::size_t row = 0; row < d.times.size(); ++row) {
        text += d.times[row];
        for (const Rt4410CsvColumn& column : d.columns) {
            if (column.values.size() != d.times.size())
                throw std::invalid_argument("a column without one value per time text");
            text += QLatin1Char(',') + QString::number(column.values[row], 'f', column.decimals);
        }
        text += trailing + end;
    }
    return Encode(text, d.encoding);
}

void SaveRt4410Csv(const QString& path, const Rt4410CsvExport& description)
{
    SaveBytes(path, WriteRt4410Csv(description));
}

void SaveLargeRt4410Csv(const QString& path, qint64 rows)
{
    struct Column {
        QString heading;
        double base;
        double swing;
        std::uint32_t seed;
    };
    std::vector<Column> columns;
    const char* phases[] = {"L1", "L2", "L3", "N"};
    const char* statistics[] = {"AVG", "MIN", "MAX"};
    const double statisticOffset[] = {0.0, -0.02, 0.02};
    // Each stem gets AVG, MIN and MAX columns, with MIN 2% below and MAX 2% above the base. Each
    // column's seed is the running column count plus one, so no two columns share noise.
    auto add = [&](const QString& stem, const QString& phase, double base, double swing) {
        for (int s = 0; s < 3; ++s)
            columns.push_back({stem + (phase.isEmpty() ? QString() : QLatin1Char(' ') + phase) + QLatin1Char(' ') +
                                   QLatin1String(statistics[s]),
                               base * (1.0 + statisticOffset[s]), swing, std::uint32_t(columns.size() + 1)});
    };
    // Neutral channels get small bases of 1.5 V and 4 A, and the ALL power columns get 15 against
    // 5 per phase.
    for (const char* phase : phases)
        add(QStringLiteral("VRMS(V)"), QLatin1String(phase), phase[0] == 'N' ? 1.5 : 127.0, 0.02);
    for (const char* phase : phases)
        add(QStringLiteral("IRMS(A)"), QLatin1String(phase), phase[0] == 'N' ? 4.0 : 42.0, 0.2);
    add(QStringLiteral("FREQ"), QString(), 60.0, 0.001);
    for (const char* stem : {"P(kW)", "S(kVA)", "Q(kvar)"})
        for (const char* phase : {"L1", "L2", "L3", "ALL"})
            add(QLatin1String(stem), QLatin1String(phase), phase[0] == 'A' ? 15.0 : 5.0, 0.2);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw VError(QStringLiteral("%1: cannot be written: %2").arg(path, file.errorString()));
    std::string block;
    block.reserve(8 << 20);
    block += "TIME";
    for (const Column& column : columns)
        block += ',' + column.heading.toStdString();
    block += "\r\n";

    char line[4096];
    QByteArray day;
    qint64 dayNumber = -1;
    for (qint64 row = 0; row < rows; ++row) {
        // The date text changes only every 86400 rows, so it is formatted once per day; its first
        // 11 characters are the date and a space.
        if (row / 86400 != dayNumber) {
            dayNumber = row / 86400;
            day = Rt4410CsvTime(dayNumber * 86400).left(11).toLatin1(); // "yyyy/MM/dd "
        }
        char* out = line;
        std::memcpy(out, day.constData(), std::size_t(day.size()));
        out += day.size();
        const qint64 s = row % 86400;
        const int parts[] = {int(s / 3600), int(s / 60 % 60), int(s % 60)};
        for (int k = 0; k < 3; ++k) {
            if (k > 0)
                *out++ = ':';
            *out++ = char('0' + parts[k] / 10);
            *out++ = char('0' + parts[k] % 10);
        }
        // One sine period per 86400 rows; each value is base × (1 + swing × (0.5 × daily + 0.1 ×
        // noise)). For VRMS L1 AVG, with base 127 and swing 0.02, values stay within 127 × (1 ±
        // 0.012), about 125.5 to 128.5.
        const double daily = std::sin(double(row % 86400) / 86400.0 * 6.283185307179586);
        for (const Column& column : columns) {
            *out++ = ',';
            out = PutMilli(out, column.base * (1.0 + column.swing * (0.5 * daily + 0.1 * Noise(column.seed, std::uint64_t(row)))));
        }
        *out++ = '\r';
        *out++ = '\n';
        block.append(line, std::size_t(out - line));
        // Flushing once the block is within one line buffer of 8 MiB keeps it inside the reserved
        // size, so it is never reallocated.
        if (block.size() > (8u << 20) - sizeof line) {
            if (file.write(block.data(), qint64(block.size())) != qint64(block.size()))
                throw VError(QStringLiteral("%1: cannot be written: %2").arg(path, file.errorString()));
            block.clear();
        }
    }
    // The last partial block goes out before commit replaces the target; if anything fails, the
    // existing file at path is left as it was.
    if (file.write(block.data(), qint64(block.size())) != qint64(block.size()) || !file.commit())
        throw VError(QStringLiteral("%1: cannot be written: %2").arg(path, file.errorString()));
}
