#pragma once

#include "csv_headings.h"
#include "import/importer.h"

#include <memory>

// The .csv export of the RT4410: a heading line from a fixed table (CsvHeader_st), then one line
// per sample with the time text in the first field and one number per recorded series.
class V_RT4410_CsvImporter : public VPqaFileImporter {
public:
    // The name contains ".csv" (any letter case).
    static bool CanImport(const QString& fileName);
    static std::unique_ptr<VPqaFileImporter> CreateImporter(const QString& fileName);

    // Fills a fresh recording. Unknown headings become diagnostics and their columns are skipped;
    // a field that is not a number, or a file that is no such export, throws VFormatError.
    void Load(const QString& fileName) override;
    // A CSV recording has no screen picture.
    QImage ScreenPicture() const override { return {}; }

    // The table row for a heading, or nullptr. Also finds the headings with Φ when a file
    // without byte-order mark was read as Windows-1252 (Φ then reads as "Î¦").
    static const CsvHeader_st* FindHeading(const QString& text);

private:
    void Read(const QString& fileName);
};
