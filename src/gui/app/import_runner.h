#pragma once

#include "import/importer.h"

#include <QString>
#include <memory>

class QWidget;

// Runs an importer's Load on a worker thread while the window stays responsive; a progress
// dialog with Cancel appears when loading takes longer than a moment. Throws what Load throws
// (VFormatError, VCancelled when the user cancels).
void LoadWithProgress(QWidget* parent, VPqaFileImporter& importer, const QString& path);
