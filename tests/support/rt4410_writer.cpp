/*
 * Builds the byte image of an RT4410 recording from an Rt4410Description. The image is a fixed
 * header holding the type, start text, nominal values and screen BMP. Type-specific blocks follow
 * from kHeaderBytes on, then any event or capture records. LayoutOf gives each type's block size,
 * results-word count and count positions, and SlotsOf gives where each (id, phase) series goes.
 * WriteRt4410 fills an Image that starts as filler, so every byte the description does not set
 * keeps the filler value. Descriptions that do not fit the type's layout raise
 * std::invalid_argument.
 */
#include "rt4410_writer.h"

#include "file_bytes.h"

#include "model/errors.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <stdexcept>

namespace {

constexpr qint64 kHeaderBytes = 224794;
// The screen field starts at 0x64 = 100, and 100 + kScreenBytes = kHeaderBytes, so the picture
// field runs to the end of the header.
constexpr qint64 kScreenBytes = 224694;

// Last right-aligns a shorter series at the end of its array; First starts it at element 0.
enum class Valid { Last, First };

// Where the samples of one (measurement, phase) live, relative to the end of the header.
struct Slot {
    int id;
    int phase;
    qint64 offset;   // first element
    int capacity;    // elements
    qint64 stride;   // bytes from one element to the next
    Valid valid;
    qint64 countAt;  // the slot's own u32 count (0x14), -1 when the type has one count for all
};

// A byte image that starts out as filler.
class Image {
public:
    explicit Image(qint64 size) : bytes_(size, kRt4410Filler) {}
    template <typename T>
    void Put(qint64 offset, T value)
    {
        // Only 4-byte values are accepted; they are copied in host byte order.
        static_assert(sizeof(T) == 4);
        std::memcpy(bytes_.data() + offset, &value, 4);
    }
    void PutWord(qint64 offset, const Rt4410Word& word)
    {
        // Whichever alternative the word holds is written through Put, so each alternative must be
        // 4 bytes.
        std::visit([&](auto value) { Put(offset, value); }, word);
    }
    void PutBytes(qint64 offset, const QByteArray& data) { std::memcpy(bytes_.data() + offset, data.constData(), data.size()); }
    // A NUL-terminated text; the rest of the field stays filler.
    void PutText(qint64 offset, const QByteArray& text, qint64 field)
    {
        // The text needs room for its NUL, so a 48-byte field holds at most 47 characters.
        if (text.size() >= field)
            throw std::invalid_argument("text longer than its field");
        PutBytes(offset, text);
        bytes_[offset + text.size()] = '\0';
    }
    // Moves the bytes out; the Image is empty afterwards.
    QByteArray Take() { return std::move(bytes_); }

private:
    QByteArray bytes_;
};

// The defaults describe a contiguous float array (stride 4) that relies on a shared count, or
// none.
void Add(std::vector<Slot>& slots, int id, int phase, qint64 offset, int capacity, Valid valid,
         qint64 stride = 4, qint64 countAt = -1)
{
    slots.push_back({id, phase, offset, capacity, stride, valid, countAt});
}

// Sample places of each record type, straight from the layout tables.
std::vector<Slot> SlotsOf(std::uint32_t type, int transients)
{
    std::vector<Slot> slots;
    switch (type) {
    case 0x02: {
        // Groups are 4800 bytes apart: four channels of 300 floats at 1200 bytes each. The
        // frequency array at 28916 ends at 30116, the size LayoutOf gives this type.
        const std::pair<int, qint64> groups[] = {{1, 116}, {3, 4916}, {4, 9716}, {5, 14516}, {7, 19316}, {8, 24116}};
        for (const auto& [id, start] : groups)
            for (int c = 0; c < 4; ++c)
                Add(slots, id, c, start + c * 1200, 300, Valid::Last);
        Add(slots, 18, 4, 28916, 300, Valid::Last);
        break;
    }
    case 0x03:
    case 0x07:
        for (int c = 0; c < 4; ++c) {
            // Each channel holds 5000 floats, or 20000 bytes. The id-5 arrays start 80000 bytes
            // after the id-1 arrays and end at 160004.
            Add(slots, 1, c, 4 + c * 20000, 5000, Valid::First);
            Add(slots, 5, c, 80004 + c * 20000, 5000, Valid::First);
        }
        break;
    case 0x04: {
        // Block B follows the 96-byte block A; triples of amplitude, frequency, phase.
        const qint64 tables[4] = {0, 600, 4800, 5400};
        for (int c = 0; c < 4; ++c)
            for (int t = 0; t < 4; ++t)
                for (int field = 0; field < 3; ++field)
                    Add(slots, 22 + 3 * t + field, c, 96 + tables[t] + c * 1200 + field * 4, 50, Valid::First, 12);
        break;
    }
    case 0x05:
        // Each capture takes 4800 bytes, four channels of 300 floats, after the 4-byte capture
        // count. These arrays lie in the records appended after `blocks`.
        for (int t = 0; t < transients; ++t)
            for (int c = 0; c < 4; ++c)
                Add(slots, 5001 + t, c, 4 + t * 4800 + c * 1200, 300, Valid::First);
        break;
    case 0x06: {
        // Block A is 39 words, or 156 bytes. The three-phase groups are 3600 bytes apart and end
        // at 30000, where the 48-byte duration text follows; that gives 30048.
        const std::pair<int, qint64> four[] = {{9, 0}, {10, 4800}, {11, 9600}, {12, 14400}};
        const std::pair<int, qint64> three[] = {{13, 19200}, {1, 22800}, {5, 26400}};
        for (const auto& [id, start] : four)
            for (int c = 0; c < 4; ++c)
                Add(slots, id, c, 156 + start + c * 1200, 300, Valid::Last);
        for (const auto& [id, start] : three)
            for (int c = 0; c < 3; ++c)
                Add(slots, id, c, 156 + start + c * 1200, 300, Valid::Last);
        break;
    }
    case 0x09:
        for (int c = 0; c < 3; ++c)
            Add(slots, 19, c, 4 + c * 1200, 300, Valid::Last);
        break;
    case 0x0B:
        for (int c = 0; c < 4; ++c) {
            // The arrays follow the 36-byte block A of nine result words.
            Add(slots, 34, c, 36 + c * 1200, 300, Valid::First);
            Add(slots, 35, c, 36 + 4800 + c * 1200, 300, Valid::First);
        }
        break;
    case 0x14: {
        // Channel blocks of 8012 bytes in block B (after the 1520-byte block A): u32 n, 8 bytes,
        // 2000 samples.
        const auto block = [&](int id, int phase, qint64 start) {
            const qint64 at = 1520 + start;
            Add(slots, id, phase, at + 12, 2000, Valid::First, 4, at);
        };
        for (int c = 0; c < 3; ++c) {
            block(1, c, 637688 + c * 8012);
            block(20, c, 661724 + c * 8012);
            block(19, c, 701784 + c * 8012);
        }
        block(17, 4, 685760);
        block(18, 4, 693772);
        break;
    }
    default:
        break;
    }
    return slots;
}

struct Layout {
    qint64 blocks;          // bytes after the header before any event or capture records
    qint64 resultsWords;    // words of block A at the start of the blocks, 0 when none
    qint64 countAt;         // the shared u32 count n, -1 when none
    qint64 eventCountAt;    // u32 E, -1 when E is not a field of its own
    qint64 eventRecord;     // bytes per event record, 0 when the type has no events
};

// An unknown type gets no blocks and no results words, so any series or result in its description
// throws.
Layout LayoutOf(std::uint32_t type)
{
    switch (type) {
    case 0x02: return {30116, 0, 112, -1, 0};
    // The event count sits right after the two groups of arrays, and 112-byte event records follow
    // at 160008.
    case 0x03: return {160004 + 4, 0, 0, 160004, 112};
    case 0x04: return {96 + 9600, 24, -1, -1, 0};
    case 0x05: return {4, 0, -1, -1, 0};
    case 0x06: return {156 + 30048, 39, 0, -1, 0};
    case 0x07: return {160004, 0, 0, -1, 0};
    case 0x08:
    case 0x0A: return {124, 31, -1, -1, 0};
    case 0x09: return {3604, 0, 0, -1, 0};
    case 0x0B: return {36 + 9600, 9, -1, -1, 0};
    case 0x14: return {1520 + 725820, 380, -1, -1, 116};
    default: return {0, 0, -1, -1, 0};
    }
}

// The first 4 bytes of a record are left as filler. A 0x03 record ends at 64 + 48 = 112 bytes; the
// other layout puts everything 4 bytes later and ends at 68 + 48 = 116.
void PutEvent(Image& image, qint64 at, std::uint32_t type, const Rt4410Event& event)
{
    image.Put(at + 4, event.code);
    image.Put(at + 8, event.phase);
    if (type == 0x03) {
        image.Put(at + 12, event.maximum);
        image.PutText(at + 16, event.date, 48);
        image.PutText(at + 64, event.duration, 48);
    } else {
        image.Put(at + 16, event.maximum);
        image.PutText(at + 20, event.date, 48);
        image.PutText(at + 68, event.duration, 48);
    }
}

} // namespace

