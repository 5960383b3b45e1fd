#pragma once

#include "workbook_sample.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <vector>

// Real spreadsheet readers run on a written workbook: python3-xlrd (.xls), python3-openpyxl
// (.xlsx) and LibreOffice headless.

// xlrd's cell types, which the .xlsx reading maps to as well.
enum VXlrdType { kXlrdText = 1, kXlrdNumber = 2, kXlrdDate = 3, kXlrdError = 5 };

struct VPeerCell {
    int row = 0;
    int column = 0;
    int type = 0;
    QJsonValue value;
    bool negative = false; // of a number, -0.0 included
    QString font;
    bool bold = false;
    bool wrap = false;
    QString format;
};

struct VPeerSheet {
    QString name;
    std::vector<VPeerCell> cells;
    std::vector<VSampleColumns> widths; // runs of equal width, in 1/256 character
    int defaultWidth = 8;               // .xls only
};

// Empty when the reader fails (the failure is reported to the test).
std::optional<std::vector<VPeerSheet>> ReadWithPythonPeer(const QString& file);

bool HasLibreOffice();
// Every sheet as LibreOffice shows it, converted to CSV: sheet name -> rows of cell texts.
// workFolder takes the CSV files and a private LibreOffice profile.
std::optional<QJsonObject> ReadWithLibreOffice(const QString& file, const QString& workFolder);

// Compares what the Python reader read with the sample: sheets, names, every cell's type, value and look,
// no extra cells, and the column widths.
void ExpectSameWorkbook(const VSampleWorkbook& expected, const std::vector<VPeerSheet>& actual, VWorkbookFormat format);
// Compares LibreOffice's shown texts with the sample's values under their number formats.
void ExpectSameTexts(const VSampleWorkbook& expected, const QJsonObject& actual, VWorkbookFormat format);
