/*
 * Builds in-memory monitoring recordings and small file helpers for the report tests.
 * MonitorRecording asks a callback for every reading of eleven fixed series and feeds each series
 * to the recording in turn. GoodValue is one such callback. WriteFile and ReadFile wrap QFile for
 * whole-file writes and reads.
 */
#pragma once

#include "model/power_quality.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// A monitoring recording in memory: voltage (1), THD (20) and flicker (19) on three phases,
// unbalance (17) and frequency (18) of the system, `count` ten-minute readings from 2024-03-04.
inline std::unique_ptr<VPowerQuality> MonitorRecording(int count, std::function<double(int id, int phase, int i)> value)
{
    auto recording = std::make_unique<VPowerQuality>();
    recording->SetReportFlag(true);
    recording->SetBinaryRecording(true);
    VSystemInfo& info = recording->SystemInfo();
    info.nominalVoltage = 220.0;
    info.nominalFrequency = 60.0;
    info.namingKind = 1;
    info.currentClamp = 100.0;
    info.start = 45355.0; // 2024-03-04
    // Start and end are day numbers, so each reading adds 600 s / 86400 s of a day: 144 readings
    // end exactly one day after the start.
    info.end = info.start + count * 600.0 / 86400.0;
    // Each pair is a measurement id and a phase: phases 0 to 2 are the three lines, and 4 is used
    // for the system-wide series.
    const std::vector<std::pair<int, int>> series = {{1, 0}, {1, 1}, {1, 2}, {20, 0}, {20, 1}, {20, 2},
                                                     {19, 0}, {19, 1}, {19, 2}, {17, 4}, {18, 4}};
    for (const auto& [id, phase] : series) {
        std::vector<float> samples;
        for (int i = 0; i < count; ++i)
            samples.push_back(float(value(id, phase, i)));
        // The vector is rebuilt for each series, so each AddSamples call receives only that
        // series' `count` values.
        recording->AddSamples(id, phase, samples.data(), count);
    }
    return recording;
}

// Values that pass every rule of the shipped standard.
inline double GoodValue(int id, int phase, int i)
{
    switch (id) {
    // Voltage stays within 217 to 223 V around the 220 V nominal, and the phase offsets its wave
    // so the three lines differ.
    case 1: return 220.0 + 3.0 * std::sin(i * 0.1 + phase);
    case 20: return 2.0 + 0.5 * std::sin(i * 0.3);
    case 19: return 0.4 + 0.1 * std::sin(i * 0.2);
    case 17: return 0.8 + 0.2 * std::sin(i * 0.05);
    case 18: return 60.0 + 0.02 * std::sin(i * 0.7);
    }
    return 0.0;
}

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    // Creates the parent folders first, so paths with nested folders that do not yet exist can
    // still be written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}
