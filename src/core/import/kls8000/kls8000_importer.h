#pragma once

#include "import/importer.h"

#include <memory>

// Entry point for KLS8000 .pqa recordings.
class V_KLS8000_PqaImporter {
public:
    // The name contains ".pqa" (any letter case), the file exists, and one of the KLS8000 record
    // types accepts it: its code at offset 0 and the PNG signature of the screen picture at 40.
    static bool CanImport(const QString& fileName);
    // A reader for the file's record type, or nullptr when none accepts it.
    static std::unique_ptr<VPqaFileImporter> CreateImporter(const QString& fileName);
};