QByteArray WriteRt4410(const Rt4410Description& d)
{
    const Layout layout = LayoutOf(d.type);
    // For 0x05, the capture count follows from the highest capture id: series ids 5001 to 5003
    // give 3.
    int transients = 0;
    for (const auto& [key, samples] : d.series)
        if (d.type == 0x05 && key.first > 5000)
            transients = std::max(transients, key.first - 5000);
    const std::uint32_t captureCount = d.transientCount.value_or(std::uint32_t(transients));
    const std::uint32_t eventCount = d.eventCount.value_or(std::uint32_t(d.events.size()));
    // A smaller transientCount drops the later captures from the layout; their series then find no
    // slot and trip the check after placement.
    if (d.type == 0x05 && captureCount < std::uint32_t(transients))
        transients = int(captureCount);

    // Records are sized from the real event list even when eventCount overrides the stored count.
    const qint64 records = d.type == 0x05 ? qint64(transients) * 4800 : qint64(d.events.size()) * layout.eventRecord;
    Image image(kHeaderBytes + layout.blocks + records);

    image.Put(0, d.type);
    // The start text may fill all 20 bytes; a NUL is written only when it is shorter.
    if (d.start.size() > 20)
        throw std::invalid_argument("start text longer than 20 characters");
    image.PutBytes(4, d.start);
    if (d.start.size() < 20)
        image.PutBytes(4 + d.start.size(), QByteArray(1, '\0'));
    image.Put(0x4C, d.nominalVoltage);
    image.Put(0x50, d.nominalFrequency);
    image.Put(0x54, d.wiring);
    image.Put(0x58, d.clamp);
    if (d.screen.size() > kScreenBytes)
        throw std::invalid_argument("screen picture larger than its field");
    image.PutBytes(0x64, d.screen);

    const qint64 base = kHeaderBytes;
    for (const auto& [index, word] : d.results) {
        // The index counts 4-byte words from the start of block A, directly after the header.
        if (index < 0 || index >= layout.resultsWords)
            throw std::invalid_argument("results word outside the block");
        image.PutWord(base + index * 4, word);
    }

    const std::vector<Slot> slots = SlotsOf(d.type, transients);
    std::set<Rt4410SeriesKey> placed;
    std::size_t longest = 0;
    for (const Slot& slot : slots) {
        const auto found = d.series.find({slot.id, slot.phase});
        if (found == d.series.end())
            continue;
        const std::vector<float>& samples = found->second;
        if (samples.size() > std::size_t(slot.capacity))
            throw std::invalid_argument("series longer than its array");
        // For Last, a series of 144 samples in a 300-element array starts at element 156.
        const qint64 first = slot.valid == Valid::Last ? slot.capacity - qint64(samples.size()) : 0;
        for (std::size_t i = 0; i < samples.size(); ++i)
            image.Put(base + slot.offset + (first + qint64(i)) * slot.stride, samples[i]);
        if (slot.countAt >= 0)
            image.Put(base + slot.countAt, d.count.value_or(std::uint32_t(samples.size())));
        longest = std::max(longest, samples.size());
        placed.insert(found->first);
    }
    // `placed` is a subset of the series keys, so equal sizes mean every series found an array.
    if (placed.size() != d.series.size())
        throw std::invalid_argument("series the record type has no array for");
    // The channel blocks of 0x14 without samples still state their count.
    for (const Slot& slot : slots)
        if (slot.countAt >= 0 && !d.series.count({slot.id, slot.phase}))
            image.Put(base + slot.countAt, d.count.value_or(0u));

    // The shared count defaults to the longest placed series.
    if (layout.countAt >= 0)
        image.Put(base + layout.countAt, d.count.value_or(std::uint32_t(longest)));

    switch (d.type) {
    case 0x05:
        image.Put(base, captureCount);
        break;
    case 0x06:
        image.PutText(base + 156 + 30000, d.duration, 48);
        break;
    case 0x14:
        // Word 379 of block A is written after the results, so it always holds the event count.
        image.Put(base + 379 * 4, eventCount);
        break;
    default:
        break;
    }
    if (layout.eventCountAt >= 0)
        image.Put(base + layout.eventCountAt, eventCount);
    for (std::size_t i = 0; i < d.events.size(); ++i) {
        // Checked inside the loop, so it only throws when events are actually given.
        if (layout.eventRecord == 0)
            throw std::invalid_argument("events for a record type without events");
        PutEvent(image, base + layout.blocks + qint64(i) * layout.eventRecord, d.type, d.events[i]);
    }
    return image.Take();
}

void SaveRt4410(const QString& path, const Rt4410Description& description)
{
    // Errors from WriteRt4410 are raised before anything is saved.
    SaveBytes(path, WriteRt4410(description));
}
