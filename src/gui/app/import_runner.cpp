#include "import_runner.h"

#include "work_runner.h"

#include <QFileInfo>

void LoadWithProgress(QWidget* parent, VPqaFileImporter& importer, const QString& path)
{
    // Most files open in a moment: the dialog shows only for the long ones.
    RunWithProgress(parent, QStringLiteral("Opening"), QStringLiteral("Opening %1 ...").arg(QFileInfo(path).fileName()), 400,
                    [&](const VWorkProgress& progress) {
                        importer.SetProgressCallback(progress);
                        try {
                            importer.Load(path);
                        } catch (...) {
                            importer.SetProgressCallback({});
                            throw;
                        }
                        importer.SetProgressCallback({});
                    });
}
