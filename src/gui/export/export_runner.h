#pragma once

#include "charts/chart_images.h"
#include "export/export_job.h"

#include <QPointer>

class QWidget;
class VPqaChartManager;

// Runs the export on a worker thread behind a modal progress dialog with a Cancel button, so the
// windows keep painting through a long export. Modal for the whole application: while the job
// reads the recording, its view cannot be closed. Returns Run's result; rethrows what Run threw
// (VCancelled when the user cancelled).
VExportResult RunExportWithProgress(QWidget* parent, VExportJob& job, const QString& label);

// A chart-image writer that any thread may call. Charts are widgets, so they are drawn on the GUI
// thread while the calling thread waits; errors come back to the caller as the VError they were.
// Without a manager there are no charts and so no images.
VChartImageWriter GuiThreadChartImages(QPointer<VPqaChartManager> manager, bool inColour, VChartImageFormat format);
