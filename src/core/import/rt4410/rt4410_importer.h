#pragma once

#include "import/importer.h"

#include <memory>

// Entry point for RT4410 .pqa recordings.
class V_RT4410_PqaImporter {
public:
    // The name contains ".pqa" (any letter case), the file exists and its first u32 is one of
    // the RT4410 record type codes.
    static bool CanImport(const QString& fileName);
    // A reader for the file's record type, or nullptr when none matches.
    static std::unique_ptr<VPqaFileImporter> CreateImporter(const QString& fileName);
};
