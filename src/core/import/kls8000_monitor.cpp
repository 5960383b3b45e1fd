// Monitor (0x14): the long-term compliance recording. One block of results and trends, then the
// event records, then a trailer of 332 bytes whose meaning is unknown.
#include "kls8000_types.h"

#include "model/datetime.h"

namespace {

constexpr qint64 kBlockBytes = 62652;
constexpr qint64 kEventCount = 62648;
constexpr qint64 kTrailerBytes = 332;

// Trend blocks: u32 n, then one array of 1024 samples per line phase, the first n valid.
constexpr qint64 kTrendLength = 1024;
constexpr qint64 kTrendArrayBytes = kTrendLength * 4;

// The harmonic limits come in groups of 25 per phase: the THD, then the orders 2 to 25.
constexpr qint64 kAdjustableHarmonics = 0x8C;
constexpr qint64 kFullHarmonics = 0x1B8;
constexpr qint64 kHarmonicGroupBytes = 100;
constexpr int kHarmonicOrders = 24;

struct ResultPlace {
    int parameterId;
    qint64 offset;
};

// Per line phase c at offset + 4c.
constexpr ResultPlace kVoltageResults[] = {{5, 0x14}, {6, 0x20}, {7, 0x2C}, {8, 0x44}, {9, 0x50}};
constexpr ResultPlace kFlickerResults[] = {{62, 0x41C}, {63, 0x428}};
constexpr qint64 kRapidChanges = 0x464; // i32, parameter 67
// The system.
constexpr ResultPlace kSystemResults[] = {{0, 0x484}, {1, 0x48C}, {2, 0x490}, {3, 0x47C},
                                          {4, 0x480}, {10, 0x470}, {11, 0x474}};
constexpr ResultPlace kSystemCounts[] = {{64, 0x45C}, {65, 0x458}, {66, 0x460}}; // i32

} // namespace

void KLS8000_PQA_Type14::ReadBlocks(const VByteReader& file, qint64 offset)
{
    file.Require(offset, kBlockBytes, BlockName(QStringLiteral("data block")));
    end_ = file.I32(offset);
    start_ = file.I32(offset + 4);

    const QString trendName = BlockName(QStringLiteral("trend"));
    auto trend = [&](qint64 at, int arrays) {
        const qint64 n = file.U32(offset + at);
        CheckCount(file, n, kTrendLength, QStringLiteral("sample count at block offset %1").arg(at));
        std::vector<std::vector<float>> series;
        for (int c = 0; c < arrays; ++c)
            series.push_back(Floats(file, offset + at + 4 + c * kTrendArrayBytes, n, trendName));
        return series;
    };
    const int lines = LinePhaseCount();
    const auto voltage = trend(0x4A4, lines);
    const auto thd = trend(0x34A8, lines);
    const auto flicker = trend(0x64AC, lines);
    auto unbalance = trend(0x94B0, 1);
    auto frequency = trend(0xC4B4, 1);
    for (int c = 0; c < lines; ++c) {
        QueueSeries(1, c, voltage[std::size_t(c)]);
        QueueSeries(20, c, thd[std::size_t(c)]);
        QueueSeries(19, c, flicker[std::size_t(c)]);
    }
    QueueSeries(17, kPhaseSystem, std::move(unbalance.front()));
    QueueSeries(18, kPhaseSystem, std::move(frequency.front()));

    for (int c = 0; c < lines; ++c) {
        for (const ResultPlace& result : kVoltageResults)
            QueueDouble(result.parameterId, c, file.F32(offset + result.offset + 4 * c));
        // Parameters 12 and 37 are the THD limits; 13 to 36 and 38 to 61 the orders 2 to 25.
        for (auto [thdId, group] : {std::pair{12, kAdjustableHarmonics}, std::pair{37, kFullHarmonics}}) {
            const qint64 at = offset + group + kHarmonicGroupBytes * c;
            for (int k = 0; k <= kHarmonicOrders; ++k)
                QueueDouble(thdId + k, c, file.F32(at + 4 * k));
        }
        for (const ResultPlace& result : kFlickerResults)
            QueueDouble(result.parameterId, c, file.F32(offset + result.offset + 4 * c));
        QueueInt(67, c, file.I32(offset + kRapidChanges + 4 * c));
    }
    for (const ResultPlace& result : kSystemResults)
        QueueDouble(result.parameterId, kPhaseSystem, file.F32(offset + result.offset));
    for (const ResultPlace& result : kSystemCounts)
        QueueInt(result.parameterId, kPhaseSystem, file.I32(offset + result.offset));

    const qint64 events = offset + kBlockBytes;
    const qint64 eventBytes = qint64(file.U32(offset + kEventCount)) * KLS8000::kEventRecordSize;
    QueueEvents(file, events, eventBytes);
    file.Require(events + eventBytes, kTrailerBytes, BlockName(QStringLiteral("trailer")));
}

void KLS8000_PQA_Type14::Fill(VPowerQuality* recording)
{
    KLS8000_PQA_Reader::Fill(recording);
    VSystemInfo& info = recording->SystemInfo();
    info.start = VDateTime::FromUnixTime(start_);
    info.end = VDateTime::FromUnixTime(end_);
}
