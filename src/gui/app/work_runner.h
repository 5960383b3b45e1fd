#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

class QWidget;

// Progress as the core reports it: done of total; returning false asks the work to stop.
using VWorkProgress = std::function<bool(qint64 done, qint64 total)>;

// Runs `work` on a worker thread behind a progress dialog with Cancel, modal for the whole
// application, so the windows keep painting and none of them can be closed under the worker.
// `work` gets the callback to hand to the core. The dialog appears after `showAfterMs` (0: at
// once); Cancel, Escape and the close button all ask the work to stop, and the dialog stays up
// until it has. Rethrows what the work threw (VCancelled when the user cancelled).
void RunWithProgress(QWidget* parent, const QString& title, const QString& label, int showAfterMs,
                     const std::function<void(const VWorkProgress& progress)>& work);
