// Writes KLS8000 .pqa files from the record layouts of the analyzer: a 40-byte header, the PNG
// screen picture, then the record type's blocks. Written from the layouts themselves, apart
// from the importer, so that a test compares two readings of the same tables.
#include "kls8000_writer.h"

#include "byte_writer.h"
#include "file_bytes.h"
#include "model/errors.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>

namespace {

// Bytes in one array of floats, which is kSeriesLength times 4.
constexpr qint64 kArray = 2400; // 600 samples
constexpr qint64 kSeriesLength = 600;

// A block of the file, filled with the filler; the layout then puts the fields in.
class Block {
public:
    // Every byte starts as the filler, so any field the layout does not write keeps the filler
    // value.
    explicit Block(qint64 size) : bytes_(qsizetype(size), kKls8000Filler) {}
    void F32(qint64 offset, float value) { Put(offset, &value); }
    void I32(qint64 offset, std::int32_t value) { Put(offset, &value); }
    void U32(qint64 offset, std::uint32_t value) { Put(offset, &value); }
    // The first `capacity` samples at most.
    void Floats(qint64 offset, qint64 capacity, const std::vector<float>& samples)
    {
        // Samples past the capacity are dropped. If there are fewer samples, the rest of the array
        // keeps the filler.
        const qint64 count = std::min<qint64>(capacity, qint64(samples.size()));
        for (qint64 i = 0; i < count; ++i)
            F32(offset + 4 * i, samples[std::size_t(i)]);
    }
    const QByteArray& Bytes() const { return bytes_; }

private:
    // Every field is four bytes. A write that falls outside the block throws logic_error, so a
    // wrong offset in a layout shows up at once.
    void Put(qint64 offset, const void* value)
    {
        if (offset < 0 || offset + 4 > bytes_.size())
            throw std::logic_error("KLS8000 writer: field outside its block");
        std::memcpy(bytes_.data() + offset, value, 4);
    }
    QByteArray bytes_;
};

// Where one (measurement, phase) series goes inside its block.
struct SeriesPlace {
    int measurement;
    int phase;
    qint64 offset;
    qint64 capacity;
    int count; // index of the count field of its block, -1 for arrays read whole
};

// Where one (id, phase) value goes. Integer values are truncated to int32, and all others are
// stored as float.
struct ParameterPlace {
    int id;
    int phase;
    qint64 offset;
    bool integer;
};

// The block size, the offsets of its count fields, and the places of its series and parameters.
struct Layout {
    qint64 size = 0;
    std::vector<qint64> countFields;
    std::vector<SeriesPlace> series;
    std::vector<ParameterPlace> parameters;
};

// Keeps track of what the description asked for, so that nothing is dropped unnoticed.
class Description {
public:
    explicit Description(const Kls8000Recording& recording) : recording_(recording) {}
    // A series is marked as used only when it is found. The returned pointer points into the
    // recording itself.
    const std::vector<float>* Series(int measurement, int phase)
    {
        const auto it = recording_.series.find({measurement, phase});
        if (it == recording_.series.end())
            return nullptr;
        usedSeries_.insert(it->first);
        return &it->second;
    }
    const double* Parameter(int id, int phase)
    {
        const auto it = recording_.parameters.find({id, phase});
        if (it == recording_.parameters.end())
            return nullptr;
        usedParameters_.insert(it->first);
        return &it->second;
    }
    // Throws invalid_argument for the first series or parameter that no lookup asked for. It must
    // therefore run after all writing is done.
    void CheckAllPlaced() const
    {
        for (const auto& [key, samples] : recording_.series)
            if (!usedSeries_.count(key))
                Unplaced("series", key);
        for (const auto& [key, value] : recording_.parameters)
            if (!usedParameters_.count(key))
                Unplaced("parameter", key);
    }
    const Kls8000Recording& Recording() const { return recording_; }

private:
    [[noreturn]] void Unplaced(const char* what, std::pair<int, int> key) const
    {
        throw std::invalid_argument(std::string("KLS8000 writer: record type ") + std::to_string(recording_.recordType) +
                                    " has no place for " + what + " " + std::to_string(key.first) + " phase " +
                                    std::to_string(key.second));
    }

