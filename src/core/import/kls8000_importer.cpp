#include "kls8000_importer.h"

// Filled in with the KLS8000 readers.
bool V_KLS8000_PqaImporter::CanImport(const QString&)
{
    return false;
}

std::unique_ptr<VPqaFileImporter> V_KLS8000_PqaImporter::CreateImporter(const QString&)
{
    return nullptr;
}
