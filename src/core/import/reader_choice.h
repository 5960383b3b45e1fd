#pragma once

#include "importer.h"

#include <memory>
#include <vector>

// The reader for a file, asked in a fixed order: KLS8000 .pqa, RT4410 .pqa, RT4410 .csv.
// nullptr when none accepts it.
std::unique_ptr<VPqaFileImporter> ChooseImporter(const QString& fileName);

struct VOpenedRecording {
    std::unique_ptr<VPowerQuality> recording;
    std::vector<VImportDiagnostic> diagnostics;
};

// Throws VFormatError saying why `fileName` cannot be read as a recording: missing, a folder,
// not a regular file (a FIFO would block), or not readable.
void CheckRecordingFile(const QString& fileName);

// Checks the file, chooses the reader and loads the file. Throws VFormatError when no reader accepts the file or
// the file is malformed, VCancelled when the progress callback stops it.
VOpenedRecording OpenRecording(const QString& fileName, VProgressCallback progress = {});
