// Record type 0x04: harmonic and inter-harmonic tables, and the ratios and THD the analyzer does
// not store but the views show.
#include "rt4410_types.h"

#include <array>
#include <cmath>

using namespace RT4410_PQA;

namespace {

// Block A, 24 f32: [0..3] voltage RMS per channel, [4..7] current RMS, [8..15] not used,
// [16..19] voltage DC, [20..23] current DC.
constexpr qint64 kResultsSize = 96;
constexpr int kVoltageRms = 0, kCurrentRms = 4, kVoltageDc = 16, kCurrentDc = 20;

// Block B: per channel four tables of 50 triples (amplitude, frequency, phase angle); triple k is
// order k + 1.
constexpr int kOrders = 50;
constexpr qint64 kTripleBytes = 12;
constexpr qint64 kTableBytes = kOrders * kTripleBytes;
constexpr qint64 kChannelBytes = 2 * kTableBytes;
constexpr qint64 kTablesSize = 8 * kChannelBytes;
static_assert(kTablesSize == 9600);

enum Table { kVoltageHarmonics, kVoltageInterharmonics, kCurrentHarmonics, kCurrentInterharmonics };
constexpr qint64 TableOffset(Table table, int channel)
{
    const qint64 currentBase = table >= kCurrentHarmonics ? 4 * kChannelBytes : 0;
    const qint64 inter = (table == kVoltageInterharmonics || table == kCurrentInterharmonics) ? kTableBytes : 0;
    return currentBase + channel * kChannelBytes + inter;
}

// Measurements of the triples: amplitude, frequency and phase of each table.
constexpr int kTableMeasurements[4] = {22, 25, 28, 31};

using Amplitudes = std::array<float, kOrders>;

} // namespace

RT4410_PQA_Type04::RT4410_PQA_Type04() : RT4410_PQA_Reader(kHarmonics, QStringLiteral("Harmonics")) {}

qint64 RT4410_PQA_Type04::FixedBlockSize() const
{
    return kResultsSize + kTablesSize;
}

void RT4410_PQA_Type04::ReadBlocks(const VByteReader& file)
{
    results_ = file.Block(kHeaderSize, kResultsSize, TypeText());
    tables_ = file.Block(kHeaderSize + kResultsSize, kTablesSize, TypeText());
}

void RT4410_PQA_Type04::FillBlocks(VPowerQuality& recording) const
{
    const auto result = [&](int index) { return F32At(results_, index * 4); };
    const auto amplitudes = [&](Table table, int c) {
        Amplitudes values;
        for (int k = 0; k < kOrders; ++k)
            values[std::size_t(k)] = F32At(tables_, TableOffset(table, c) + k * kTripleBytes);
        return values;
    };

    ForEachChannel([&](int c) {
        for (Table table : {kVoltageHarmonics, kVoltageInterharmonics, kCurrentHarmonics, kCurrentInterharmonics})
            for (int field = 0; field < 3; ++field) {
                VValues& series = *recording.Series(kTableMeasurements[table] + field, c, VStatistic::Average);
                series.Reserve(kOrders);
                for (int k = 0; k < kOrders; ++k)
                    series.Append(double(F32At(tables_, TableOffset(table, c) + k * kTripleBytes + field * 4)));
            }
    });

    ForEachChannel([&](int c) {
        recording.AddDoubleParameter(87, c, result(kVoltageDc + c));
        recording.AddDoubleParameter(88, c, result(kCurrentDc + c));
        recording.AddDoubleParameter(84, c, result(kVoltageRms + c));
        recording.AddDoubleParameter(85, c, result(kCurrentRms + c));
    });

    // Single precision throughout, like the stored amplitudes, so every reader of these files
    // shows the same digits. A zero fundamental or RMS gives infinities; 0/0 gives a NaN, which
    // the series store as 0.
    ForEachChannel([&](int c) {
        const Amplitudes vh = amplitudes(kVoltageHarmonics, c), vi = amplitudes(kVoltageInterharmonics, c);
        const Amplitudes ih = amplitudes(kCurrentHarmonics, c), ii = amplitudes(kCurrentInterharmonics, c);
        const float vrms = result(kVoltageRms + c), irms = result(kCurrentRms + c);
        const float vdc = result(kVoltageDc + c), idc = result(kCurrentDc + c);
        const float vFundamental = vh[0], iFundamental = ih[0];

        const auto ratioSeries = [&](int id, const Amplitudes& values, float reference) {
            Amplitudes ratios;
            for (int k = 0; k < kOrders; ++k)
                ratios[std::size_t(k)] = values[std::size_t(k)] / reference * 100.0f;
            recording.AddSamples(id, c, ratios.data(), kOrders);
        };
        ratioSeries(50001, vh, vrms);
        ratioSeries(50002, vh, vFundamental);
        ratioSeries(50003, vi, vrms);
        ratioSeries(50004, vi, vFundamental);
        ratioSeries(50005, ih, irms);
        ratioSeries(50006, ih, iFundamental);
        ratioSeries(50007, ii, irms);
        ratioSeries(50008, ii, iFundamental);

        const auto thd = [](const Amplitudes& harmonics) {
            float sum = 0.0f;
            for (int k = 1; k < kOrders; ++k)
                sum += harmonics[std::size_t(k)] * harmonics[std::size_t(k)];
            return std::sqrt(sum) / harmonics[0] * 100.0f;
        };
        recording.AddDoubleParameter(93, c, thd(vh));
        recording.AddDoubleParameter(94, c, thd(ih));
        recording.AddDoubleParameter(89, c, vdc / vrms * 100.0f);
        recording.AddDoubleParameter(91, c, vdc / vFundamental * 100.0f);
        recording.AddDoubleParameter(90, c, idc / irms * 100.0f);
        recording.AddDoubleParameter(92, c, idc / iFundamental * 100.0f);
    });
}
