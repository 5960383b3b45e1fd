#include "rt4410_csv_importer.h"

// Filled in with the CSV reader.
bool V_RT4410_CsvImporter::CanImport(const QString&)
{
    return false;
}

std::unique_ptr<VPqaFileImporter> V_RT4410_CsvImporter::CreateImporter(const QString&)
{
    return nullptr;
}
