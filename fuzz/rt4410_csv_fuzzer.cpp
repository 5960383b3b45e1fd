// RT4410 CSV export reader.
#include "fuzz_file.h"
#include "import/csv/rt4410_csv_importer.h"
#include "model/errors.h"

// A new importer per input. Only VError is caught, so any other exception or crash surfaces.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzFile(data, size, "export.csv");
    V_RT4410_CsvImporter importer;
    try {
        importer.Load(path);
    } catch (const VError&) {
    }
    return 0;
}
