#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// Writes RT4410 .csv exports from a description: a heading line, then one line per sample with
// the time text and the numbers.

struct Rt4410CsvColumn {
    QString heading;
    std::vector<double> values; // one per time text
    int decimals = 3;
};

enum class Rt4410CsvEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Cp1252 };

struct Rt4410CsvExport {
    std::vector<QString> times;
    std::vector<Rt4410CsvColumn> columns;
    Rt4410CsvEncoding encoding = Rt4410CsvEncoding::Utf8;
    QByteArray lineEnd = "\r\n";
    bool trailingComma = false; // the analyzer ends some exports' lines with a comma
};

QByteArray WriteRt4410Csv(const Rt4410CsvExport& description);
// Throws VError when the file cannot be written.
void SaveRt4410Csv(const QString& path, const Rt4410CsvExport& description);

// The time text of the analyzer, "yyyy/MM/dd hh:mm:ss", `seconds` after 2017-09-01 00:00:00.
QString Rt4410CsvTime(qint64 seconds);

// The benchmark export: 1,000,000 lines of the time and 63 numbers (rms voltage and current
// per phase, frequency, powers, each as AVG, MIN and MAX), about 450 MB. Written in blocks.
void SaveLargeRt4410Csv(const QString& path, qint64 rows = 1000000);
