/*
 * Chooses and runs a recording importer. CheckRecordingFile rejects paths that cannot be read.
 * ChooseImporter asks each importer's CanImport in turn and creates the first one that accepts the
 * file. OpenRecording runs these two, then loads the file and returns the recording together with
 * the importer's diagnostics.
 */
#include "reader_choice.h"

#include "import/kls8000/kls8000_importer.h"
#include "model/errors.h"
#include "import/csv/rt4410_csv_importer.h"
#include "import/rt4410/rt4410_importer.h"

#include <QFile>
#include <QFileInfo>

std::unique_ptr<VPqaFileImporter> ChooseImporter(const QString& fileName)
{
    // The first match wins, so the KLS8000 check must stay ahead of the RT4410 checks for any file
    // that several would accept.
    if (V_KLS8000_PqaImporter::CanImport(fileName))
        return V_KLS8000_PqaImporter::CreateImporter(fileName);
    if (V_RT4410_PqaImporter::CanImport(fileName))
        return V_RT4410_PqaImporter::CreateImporter(fileName);
    if (V_RT4410_CsvImporter::CanImport(fileName))
        return V_RT4410_CsvImporter::CreateImporter(fileName);
    return nullptr;
}

void CheckRecordingFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString name = info.fileName();
    if (!info.exists())
        throw VFormatError(QStringLiteral("%1: no such file").arg(name));
    if (info.isDir())
        throw VFormatError(QStringLiteral("%1: is a folder, not a recording file").arg(name));
    // A FIFO or device would block the first read or never end.
    if (!info.isFile())
        throw VFormatError(QStringLiteral("%1: is not a regular file").arg(name));
    // The file is opened only to test that it can be read; it closes when `file` goes out of
    // scope.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw VFormatError(QStringLiteral("%1: cannot be opened: %2").arg(name, file.errorString()));
}

VOpenedRecording OpenRecording(const QString& fileName, VProgressCallback progress)
{
    CheckRecordingFile(fileName);
    std::unique_ptr<VPqaFileImporter> importer = ChooseImporter(fileName);
    if (!importer)
        throw VFormatError(QStringLiteral("%1: not a recording of the RT4410 or KLS8000").arg(QFileInfo(fileName).fileName()));
    importer->SetProgressCallback(std::move(progress));
    importer->Load(fileName);
    VOpenedRecording opened;
    // The diagnostics are copied before TakeRecording hands the recording over.
    opened.diagnostics = importer->Diagnostics();
    opened.recording = importer->TakeRecording();
    // The absolute path is stored so the recording names its source whatever the working directory
    // is.
    opened.recording->SetSourceFile(QFileInfo(fileName).absoluteFilePath());
    return opened;
}
