#pragma once

#include "importer.h"

#include <memory>

// Entry point for KLS8000 .pqa recordings.
class V_KLS8000_PqaImporter {
public:
    static bool CanImport(const QString& fileName);
    static std::unique_ptr<VPqaFileImporter> CreateImporter(const QString& fileName);
};
