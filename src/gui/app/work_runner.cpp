/*
 * Runs a job on a QtConcurrent worker while the calling thread waits in a local event loop behind
 * an application-modal progress dialog. Progress goes from the worker into two atomics through the
 * report callback, and a 100 ms timer copies it into the dialog. Cancelling goes the other way:
 * the dialog sets an atomic flag, and the report callback returns false from then on. An exception
 * thrown by the work is caught on the worker and rethrown on the caller's thread once the worker
 * has finished.
 */
#include "work_runner.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <exception>

void RunWithProgress(QWidget* parent, const QString& title, const QString& label, int showAfterMs,
                     const std::function<void(const VWorkProgress& progress)>& work)
{
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> cancelled{false};
    // Called on the worker thread, so it only touches atomics and never the dialog; the result
    // tells the work whether to go on.
    const VWorkProgress report = [&](qint64 d, qint64 t) {
        done = d;
        total = t;
        return !cancelled.load();
    };

    QProgressDialog progress(label, QStringLiteral("Cancel"), 0, 1000, parent);
    progress.setWindowTitle(title);
    progress.setWindowModality(Qt::ApplicationModal);
    // With these off, reaching the maximum neither resets nor closes the dialog; only the hide()
    // below closes it.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setMinimumDuration(showAfterMs);
    progress.setValue(0);
    if (showAfterMs == 0)
        progress.show();
    // Cancel, Escape and the close button all hide the dialog; it comes straight back, so that
    // it keeps the windows locked until the worker has really stopped.
    const auto cancel = [&] {
        cancelled = true;
        progress.setLabelText(QStringLiteral("Cancelling ..."));
        progress.show();
    };
    QObject::connect(&progress, &QProgressDialog::canceled, cancel);
    QObject::connect(&progress, &QProgressDialog::rejected, cancel);

    std::exception_ptr failure;
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    // The lambda captures locals by reference, which is why this function must not return before
    // the worker has ended.
    watcher.setFuture(QtConcurrent::run([&] {
        try {
            work(report);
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
    // The loop only runs while the work is still going; finished ends it.
    if (!watcher.isFinished())
        loop.exec();
    // Makes sure the worker has fully returned before done, total, failure and the dialog go out
    // of scope.
    watcher.waitForFinished();
    tick.stop();
    progress.hide();
    if (failure)
        std::rethrow_exception(failure);
}