    const Kls8000Recording& recording_;
    std::set<std::pair<int, int>> usedSeries_, usedParameters_;
};

// With no target block, this builds one of layout.size bytes and returns its bytes. With a target,
// it writes into that block at base and returns an empty array.
QByteArray WriteLayout(Description& description, const Layout& layout, qint64 base = 0, Block* into = nullptr)
{
    Block own(into ? 0 : layout.size);
    Block& block = into ? *into : own;
    // One count per count field, each holding the longest stored length among the series that
    // share it.
    std::vector<qint64> counts(layout.countFields.size(), 0);
    for (const SeriesPlace& place : layout.series) {
        if (const std::vector<float>* samples = description.Series(place.measurement, place.phase)) {
            block.Floats(base + place.offset, place.capacity, *samples);
            // The count stores the capped length: series of 700 and 500 samples with capacity 600
            // give 600.
            if (place.count >= 0)
                counts[std::size_t(place.count)] =
                    std::max(counts[std::size_t(place.count)], std::min<qint64>(qint64(samples->size()), place.capacity));
        }
    }
    // Count fields are written even when none of their series exist, in which case they hold 0.
    for (std::size_t i = 0; i < counts.size(); ++i)
        block.U32(base + layout.countFields[i], std::uint32_t(counts[i]));
    for (const ParameterPlace& place : layout.parameters) {
        if (const double* value = description.Parameter(place.id, place.phase)) {
            if (place.integer)
                block.I32(base + place.offset, std::int32_t(*value));
            else
                block.F32(base + place.offset, float(*value));
        }
    }
    return into ? QByteArray() : block.Bytes();
}

// Each phase takes its own slot of capacity floats. Phase 4 uses slot 3, so measurement 3 at 9704
// puts phase 2 at 9704 + 2 * 2400 = 14504.
void AddGroups(Layout& layout, std::initializer_list<std::pair<int, qint64>> groups, std::initializer_list<int> phases,
               int count, qint64 capacity = kSeriesLength)
{
    for (auto [measurement, offset] : groups)
        for (int phase : phases)
            layout.series.push_back({measurement, phase, offset + (phase == 4 ? 3 : phase) * capacity * 4, capacity, count});
}

// Volt & Ampere & Hertz.
Layout Type02()
{
    // The one count field at byte 100 is shared by all series. Each group of four slots is 9600
    // bytes, so the groups follow one another up to the single series at 57704.
    Layout layout{60104, {100}, {}, {}};
    AddGroups(layout, {{1, 104}, {3, 9704}, {4, 19304}, {5, 28904}, {7, 38504}, {8, 48104}}, {0, 1, 2, 3}, 0);
    layout.series.push_back({18, 4, 57704, kSeriesLength, 0});
    return layout;
}

// Power & Energy: block A (48 words) and block B, as one piece.
Layout Type06()
{
    // Block A has 48 words (192 bytes) and holds the parameters. The series groups follow it in
    // block B.
    constexpr qint64 b = 192;
    Layout layout{b + 76804, {b}, {}, {}};
    // Channel 3 of each group holds the totals, read as the system phase.
    AddGroups(layout, {{9, b + 4}, {10, b + 9604}, {11, b + 19204}, {12, b + 28804}, {50009, b + 48004}}, {0, 1, 2, 4}, 0);
    // These groups carry only three phases but are still spaced 9600 bytes apart, as four slots.
    AddGroups(layout, {{13, b + 38404}, {1, b + 57604}, {5, b + 67204}}, {0, 1, 2}, 0);
    for (int p = 0; p < 3; ++p) {
        // Word numbers index block A. For example, id 95 for phase 2 sits at word 31, which is
        // byte 124.
        for (auto [id, word] : {std::pair{84, p}, {85, 3 + p}, {79, 6 + p}, {81, 10 + p}, {80, 14 + p},
                                {95, 19 + 6 * p}, {96, 20 + 6 * p}, {97, 21 + 6 * p}, {102, 23 + 6 * p}})
            layout.parameters.push_back({id, p, 4 * word, false});
    }
    // The system values (phase 4) take the word just after each run of three phase words, for
    // example id 79 at words 6, 7 and 8, then 9.
    for (auto [id, word] : {std::pair{79, 9}, {81, 13}, {80, 17}, {95, 37}, {96, 38}, {97, 39}})
        layout.parameters.push_back({id, 4, 4 * word, false});
    return layout;
}

// Unbalance: 25 words; the neutral sits in the fourth slot of each per-phase run.
Layout Type08()
{
    // There are no count fields and no series. Five system words come first, then runs of four
    // phase words, so id 69 for phase 3 lands at word 12, which is byte 48.
    Layout layout{100, {}, {}, {}};
    for (auto [id, word] : {std::pair{70, 0}, {71, 1}, {72, 2}, {73, 3}, {74, 4}})
        layout.parameters.push_back({id, 4, 4 * word, false});
    for (int p = 0; p < 4; ++p)
        for (auto [id, word] : {std::pair{68, 5}, {69, 9}, {75, 13}, {76, 17}})
            layout.parameters.push_back({id, p, 4 * (word + p), false});
    return layout;
}

// Flicker.
Layout Type09()
{
    // The count field at byte 36 sits just before the flicker arrays at 40, and only three slots
    // follow. The parameters fill words 0 to 8, grouped by id and then by phase.
    Layout layout{7240, {36}, {}, {}};
    AddGroups(layout, {{19, 40}}, {0, 1, 2}, 0);
    for (int p = 0; p < 3; ++p)
        for (auto [id, word] : {std::pair{99, 0}, {100, 3}, {101, 6}})
            layout.parameters.push_back({id, p, 4 * (word + p), false});
    return layout;
}

// Scope: block A (9 words) and block B of waveforms, as one piece.
Layout Type0B()
{
    // Count index -1 means these arrays have no count field. The 36-byte block A holds id 70 at
    // word 0, id 68 at words 1 to 4 and id 69 at words 5 to 8.
    Layout layout{36 + 19200, {}, {}, {}};
    AddGroups(layout, {{34, 36}, {35, 36 + 9600}}, {0, 1, 2, 3}, -1);
    layout.parameters.push_back({70, 4, 0, false});
    for (int p = 0; p < 4; ++p) {
        layout.parameters.push_back({68, p, 4 * (1 + p), false});
        layout.parameters.push_back({69, p, 4 * (5 + p), false});
    }
    return layout;
}

// Monitor: the results and trend block (the events and trailer follow it).
Layout Type14()
{
    // Each count field directly precedes its series arrays, hence the +4 offsets below.
    // Consecutive count fields are 0x3004 bytes apart, that is 4 plus three arrays of 1024 floats.
    Layout layout{62652, {0x4A4, 0x34A8, 0x64AC, 0x94B0, 0xC4B4}, {}, {}};
    constexpr qint64 kTrend = 1024;
    AddGroups(layout, {{1, 0x4A4 + 4}}, {0, 1, 2}, 0, kTrend);
    AddGroups(layout, {{20, 0x34A8 + 4}}, {0, 1, 2}, 1, kTrend);
    AddGroups(layout, {{19, 0x64AC + 4}}, {0, 1, 2}, 2, kTrend);
    layout.series.push_back({17, 4, 0x94B0 + 4, kTrend, 3});
    layout.series.push_back({18, 4, 0xC4B4 + 4, kTrend, 4});
    // Per-phase values sit one word apart from a shared base.
    for (int p = 0; p < 3; ++p) {
        for (auto [id, offset] : {std::pair{5, 0x14}, {6, 0x20}, {7, 0x2C}, {8, 0x44}, {9, 0x50}, {62, 0x41C}, {63, 0x428}})
            layout.parameters.push_back({id, p, offset + 4 * p, false});
        layout.parameters.push_back({67, p, 0x464 + 4 * p, true});
        // Groups of 25 per phase: the THD limit, then the orders 2 to 25.
        for (auto [thd, group] : {std::pair{12, 0x8C}, {37, 0x1B8}})
            for (int i = 0; i < 25; ++i)
                layout.parameters.push_back({thd + i, p, group + 100 * p + 4 * i, false});
    }
    for (auto [id, offset] : {std::pair{0, 0x484}, {1, 0x48C}, {2, 0x490}, {3, 0x47C}, {4, 0x480}, {10, 0x470}, {11, 0x474}})
        layout.parameters.push_back({id, 4, offset, false});
    for (auto [id, offset] : {std::pair{64, 0x45C}, {65, 0x458}, {66, 0x460}})
        layout.parameters.push_back({id, 4, offset, true});
    return layout;
}

// Each event takes 48 bytes, and only five of its fields are written, so the third event starts at
// byte 96 with its phase at 100.
QByteArray EventRecords(const std::vector<Kls8000Event>& events)
{
    Block block(48 * qint64(events.size()));
    for (std::size_t i = 0; i < events.size(); ++i) {
        const qint64 at = 48 * qint64(i);
        block.I32(at + 4, events[i].phase);
        block.I32(at + 8, events[i].type);
        block.F32(at + 16, events[i].maximum);
        block.I32(at + 20, events[i].time);
        block.I32(at + 40, events[i].durationMs);
    }
    return block.Bytes();
}

// Dip/swell and inrush: the channel arrays of S/8 bytes (S/32 samples) and B bytes of events.
QByteArray ChannelArraysAndEvents(Description& description, std::int32_t& size, std::uint32_t& eventBytes)
{
    const Kls8000Recording& recording = description.Recording();
    const bool neutral = Kls8000WiringHasNeutral(recording.wiringCode);
    // The neutral channel is included only for wirings that have one. The arrays run through every
    // phase of measurement 1, then of measurement 5.
    std::vector<int> phases = {0, 1, 2};
    if (neutral)
        phases.push_back(3);
    std::vector<const std::vector<float>*> arrays;
    std::size_t longest = 0;
    for (int measurement : {1, 5})
        for (int phase : phases) {
            // A missing series is kept as null so that it still reserves its slot, which stays
            // filled with the filler.
            arrays.push_back(description.Series(measurement, phase));
            if (arrays.back())
                longest = std::max(longest, arrays.back()->size());
        }
    // By default the size is 32 times the longest series, so size / 32 gives that many samples and
    // size / 8 gives 4 bytes each. For example, 250 samples give size 8000 and 1000 bytes per
    // array.
    size = recording.channelArraySize.value_or(std::int32_t(32 * longest));
    const qint64 arrayBytes = size / 8;
    Block block(arrayBytes * qint64(arrays.size()));
    for (std::size_t i = 0; i < arrays.size(); ++i)
        if (arrays[i])
            block.Floats(arrayBytes * qint64(i), size / 32, *arrays[i]);

    QByteArray events = EventRecords(recording.events);
    // An explicit byte count pads the events with the filler when it is larger than the events,
    // and cuts them short when it is smaller.
    eventBytes = recording.eventBytes.value_or(std::uint32_t(events.size()));
    if (qsizetype(eventBytes) > events.size())
        events.append(qsizetype(eventBytes) - events.size(), kKls8000Filler);
    return block.Bytes() + events.left(qsizetype(eventBytes));
}

QByteArray DipSwell(Description& description)
{
    std::int32_t size = 0;
    std::uint32_t eventBytes = 0;
    const QByteArray rest = ChannelArraysAndEvents(description, size, eventBytes);
    ByteWriter out;
    // The size and event byte count come first, ahead of the arrays and events.
    out.I32(size);
    out.U32(eventBytes);
    out.Bytes(rest);
    return out.Take();
}

QByteArray Inrush(Description& description)
{
    std::int32_t size = 0;
    std::uint32_t eventBytes = 0;
    const QByteArray rest = ChannelArraysAndEvents(description, size, eventBytes);
    ByteWriter out;
    // The same body as dip/swell, with 8 filler bytes in front of the size.
    out.Fill(8, kKls8000Filler);
    out.I32(size);
    out.U32(eventBytes);
    out.Bytes(rest);
    return out.Take();
}

QByteArray Transients(Description& description)
{
    // The number of transients is the highest series id minus 5000, and each transient t reads
    // measurement 5001 + t. Series with ids of 5000 or less are never looked up, so CheckAllPlaced
    // rejects them.
    int count = 0;
    for (const auto& [key, samples] : description.Recording().series)
        count = std::max(count, key.first - 5000);
    ByteWriter out;
    out.U32(std::uint32_t(count));
    Block block(qint64(count) * 4 * kArray);
    for (int t = 0; t < count; ++t)
        for (int phase = 0; phase < 4; ++phase)
            if (const std::vector<float>* samples = description.Series(5001 + t, phase))
                block.Floats(qint64(t) * 4 * kArray + phase * kArray, kSeriesLength, *samples);
    out.Bytes(block.Bytes());
    return out.Take();
}

// Harmonics: per channel 603 words (RMS at +1, DC at +2, triples from +4 and +304); voltages
// from word 0, currents from word 2412.
QByteArray Harmonics(const Kls8000Recording& recording)
{
    // Eight channels of 603 words take 4824 of the block's 4825 words. Words 0 and 3 of each
    // channel keep the filler.
    Block block(19300);
    auto spectrum = [&](qint64 word, const Kls8000Spectrum& s) {
        const std::vector<float>* parts[3] = {&s.amplitude, &s.frequency, &s.angle};
        for (int part = 0; part < 3; ++part)
            for (std::size_t k = 0; k < std::min<std::size_t>(100, parts[part]->size()); ++k)
                block.F32(4 * (word + 3 * qint64(k) + part), (*parts[part])[k]);
    };
    auto channel = [&](qint64 word, const Kls8000HarmonicChannel& c) {
        block.F32(4 * (word + 1), c.rms);
        block.F32(4 * (word + 2), c.dc);
        spectrum(word + 4, c.harmonic);
        spectrum(word + 304, c.interHarmonic);
    };
    for (int c = 0; c < 4; ++c) {
        channel(603 * c, recording.voltageHarmonics[std::size_t(c)]);
        channel(2412 + 603 * c, recording.currentHarmonics[std::size_t(c)]);
    }
    return block.Bytes();
}

QByteArray Monitor(Description& description)
{
    const Kls8000Recording& recording = description.Recording();
    const Layout layout = Type14();
    Block block(layout.size);
    // The layout is written first, and then the start and end times and the event count go in
    // directly.
    WriteLayout(description, layout, 0, &block);
    block.I32(0, recording.monitorEnd);
    block.I32(4, recording.monitorStart);
    block.U32(62648, std::uint32_t(recording.events.size()));
    // The events follow the block, then a trailer of 332 filler bytes.
    return block.Bytes() + EventRecords(recording.events) + QByteArray(332, kKls8000Filler);
}

QByteArray TypeData(Description& description)
{
    switch (description.Recording().recordType) {
    case 0x02: return WriteLayout(description, Type02());
    case 0x03: return DipSwell(description);
    case 0x04: return Harmonics(description.Recording());
    case 0x05: return Transients(description);
    case 0x06: return WriteLayout(description, Type06());
    case 0x07: return Inrush(description);
    case 0x08: return WriteLayout(description, Type08());
    case 0x09: return WriteLayout(description, Type09());
    case 0x0B: return WriteLayout(description, Type0B());
    case 0x14: return Monitor(description);
    // An unknown record type gives no data. CheckAllPlaced then rejects any series or parameters
    // the recording holds.
    default: return {};
    }
}

} // namespace

