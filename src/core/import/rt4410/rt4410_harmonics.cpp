// Record type 0x04: harmonic and inter-harmonic tables, and the ratios and THD the analyzer does
// not store but the views show.
#include "rt4410_types.h"

#include "model/ids.h"

#include <array>
#include <cmath>
#include <vector>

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

// The measurements of each table's amplitudes; frequencies and phase angles follow them.
constexpr int kTableMeasurements[4] = {MeasureId::kVoltageHarmonicAmplitude, MeasureId::kVoltageInterHarmonicAmplitude,
                                       MeasureId::kCurrentHarmonicAmplitude, MeasureId::kCurrentInterHarmonicAmplitude};

using Amplitudes = std::array<float, kOrders>;

} // namespace

template <>
qint64 RT4410_PQA_Type04::ReadBlocks(const VByteReader& file, qint64 offset)
{
    const char* results = Blocks(file, offset, kResultsSize + kTablesSize);
    const char* tables = results + kResultsSize;
    const auto result = [&](int index) { return F32At(results, index * 4); };
    const auto amplitudes = [&](Table table, int c) {
        Amplitudes values;
        for (int k = 0; k < kOrders; ++k)
            values[std::size_t(k)] = F32At(tables, TableOffset(table, c) + k * kTripleBytes);
        return values;
    };

    ForEachChannel([&](int c) {
        for (Table table : {kVoltageHarmonics, kVoltageInterharmonics, kCurrentHarmonics, kCurrentInterharmonics})
            for (int field = 0; field < 3; ++field)
                QueueSeries(kTableMeasurements[table] + field, c, tables + TableOffset(table, c) + field * 4, kOrders,
                            kTripleBytes);
    });

    ForEachChannel([&](int c) {
        QueueFloat(ParameterId::kVoltageDc, c, result(kVoltageDc + c));
        QueueFloat(ParameterId::kCurrentDc, c, result(kCurrentDc + c));
        QueueFloat(ParameterId::kPowerVoltageRms, c, result(kVoltageRms + c));
        QueueFloat(ParameterId::kPowerCurrentRms, c, result(kCurrentRms + c));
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
            std::vector<float> ratios(kOrders);
            for (int k = 0; k < kOrders; ++k)
                ratios[std::size_t(k)] = values[std::size_t(k)] / reference * 100.0f;
            QueueSeries(id, c, std::move(ratios));
        };
        ratioSeries(MeasureId::kVoltageHarmonicPercentOfRms, vh, vrms);
        ratioSeries(MeasureId::kVoltageHarmonicPercentOfFundamental, vh, vFundamental);
        ratioSeries(MeasureId::kVoltageInterHarmonicPercentOfRms, vi, vrms);
        ratioSeries(MeasureId::kVoltageInterHarmonicPercentOfFundamental, vi, vFundamental);
        ratioSeries(MeasureId::kCurrentHarmonicPercentOfRms, ih, irms);
        ratioSeries(MeasureId::kCurrentHarmonicPercentOfFundamental, ih, iFundamental);
        ratioSeries(MeasureId::kCurrentInterHarmonicPercentOfRms, ii, irms);
        ratioSeries(MeasureId::kCurrentInterHarmonicPercentOfFundamental, ii, iFundamental);

        const auto thd = [](const Amplitudes& harmonics) {
            float sum = 0.0f;
            for (int k = 1; k < kOrders; ++k)
                sum += harmonics[std::size_t(k)] * harmonics[std::size_t(k)];
            return std::sqrt(sum) / harmonics[0] * 100.0f;
        };
        QueueFloat(ParameterId::kVoltageThd, c, thd(vh));
        QueueFloat(ParameterId::kCurrentThd, c, thd(ih));
        QueueFloat(ParameterId::kVoltageDcPercentOfRms, c, vdc / vrms * 100.0f);
        QueueFloat(ParameterId::kVoltageDcPercentOfFundamental, c, vdc / vFundamental * 100.0f);
        QueueFloat(ParameterId::kCurrentDcPercentOfRms, c, idc / irms * 100.0f);
        QueueFloat(ParameterId::kCurrentDcPercentOfFundamental, c, idc / iFundamental * 100.0f);
    });
    return offset + kResultsSize + kTablesSize;
}
