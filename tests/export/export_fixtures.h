#pragma once

#include "model/power_quality.h"

#include <initializer_list>
#include <memory>
#include <vector>

// Small recordings built in code for the export tests.
namespace export_fixtures {

inline void AddSeries(VPowerQuality& recording, int id, int phase, VStatistic statistic, std::vector<float> samples)
{
    recording.AddStatisticSamples(id, phase, samples.data(), int(samples.size()), statistic);
}

// Three-phase wiring with a neutral, L1/L2/L3 names.
inline void SetWye(VPowerQuality& recording, bool neutral = true, int namingKind = 1)
{
    recording.SystemInfo().SetPhaseCount(3);
    recording.SystemInfo().hasNeutral = neutral;
    recording.SystemInfo().namingKind = namingKind;
}

} // namespace export_fixtures

#include <QString>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
