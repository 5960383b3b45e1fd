#include "reader_choice.h"

#include "import/kls8000/kls8000_importer.h"
#include "model/errors.h"
#include "import/csv/rt4410_csv_importer.h"
#include "import/rt4410/rt4410_importer.h"

#include <QFileInfo>

std::unique_ptr<VPqaFileImporter> ChooseImporter(const QString& fileName)
{
    if (V_KLS8000_PqaImporter::CanImport(fileName))
        return V_KLS8000_PqaImporter::CreateImporter(fileName);
    if (V_RT4410_PqaImporter::CanImport(fileName))
        return V_RT4410_PqaImporter::CreateImporter(fileName);
    if (V_RT4410_CsvImporter::CanImport(fileName))
        return V_RT4410_CsvImporter::CreateImporter(fileName);
    return nullptr;
}

VOpenedRecording OpenRecording(const QString& fileName, VProgressCallback progress)
{
    std::unique_ptr<VPqaFileImporter> importer = ChooseImporter(fileName);
    const QFileInfo info(fileName);
    if (!importer) {
        if (!info.exists())
            throw VFormatError(QStringLiteral("%1: no such file").arg(info.fileName()));
        throw VFormatError(QStringLiteral("%1: not a recording of the RT4410 or KLS8000").arg(info.fileName()));
    }
    importer->SetProgressCallback(std::move(progress));
    importer->Load(fileName);
    VOpenedRecording opened;
    opened.diagnostics = importer->Diagnostics();
    opened.recording = importer->TakeRecording();
    return opened;
}
