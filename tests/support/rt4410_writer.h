#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

// Writes RT4410 .pqa files from a description of what they should hold. Every byte the layout
// leaves unused is kRt4410Filler, so a reader that takes one shows it.
inline constexpr char kRt4410Filler = char(0xAA);

// One event record. `code` is the stored number: the event kind of type 0x03 (event type - 26)
// or the event type of type 0x14.
struct Rt4410Event {
    std::int32_t code = 0;
    std::int32_t phase = 0;
    float maximum = 0.0f;
    QByteArray date;
    QByteArray duration;
};

using Rt4410Word = std::variant<float, std::int32_t, std::uint32_t>;

// (measurement id, phase): phase 0 to 3 is the channel, 4 the system.
using Rt4410SeriesKey = std::pair<int, int>;

struct Rt4410Description {
    std::uint32_t type = 0x02;
    QByteArray start = "2017-09-01  13:30:00"; // at most 20 characters
    std::int32_t nominalVoltage = 220;
    std::int32_t nominalFrequency = 60;
    std::int32_t wiring = 0;
    float clamp = 100.0f;
    QByteArray screen; // a BMP file of at most 224694 bytes

    // The valid samples of each array, keyed by the measurement the array holds:
    //   0x02, 0x06, 0x09: the last n of 300;  0x03, 0x07: the first n of 5000;
    //   0x14: the first n of 2000;  0x05, 0x0B: up to 300 (ids 5001 + t for capture t);
    //   0x04: up to 50 per id 22 to 33 (amplitude, frequency, phase of each table; sample k is
    //   order k + 1).
    std::map<Rt4410SeriesKey, std::vector<float>> series;
    // The sample count n as written; unset, the length of the longest series (of each channel
    // block for 0x14).
    std::optional<std::uint32_t> count;
    // The transient count T of 0x05; unset, the highest capture with samples + 1.
    std::optional<std::uint32_t> transientCount;
    // The event count E of 0x03 and 0x14; unset, the number of events.
    std::optional<std::uint32_t> eventCount;

    // Words of the results block by index (types 0x04, 0x06, 0x08, 0x0A, 0x0B, 0x14). Counts the
    // layout keeps there (n of 0x06, E of 0x14) are written from the fields above.
    std::map<int, Rt4410Word> results;
    QByteArray duration; // 0x06, at most 47 characters
    std::vector<Rt4410Event> events;
};

// The file's bytes. Throws std::invalid_argument for a description the format cannot hold (a
// series or text too long, a series the record type has no place for).
QByteArray WriteRt4410(const Rt4410Description& description);
// Writes the file; throws VError when it cannot.
void SaveRt4410(const QString& path, const Rt4410Description& description);
