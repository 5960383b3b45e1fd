#include "import_runner.h"

#include "work_runner.h"

#include <QFileInfo>

VOpenedRecording OpenWithProgress(QWidget* parent, const QString& path)
{
    VOpenedRecording opened;
    // Most files open in a moment: the dialog shows only for the long ones.
    RunWithProgress(parent, QStringLiteral("Opening"), QStringLiteral("Opening %1 ...").arg(QFileInfo(path).fileName()), 400,
                    [&](const VWorkProgress& progress) { opened = OpenRecording(path, progress); });
    return opened;
}
