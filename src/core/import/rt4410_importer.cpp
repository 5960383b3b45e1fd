#include "rt4410_importer.h"

// Filled in with the RT4410 readers.
bool V_RT4410_PqaImporter::CanImport(const QString&)
{
    return false;
}

std::unique_ptr<VPqaFileImporter> V_RT4410_PqaImporter::CreateImporter(const QString&)
{
    return nullptr;
}
