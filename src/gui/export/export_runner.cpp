#include "export_runner.h"

#include "charts/chart_manager.h"
#include "model/errors.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <exception>

VExportResult RunExportWithProgress(QWidget* parent, VExportJob& job, const QString& label)
{
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> cancelled{false};
    job.SetProgressCallback([&](qint64 d, qint64 t) {
        done = d;
        total = t;
        return !cancelled.load();
    });

    // Shown at once rather than after a delay: until it is up, nothing would stop the user from
    // closing the view whose recording the worker reads.
    QProgressDialog progress(label, QStringLiteral("Cancel"), 0, 1000, parent);
    progress.setWindowTitle(QStringLiteral("Export"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setValue(0);
    progress.show();
    // Cancel, Escape and the close button all hide the dialog; it comes straight back, so that
    // it keeps the other windows locked until the worker has really stopped.
    const auto cancel = [&] {
        cancelled = true;
        progress.setLabelText(QStringLiteral("Cancelling ..."));
        progress.show();
    };
    QObject::connect(&progress, &QProgressDialog::canceled, cancel);
    QObject::connect(&progress, &QProgressDialog::rejected, cancel);

    VExportResult result;
    std::exception_ptr failure;
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([&] {
        try {
            result = job.Run();
        } catch (...) {
            failure = std::current_exception();
        }
    }));

    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 t = total.load();
        if (!cancelled)
            progress.setValue(t > 0 ? int(done.load() * 1000 / t) : 0);
    });
    tick.start(100);
    if (!watcher.isFinished())
        loop.exec();
    watcher.waitForFinished();
    tick.stop();
    progress.hide();
    job.SetProgressCallback({});
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

VChartImageWriter GuiThreadChartImages(QPointer<VPqaChartManager> manager, bool inColour, VChartImageFormat format)
{
    return [manager, inColour, format](const QString& baseName) {
        QStringList files;
        std::exception_ptr failure;
        auto draw = [&] {
            try {
                if (manager)
                    files = manager->SaveChartImages(baseName, inColour, format);
            } catch (...) {
                failure = std::current_exception();
            }
        };
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() == app->thread())
            draw();
        else
            QMetaObject::invokeMethod(app, draw, Qt::BlockingQueuedConnection);
        if (failure)
            std::rethrow_exception(failure);
        return files;
    };
}
