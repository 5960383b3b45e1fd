#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// A KLS8000 recording as the tests and the demo set describe it, in the terms the reader
// produces (measurement ids, parameter ids, phase numbers); the writer places every value where
// the file layout puts it. Bytes the reader does not read are written as kKls8000Filler.
constexpr char kKls8000Filler = char(0xAA);

struct Kls8000Event {
    std::int32_t phase = 0;
    std::int32_t type = 0;
    float maximum = 0.0f;
    std::int32_t time = 0;       // Unix seconds
    std::int32_t durationMs = 0;
};

// One channel of the harmonics type: 100 orders each (order k + 1 at index k). Empty vectors
// leave their place filled with the filler.
struct Kls8000Spectrum {
    std::vector<float> amplitude, frequency, angle;
};
struct Kls8000HarmonicChannel {
    float rms = 0.0f;
    float dc = 0.0f;
    Kls8000Spectrum harmonic, interHarmonic;
};

struct Kls8000Recording {
    std::uint32_t recordType = 0x02;
    std::int32_t start = 0; // Unix seconds
    std::int32_t nominalVoltage = 220;
    std::int32_t nominalFrequency = 60;
    std::int32_t wiringCode = 1;
    std::int32_t currentClamp = 100;
    QByteArray picture; // a PNG file

    // (measurement id, phase) -> samples. Counted series (0x02, 0x06, 0x09, 0x14 and the channel
    // arrays of 0x03/0x07) take their count from the longest vector of their block; the
    // waveforms of 0x05 and 0x0B should hold all 600 samples. Transient t is measurement 5001 + t.
    std::map<std::pair<int, int>, std::vector<float>> series;
    // (parameter id, phase) -> value, written as i32 where the layout has an integer.
    std::map<std::pair<int, int>, double> parameters;
    // 0x04: voltage and current channels L1, L2, L3, N.
    std::array<Kls8000HarmonicChannel, 4> voltageHarmonics, currentHarmonics;
    // 0x03, 0x07 and 0x14.
    std::vector<Kls8000Event> events;
    // 0x03/0x07: the size field S (default 32 bits per sample) and the event byte count B
    // (default 48 per event; more bytes are filler, fewer cut the records).
    std::optional<std::int32_t> channelArraySize;
    std::optional<std::uint32_t> eventBytes;
    // 0x14: the recorded period, Unix seconds.
    std::int32_t monitorStart = 0;
    std::int32_t monitorEnd = 0;
};

// The file bytes. Throws std::invalid_argument for a series or parameter the type has no place
// for, so a mistaken description does not pass silently.
QByteArray WriteKls8000(const Kls8000Recording& recording);
// Writes the bytes to `path`; throws VError when the file cannot be written.
void WriteKls8000File(const QString& path, const Kls8000Recording& recording);

// Offset of the type's first block in a file written from `recording`.
qint64 Kls8000DataOffset(const Kls8000Recording& recording);
// Whether the writer's wiring code has the neutral channels (codes 1 to 10 as the analyzer numbers them).
bool Kls8000WiringHasNeutral(std::int32_t wiringCode);

QByteArray PngBytes(const QImage& image);
