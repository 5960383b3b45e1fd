#pragma once

#include <QString>
#include <QStringList>

// Demo recordings for `gridscope-cli samples`; each returns the paths it wrote and throws VError
// when a file cannot be written.
QStringList WriteRt4410Samples(const QString& folder);
QStringList WriteKls8000Samples(const QString& folder);
// `large` adds the 1,000,000-row export used by the benchmarks.
QStringList WriteCsvSamples(const QString& folder, bool large);
