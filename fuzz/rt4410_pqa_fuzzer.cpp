// RT4410 .pqa reader: any bytes end in a recording or a VError, never in a memory error or UB.
#include "fuzz_file.h"
#include "import/rt4410/rt4410_importer.h"
#include "model/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzFile(data, size, "REC.PQA");
    if (std::unique_ptr<VPqaFileImporter> importer = V_RT4410_PqaImporter::CreateImporter(path)) {
        try {
            importer->Load(path);
        } catch (const VError&) {
        }
    }
    return 0;
}
