#include "import_runner.h"

#include "model/errors.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <exception>

void LoadWithProgress(QWidget* parent, VPqaFileImporter& importer, const QString& path)
{
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> cancelled{false};
    importer.SetProgressCallback([&](qint64 d, qint64 t) {
        done = d;
        total = t;
        return !cancelled.load();
    });

    std::exception_ptr failure;
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([&] {
        try {
            importer.Load(path);
        } catch (...) {
            failure = std::current_exception();
        }
    }));

    QProgressDialog progress(QStringLiteral("Opening %1 ...").arg(QFileInfo(path).fileName()),
                             QStringLiteral("Cancel"), 0, 1000, parent);
    progress.setWindowTitle(QStringLiteral("Opening"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    QObject::connect(&progress, &QProgressDialog::canceled, [&] { cancelled = true; });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 t = total.load();
        progress.setValue(t > 0 ? int(done.load() * 1000 / t) : 0);
    });
    tick.start(100);

    if (!watcher.isFinished())
        loop.exec();
    watcher.waitForFinished();
    tick.stop();
    importer.SetProgressCallback({});
    if (failure)
        std::rethrow_exception(failure);
}