bool Kls8000WiringHasNeutral(std::int32_t wiringCode)
{
    // WYE, 1Ø + neutral, split phase, high leg and 2 1/2 element.
    return wiringCode == 1 || wiringCode == 3 || wiringCode == 5 || wiringCode == 7 || wiringCode == 9;
}

qint64 Kls8000DataOffset(const Kls8000Recording& recording)
{
    return 40 + recording.picture.size();
}

QByteArray WriteKls8000(const Kls8000Recording& recording)
{
    Description description(recording);
    const QByteArray data = TypeData(description);
    // This check must follow TypeData, because the lookups made while writing are what mark
    // entries as placed.
    description.CheckAllPlaced();

    ByteWriter out(Kls8000DataOffset(recording) + data.size());
    // Seven header words (28 bytes) plus 12 filler bytes make up the 40-byte header that
    // Kls8000DataOffset counts.
    out.U32(recording.recordType);
    out.I32(recording.start);
    out.I32(recording.nominalVoltage);
    out.I32(recording.nominalFrequency);
    out.I32(recording.wiringCode);
    out.I32(recording.currentClamp);
    out.U32(std::uint32_t(recording.picture.size()));
    out.Fill(12, kKls8000Filler);
    out.Bytes(recording.picture);
    out.Bytes(data);
    return out.Take();
}

void WriteKls8000File(const QString& path, const Kls8000Recording& recording)
{
    SaveBytes(path, WriteKls8000(recording));
}

// Encodes an image, such as one from DrawKls8000Screen, as PNG bytes for a recording's picture.
QByteArray PngBytes(const QImage& image)
{
    return EncodeImage(image, "PNG");
}
