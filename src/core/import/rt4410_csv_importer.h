#pragma once

#include "importer.h"

#include <memory>

// Entry point for the .csv exports of the RT4410.
class V_RT4410_CsvImporter {
public:
    // The name contains ".csv" (any letter case).
    static bool CanImport(const QString& fileName);
    static std::unique_ptr<VPqaFileImporter> CreateImporter(const QString& fileName);
};
