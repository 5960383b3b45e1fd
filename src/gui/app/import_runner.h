#pragma once

#include "import/reader_choice.h"

#include <QString>

class QWidget;

// Opens a recording through the core's OpenRecording on a worker thread while the window stays
// responsive; a progress dialog with Cancel appears when opening takes longer than a moment.
// Throws what OpenRecording throws (VFormatError, VCancelled when the user cancels).
VOpenedRecording OpenWithProgress(QWidget* parent, const QString& path);
