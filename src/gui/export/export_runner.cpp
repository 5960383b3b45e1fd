/*
 * Two helpers let an export run off the GUI thread. One drives a VExportJob inside
 * RunWithProgress, handing the job the progress object for the run only. The other wraps a chart
 * manager in a writer that draws on the GUI thread and hands both files and exceptions back to the
 * calling thread.
 */
#include "export_runner.h"

#include "charts/chart_manager.h"
#include "app/work_runner.h"
#include "model/errors.h"

#include <QCoreApplication>
#include <QThread>
#include <exception>

VExportResult RunExportWithProgress(QWidget* parent, VExportJob& job, const QString& label)
{
    VExportResult result;
    // Shown at once rather than after a delay: until it is up, nothing would stop the user from
    // closing the view whose recording the worker reads.
    RunWithProgress(parent, QStringLiteral("Export"), label, 0, [&](const VWorkProgress& progress) {
        // The callback is cleared on both exits, so the job never keeps a progress object after
        // RunWithProgress has returned.
        job.SetProgressCallback(progress);
        try {
            result = job.Run();
        } catch (...) {
            job.SetProgressCallback({});
            throw;
        }
        job.SetProgressCallback({});
    });
    return result;
}

VChartImageWriter GuiThreadChartImages(QPointer<VPqaChartManager> manager, bool inColour, VChartImageFormat format)
{
    return [manager, inColour, format](const QString& baseName) {
        QStringList files;
        // Exceptions are kept here and rethrown below, because a throw inside a queued call would
        // not reach the waiting caller.
        std::exception_ptr failure;
        auto draw = [&] {
            try {
                // The QPointer is checked on the GUI thread at draw time: a manager deleted since
                // the writer was made yields an empty list.
                if (manager)
                    files = manager->SaveChartImages(baseName, inColour, format);
            } catch (...) {
                failure = std::current_exception();
            }
        };
        QCoreApplication* app = QCoreApplication::instance();
        // A blocking queued call from the GUI thread itself would wait on its own event loop, so
        // that case, or having no application, draws directly.
        if (!app || QThread::currentThread() == app->thread())
            draw();
        else
            QMetaObject::invokeMethod(app, draw, Qt::BlockingQueuedConnection);
        if (failure)
            std::rethrow_exception(failure);
        return files;
    };
}
