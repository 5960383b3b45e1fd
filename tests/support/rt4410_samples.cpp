// A demo set of RT4410 recordings, one per record type, with plausible values.
#include "samples.h"
#include "model/ids.h"

#include "rt4410_screen.h"
#include "rt4410_writer.h"

#include <QDir>
#include <cmath>
#include <cstdint>
#include <functional>

namespace {

// Used for the sine phases of the daily swing, waveforms and rings.
constexpr double kPi = 3.14159265358979323846;

// Deterministic noise in [-1, 1], so every run writes the same files.
double Noise(std::uint32_t seed, std::uint32_t i)
{
    // Mixes the seed and the index through unsigned 32-bit multiplies and xor-shifts, which wrap
    // modulo 2^32. Equal arguments always give equal results.
    std::uint32_t x = seed * 0x9E3779B9u ^ (i + 0x7F4A7C15u) * 0x85EBCA6Bu;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    x *= 0x297A4D2Bu;
    x ^= x >> 15;
    // Dividing by the largest u32 maps x into [0, 1], and the scaling then gives [-1, 1]: x = 0
    // gives -1.
    return double(x) / double(0xFFFFFFFFu) * 2.0 - 1.0;
}

// Calls f for i = 0 to count - 1 and narrows each result to float, the element type the writer
// stores; a count of 0 gives an empty series.
std::vector<float> Series(int count, const std::function<double(int)>& f)
{
    std::vector<float> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        values[std::size_t(i)] = float(f(i));
    return values;
}

// A daily swing: +1 around the evening peak, -1 at night; `t` in days.
double Daily(double t)
{
    // Peaks at t = 0.7 (0.45 plus a quarter period) and bottoms at t = 0.2, counted in days from
    // the recording start.
    return std::sin(2 * kPi * (t - 0.45));
}

// One dip or swell in a trend: the value moves to `level` over [begin, end).
struct Disturbance {
    // Channel index 0 to 3, compared with the phase a series is built for.
    int channel;
    // First affected sample index; `end` is one past the last.
    int begin;
    int end;
    // Replaces the sample outright, noise included.
    double level;
};

// The first matching entry wins, so overlapping disturbances take the earlier level.
double Disturbed(double value, int channel, int i, const std::vector<Disturbance>& disturbances)
{
    for (const Disturbance& d : disturbances)
        if (d.channel == channel && i >= d.begin && i < d.end)
            return d.level;
    return value;
}

// The float samples are widened into the screen's double trace.
Rt4410Screen Screen(std::vector<double> readings, const std::vector<float>& trace, QColor accent)
{
    Rt4410Screen screen;
    screen.readings = std::move(readings);
    screen.trace.assign(trace.begin(), trace.end());
    screen.accent = accent;
    return screen;
}

// Fields shared by every sample: 60 Hz and a 100 clamp. The start text has 20 characters, the most
// the writer accepts.
Rt4410Description Base(std::uint32_t type, const char* start, int voltage, int wiring)
{
    Rt4410Description d;
    d.type = type;
    d.start = start;
    d.nominalVoltage = voltage;
    d.nominalFrequency = 60;
    d.wiring = wiring;
    d.clamp = 100.0f;
    return d;
}

// 0x02: five-minute trends over a day, 127 V wye with neutral.
Rt4410Description VoltAmpHertz()
{
    // 300 samples fill the type's 300-element arrays. A step of 5 / 1440 day is five minutes, so
    // the series spans 25 hours.
    Rt4410Description d = Base(0x02, "2024-03-18  08:00:00", 127, 0);
    const int n = 300;
    const double step = 5.0 / 1440.0;
    for (int c = 0; c < 4; ++c) {
        const bool neutral = c == 3;
        const auto volts = [&](int i) {
            // The phase voltage falls as Daily rises, and each phase sits 0.6 V above the previous
            // one. Channel 3 is the neutral, near 1.4 V.
            const double base = neutral ? 1.4 + 0.3 * Daily(i * step) : 127.0 - 3.0 * Daily(i * step) + c * 0.6;
            return base + 0.4 * Noise(10 + c, i);
        };
        const auto amps = [&](int i) {
            const double base = neutral ? 6.0 + 2.0 * Daily(i * step) : 42.0 + 18.0 * Daily(i * step) - c * 3.0;
            return base + 1.5 * Noise(20 + c, i);
        };
        d.series[{MeasureId::kVoltageRms, c}] = Series(n, volts);
        // The peak uses the same noise seed (30 + c) as the crest factor below, so peak / rms
        // equals the stored crest factor for every sample. The current pair uses seed 40 + c in
        // the same way.
        d.series[{MeasureId::kVoltagePeak, c}] = Series(n, [&](int i) { return volts(i) * std::sqrt(2.0) * (1.0 + 0.01 * Noise(30 + c, i)); });
        d.series[{MeasureId::kVoltageCrestFactor, c}] = Series(n, [&](int i) { return std::sqrt(2.0) * (1.0 + 0.01 * Noise(30 + c, i)); });
        d.series[{MeasureId::kCurrentRms, c}] = Series(n, amps);
        d.series[{MeasureId::kCurrentPeak, c}] = Series(n, [&](int i) { return amps(i) * 1.62 * (1.0 + 0.03 * Noise(40 + c, i)); });
        d.series[{MeasureId::kCurrentCrestFactor, c}] = Series(n, [&](int i) { return 1.62 * (1.0 + 0.03 * Noise(40 + c, i)); });
    }
    // Frequency is a single series, keyed to phase 4 rather than to a channel 0 to 3.
    d.series[{MeasureId::kFrequency, 4}] = Series(n, [&](int i) { return 60.0 + 0.02 * Noise(50, i); });
    // The screen shows L1 voltage, L1 current and frequency over the L1 voltage trend.
    d.screen = Rt4410ScreenBmp(Screen({127.4, 42.1, 60.0}, d.series[{MeasureId::kVoltageRms, 0}], QColor(0, 200, 255)));
    return d;
}

// 0x03: RMS per cycle around a dip on L1 and a swell on L2, 220 V wye.
Rt4410Description DipSwell()
{
    Rt4410Description d = Base(0x03, "2024-03-19  14:12:05", 220, 0);
    // 5000 per-cycle values fill the 5000-element arrays of this type.
    const int n = 5000;
    // The L1 dip covers samples 1200 to 1261, 62 cycles, and the L2 swell covers 3000 to 3030, 31
    // cycles. At 60 Hz these are 1.033 s and 0.517 s, the event durations below.
    const std::vector<Disturbance> voltage = {{0, 1200, 1262, 151.3}, {1, 3000, 3031, 251.8}};
    for (int c = 0; c < 4; ++c) {
        const double nominal = c == 3 ? 2.1 : 220.0 + c * 0.8;
        d.series[{MeasureId::kVoltageRms, c}] = Series(n, [&](int i) { return Disturbed(nominal + 0.5 * Noise(60 + c, i), c, i, voltage); });
        d.series[{MeasureId::kCurrentRms, c}] = Series(n, [&](int i) {
            const double current = c == 3 ? 4.0 : 55.0 - c * 4.0;
            // The load draws more current while its voltage sags.
            const double sag = c == 0 && i >= 1200 && i < 1262 ? 1.3 : 1.0;
            return current * sag + 0.8 * Noise(70 + c, i);
        });
    }
    // The events repeat the phases and levels of the two disturbances. Each text must stay under
    // the writer's 48-byte field.
    d.events = {
        {1, 0, 151.3f, "19/03/2024 14:12:25.000", "00:00:01.033"},
        {2, 1, 251.8f, "19/03/2024 14:12:55.000", "00:00:00.517"},
    };
    d.screen = Rt4410ScreenBmp(Screen({151.3, 251.8}, d.series[{MeasureId::kVoltageRms, 0}], QColor(255, 120, 80)));
    return d;
}

// 0x04: harmonic tables of a 220 V delta system feeding rectifier loads.
Rt4410Description Harmonics()
{
    Rt4410Description d = Base(0x04, "2024-03-20  10:45:30", 220, 3);
    for (int c = 0; c < 4; ++c) {
        const double vFundamental = c == 3 ? 1.8 : 219.6 - c * 0.7;
        const double iFundamental = c == 3 ? 3.1 : 48.0 - c * 2.5;
        // A harmonic is fundamental x ratio / order^1.2 with up to 10% noise. For order 3 of L1
        // voltage: 219.6 x 0.09 / 3.737 = 5.29 V.
        const auto amplitude = [&](double fundamental, int order, double odd, double even) {
            if (order == 1)
                return fundamental;
            return fundamental * (order % 2 ? odd : even) / std::pow(double(order), 1.2) * (1.0 + 0.1 * Noise(80 + c, order));
        };
        // Four groups of amplitude, frequency and phase: voltage harmonics, voltage
        // interharmonics, current harmonics, current interharmonics. They are stored under ids 22
        // to 33 in that order.
        std::vector<float> tables[12];
        double vSquares = 0, iSquares = 0;
        // 50 orders match the writer's 50-element tables.
        for (int k = 0; k < 50; ++k) {
            const int order = k + 1;
            const double vh = amplitude(vFundamental, order, 0.09, 0.008);
            const double ih = amplitude(iFundamental, order, 0.45, 0.03);
            const double vi = vFundamental * 0.002 / order, ii = iFundamental * 0.01 / order;
            // The +360 and +720 keep each fmod argument non-negative, so every phase lands in [0,
            // 360).
            const double values[12] = {vh, order * 60.0, std::fmod(order * 37.0 - c * 120.0 + 360.0, 360.0),
                                       vi, (order + 0.5) * 60.0, std::fmod(order * 53.0, 360.0),
                                       ih, order * 60.0, std::fmod(order * 41.0 - c * 120.0 - 25.0 + 720.0, 360.0),
                                       ii, (order + 0.5) * 60.0, std::fmod(order * 29.0, 360.0)};
            for (int m = 0; m < 12; ++m)
                tables[m].push_back(float(values[m]));
            // Sums the squares of every component, fundamental included; the square root then
            // gives each phase's total RMS in results 0 to 7.
            vSquares += vh * vh + vi * vi;
            iSquares += ih * ih + ii * ii;
        }
        for (int m = 0; m < 12; ++m)
            d.series[{22 + m, c}] = tables[m];
        // This type has 24 result words, so index 23 (20 + 3) is the highest allowed.
        d.results[0 + c] = float(std::sqrt(vSquares));
        d.results[4 + c] = float(std::sqrt(iSquares));
        d.results[16 + c] = float(0.12 + 0.05 * c);
        d.results[20 + c] = float(0.03 + 0.01 * c);
    }
    d.screen = Rt4410ScreenBmp(Screen({4.2, 31.5}, d.series[{MeasureId::kCurrentHarmonicAmplitude, 0}], QColor(180, 120, 255)));
    return d;
}

// 0x05: three captures of a 127 V phase with a damped ring after a capacitor switching.
Rt4410Description Transients()
{
    // At 100 samples per cycle, 300 samples cover three cycles.
    Rt4410Description d = Base(0x05, "2024-03-21  07:03:11", 127, 2);
    const double perCycle = 100.0; // samples per cycle of 60 Hz
    const int starts[3] = {80, 145, 210};
    const double rings[3] = {180.0, 95.0, 260.0};
    for (int t = 0; t < 3; ++t)
        for (int c : {0, 3}) {
            const double peak = c == 3 ? 2.5 : 127.0 * std::sqrt(2.0);
            // Ids 5001 to 5003 make the writer lay out three captures of 4800 bytes each.
            d.series[{5001 + t, c}] = Series(300, [&](int i) {
                double v = peak * std::sin(2 * kPi * i / perCycle);
                if (i >= starts[t]) {
                    const double s = i - starts[t];
                    // The ring decays by e every 9 samples with a 6.5-sample period; channel 3
                    // gets a tenth of it.
                    v += (c == 3 ? 0.1 : 1.0) * rings[t] * std::exp(-s / 9.0) * std::sin(2 * kPi * s / 6.5);
                }
                return v + 0.8 * Noise(90 + t, i);
            });
        }
    // 260 + 127 x sqrt(2) = 260 + 179.6 = 439.6: the third ring's amplitude added to the sine
    // peak.
    d.screen = Rt4410ScreenBmp(Screen({rings[2] + 179.6}, d.series[{5003, 0}], QColor(255, 80, 160)));
    return d;
}

// 0x06: one-minute power trends over five hours, 220 V wye, power factor about 0.9.
Rt4410Description PowerEnergy()
{
    Rt4410Description d = Base(0x06, "2024-03-22  09:00:00", 220, 0);
    // 300 one-minute values make the five hours stated in `duration`.
    const int n = 300;
    for (int c = 0; c < 4; ++c) {
        const auto amps = [&](int i) { return 40.0 + 12.0 * std::sin(i / 60.0) - c * 3.0 + Noise(100 + c, i); };
        const auto tpf = [&](int i) { return 0.9 + 0.02 * Noise(110 + c, i); };
        // In kVA: at 40 A, 220 x 40 / 1000 = 8.8 kVA, and with a power factor of 0.9 that is 7.92
        // kW.
        const auto apparent = [&](int i) { return 220.0 * amps(i) / 1000.0; };
        d.series[{MeasureId::kActivePower, c}] = Series(n, [&](int i) { return apparent(i) * tpf(i); });
        d.series[{MeasureId::kApparentPower, c}] = Series(n, apparent);
        // Taking Q as S x sqrt(1 - pf^2) keeps P^2 + Q^2 = S^2 for each sample.
        d.series[{MeasureId::kReactivePower, c}] = Series(n, [&](int i) { return apparent(i) * std::sqrt(1.0 - tpf(i) * tpf(i)); });
        d.series[{MeasureId::kTruePowerFactor, c}] = Series(n, tpf);
        // These three series are given only for channels 0 to 2. A series the record type has no
        // array for makes WriteRt4410 throw.
        if (c < 3) {
            d.series[{MeasureId::kDisplacementPowerFactor, c}] = Series(n, [&](int i) { return tpf(i) + 0.025; });
            d.series[{MeasureId::kVoltageRms, c}] = Series(n, [&](int i) { return 220.0 + 0.7 * c + Noise(120 + c, i); });
            d.series[{MeasureId::kCurrentRms, c}] = Series(n, amps);
        }
    }
    double active = 0, reactive = 0, apparentTotal = 0;
    for (int c = 0; c < 3; ++c) {
        // L1: 5 h x 8.8 kW = 44 kWh, so kVAh = 44 / 0.9 = 48.9 and kvarh = 44 x 0.484 = 21.3. The
        // three phases total 44 + 41 + 38 = 123 kWh.
        const double kwh = 5 * (8.8 - c * 0.6), kvah = kwh / 0.9, kvarh = std::sqrt(kvah * kvah - kwh * kwh);
        d.results[1 + c] = float(220.4 + 0.7 * c);
        d.results[4 + c] = float(40.2 - 3.0 * c);
        d.results[19 + c] = float(kwh);
        d.results[23 + c] = float(kvarh);
        d.results[27 + c] = float(kvah);
        d.results[31 + c] = 0.9f;
        d.results[35 + c] = 0.925f;
        active += kwh;
        reactive += kvarh;
        apparentTotal += kvah;
    }
    // Totals sit after each group's three phase values; index 38 is the last of the 39 result
    // words.
    d.results[22] = float(active);
    d.results[26] = float(reactive);
    d.results[30] = float(apparentTotal);
    d.results[34] = 0.9f;
    d.results[38] = 0.925f;
    // Written by the writer into the 48-byte text after the arrays.
    d.duration = "05:00:00";
    d.screen = Rt4410ScreenBmp(Screen({active, 0.9}, d.series[{MeasureId::kActivePower, 0}], QColor(90, 230, 120)));
    return d;
}

// 0x07: a motor start on a 220 V three-wire system: current per cycle decaying from inrush.
Rt4410Description Inrush()
{
    // This type shares the 5000-element slots of 0x03. The 2000 samples go first, the rest stays
    // filler, and the shared count becomes 2000.
    Rt4410Description d = Base(0x07, "2024-03-23  06:30:42", 220, 1);
    const int n = 2000;
    for (int c = 0; c < 4; ++c) {
        d.series[{MeasureId::kCurrentRms, c}] = Series(n, [&](int i) {
            const double run = c == 3 ? 0.0 : 38.0 - c;
            // The current decays from 310 A toward the running current with a 180-cycle time
            // constant. At i = 180, L1 reads 38 + 272 x 0.368, about 138 A.
            return c == 3 ? 0.2 : run + (310.0 - run) * std::exp(-i / 180.0) + 0.6 * Noise(130 + c, i);
        });
        d.series[{MeasureId::kVoltageRms, c}] = Series(n, [&](int i) {
            // The voltage sags 14 V at the start and recovers with the same time constant.
            return c == 3 ? 0.5 : 220.0 - 14.0 * std::exp(-i / 180.0) + 0.4 * Noise(140 + c, i);
        });
    }
    d.screen = Rt4410ScreenBmp(Screen({310.0, 38.0}, d.series[{MeasureId::kCurrentRms, 0}], QColor(255, 170, 40)));
    return d;
}

// Shared by 0x08 and 0x0A, whose layout has 31 result words, so indices 0 to 30 are allowed. The
// angles go in as int32 words, the other values as floats.
void UnbalanceResults(Rt4410Description& d)
{
    d.results[6] = 1.8f;  // negative sequence voltage %
    d.results[7] = 0.4f;  // zero sequence voltage %
    d.results[8] = 9.5f;  // negative sequence current %
    d.results[9] = 3.2f;  // zero sequence current %
    d.results[10] = 59.98f;
    const float volts[4] = {221.3f, 218.9f, 219.7f, 1.9f};
    const float amps[4] = {44.2f, 39.8f, 47.1f, 6.3f};
    const std::int32_t vAngles[4] = {0, -121, 119, 12};
    const std::int32_t iAngles[4] = {-26, -148, 95, -60};
    for (int c = 0; c < 4; ++c) {
        d.results[11 + c] = volts[c];
        d.results[15 + c] = amps[c];
        // Voltage angles in whole degrees, with L1 as the 0 reference.
        d.results[19 + c] = vAngles[c];
        d.results[23 + c] = iAngles[c];
    }
    // An empty trace draws only the plot frame and grid.
    d.screen = Rt4410ScreenBmp(Screen({1.8, 9.5}, {}, QColor(120, 200, 255)));
}

// 0x08: a 220 V wye system with neutral; 0x0A: the four-channel reading of a three-wire system.
Rt4410Description Unbalance()
{
    // The two unbalance samples differ only in type, start text and wiring.
    Rt4410Description d = Base(0x08, "2024-03-24  11:20:00", 220, 0);
    UnbalanceResults(d);
    return d;
}

Rt4410Description UnbalanceFourChannels()
{
    Rt4410Description d = Base(0x0A, "2024-03-24  11:35:00", 220, 1);
    UnbalanceResults(d);
    return d;
}

// 0x09: short-term flicker every ten minutes for a day on a 127 V split-phase service.
Rt4410Description Flicker()
{
    Rt4410Description d = Base(0x09, "2024-03-25  00:00:00", 127, 4);
    // 144 ten-minute values make one day. The 300-element arrays are filled from the end, so the
    // samples land at elements 156 to 299.
    const int n = 144;
    for (int c = 0; c < 3; ++c)
        d.series[{MeasureId::kFlicker, c}] = Series(n, [&](int i) {
            // Values are floored at 0.05. Samples 80 to 83 add 0.9, a forty-minute episode.
            return std::max(0.05, 0.35 + 0.2 * Daily(i / 144.0) + 0.08 * Noise(150 + c, i) + (i >= 80 && i < 84 ? 0.9 : 0.0));
        });
    d.screen = Rt4410ScreenBmp(Screen({0.4}, d.series[{MeasureId::kFlicker, 0}], QColor(255, 255, 120)));
    return d;
}

// 0x0B: five cycles of a 220 V single-phase supply and a rectifier current.
Rt4410Description Scope()
{
    Rt4410Description d = Base(0x0B, "2024-03-26  16:05:09", 220, 5);
    for (int c = 0; c < 4; ++c) {
        // Each channel is shifted by a third of a cycle, with 60 samples per cycle and five cycles
        // in all.
        const double shift = c * 2 * kPi / 3;
        d.series[{MeasureId::kVoltageTrend, c}] = Series(300, [&](int i) { return (c == 3 ? 2.0 : 311.0) * std::sin(2 * kPi * i / 60.0 - shift); });
        d.series[{MeasureId::kCurrentTrend, c}] = Series(300, [&](int i) {
            const double x = 2 * kPi * i / 60.0 - shift - 0.45;
            // The third and fifth harmonics at 35% and 15% give a rectifier-like current lagging
            // the voltage by 0.45 rad.
            return (c == 3 ? 3.0 : 62.0) * (std::sin(x) + 0.35 * std::sin(3 * x) + 0.15 * std::sin(5 * x));
        });
    }
    // Fills all nine result words of this type.
    const float results[9] = {219.8f, 220.4f, 221.1f, 1.4f, 47.6f, 45.9f, 48.3f, 2.1f, 60.01f};
    for (int i = 0; i < 9; ++i)
        d.results[i] = results[i];
    d.screen = Rt4410ScreenBmp(Screen({219.8, 47.6}, d.series[{MeasureId::kVoltageTrend, 0}], QColor(0, 255, 160)));
    return d;
}

// 0x14: two weeks of ten-minute values on a 127 V wye system, with compliance results and events.
Rt4410Description Monitor()
{
    Rt4410Description d = Base(0x14, "2024-03-04  00:00:00", 127, 0);
    // 2000 ten-minute values take 20000 minutes, just under fourteen days, and fill the
    // 2000-sample channel blocks.
    const int n = 2000;
    const double step = 10.0 / 1440.0;
    // Each entry is a single ten-minute value. Sample 310 is 3100 minutes, or 2 days 3 h 40 min,
    // after the start, which is the time of the first event. The L1 entry at 1650 drops to 0 V,
    // matching the event at level 0.
    const std::vector<Disturbance> voltage = {{0, 310, 312, 104.0}, {1, 870, 871, 139.5}, {2, 1422, 1423, 98.0},
                                              {0, 1650, 1651, 0.0}};
    for (int c = 0; c < 3; ++c) {
        d.series[{MeasureId::kVoltageRms, c}] = Series(n, [&](int i) {
            return Disturbed(127.0 - 3.5 * Daily(i * step) + 0.5 * c + 0.6 * Noise(160 + c, i), c, i, voltage);
        });
        d.series[{MeasureId::kVoltageThd, c}] = Series(n, [&](int i) { return 2.4 + 1.1 * Daily(i * step) + 0.2 * Noise(170 + c, i); });
        d.series[{MeasureId::kFlicker, c}] = Series(n, [&](int i) { return 0.3 + 0.1 * Daily(i * step) + 0.05 * Noise(180 + c, i); });
    }
    // Unbalance and frequency are system-wide series under phase 4, like the frequency of 0x02.
    d.series[{MeasureId::kUnbalance, 4}] = Series(n, [&](int i) { return 0.9 + 0.4 * Daily(i * step) + 0.1 * Noise(190, i); });
    d.series[{MeasureId::kFrequency, 4}] = Series(n, [&](int i) { return 60.0 + 0.015 * Noise(200, i); });

    // Share of the period within the frequency and voltage limits (%), then per phase.
    const float frequency[5] = {0.02f, 100.0f, 100.0f, 60.06f, 59.94f};
    for (int i = 0; i < 5; ++i)
        d.results[1 + i] = frequency[i];
    d.results[30] = 0.1f;
    d.results[31] = 1.7f;
    for (int c = 0; c < 3; ++c) {
        d.results[10 + c] = float(132.4 + 0.5 * c);
        d.results[13 + c] = float(c == 0 ? 0.0 : 119.2 + c);
        d.results[16 + c] = float(0.4 + 0.1 * c);
        d.results[19 + c] = float(0.3 + 0.1 * c);
        d.results[22 + c] = float(99.6 - 0.1 * c);
        d.results[108 + c] = float(100.0);
        d.results[183 + c] = float(3.6 + 0.2 * c);
        for (int k = 0; k < 24; ++k) {
            const int order = k + 2;
            // Orders 2 to 25 are interleaved by phase: k = 23 on phase 2 gives 111 + 69 + 2 = 182,
            // just below the group at 183. Likewise 186 + 71 = 257 ends the second table.
            d.results[111 + 3 * k + c] = 100.0f;
            // Odd orders get 2.4 x 3 / order and even orders 0.3 x 3 / order: order 3 gives 2.4,
            // order 2 gives 0.45.
            d.results[186 + 3 * k + c] = float((order % 2 ? 2.4 : 0.3) / order * 3.0);
        }
        d.results[336 + c] = 100.0f;
        d.results[339 + c] = float(0.42 + 0.03 * c);
        d.results[376 + c] = std::int32_t(2 + c);
    }
    // Word 379 is left free; the writer stores the event count there.
    d.results[345] = std::int32_t(3);
    d.results[346] = std::int32_t(1);
    d.results[347] = std::int32_t(1);
    // Six events go into 116-byte records, and their count defaults to 6.
    d.events = {
        {27, 0, 104.0f, "06/03/2024 03:40:00", "00:00:02.150"},
        {28, 1, 139.5f, "10/03/2024 01:00:00", "00:00:00.433"},
        {27, 2, 98.0f, "13/03/2024 21:00:00", "00:00:04.800"},
        {29, 0, 0.0f, "15/03/2024 11:00:00", "00:03:12.000"},
        {26, 1, 1.12f, "08/03/2024 18:30:00", "00:10:00"},
        {33, 2, 412.0f, "11/03/2024 06:10:00", "00:00:00.350"},
    };
    d.screen = Rt4410ScreenBmp(Screen({127.1, 60.0, 2.4}, d.series[{MeasureId::kVoltageRms, 0}], QColor(0, 220, 200)));
    return d;
}

} // namespace

// Writes the eleven samples into `folder` one by one and returns their paths in table order. An
// exception from building or saving one file stops the loop, and the files already written stay.
QStringList WriteRt4410Samples(const QString& folder)
{
    const std::pair<const char*, Rt4410Description (*)()> samples[] = {
        {"rt4410_volt_amp_hertz.pqa", VoltAmpHertz},
        {"rt4410_dip_swell.pqa", DipSwell},
        {"rt4410_harmonics.pqa", Harmonics},
        {"rt4410_transients.pqa", Transients},
        {"rt4410_power_energy.pqa", PowerEnergy},
        {"rt4410_inrush.pqa", Inrush},
        {"rt4410_unbalance.pqa", Unbalance},
        {"rt4410_flicker.pqa", Flicker},
        {"rt4410_unbalance_four_channels.pqa", UnbalanceFourChannels},
        {"rt4410_scope.pqa", Scope},
        {"rt4410_monitor.pqa", Monitor},
    };
    QStringList written;
    const QDir dir(folder);
    for (const auto& [name, make] : samples) {
        // The names are plain ASCII, so Latin-1 decoding keeps them unchanged.
        const QString path = dir.filePath(QString::fromLatin1(name));
        SaveRt4410(path, make());
        written << path;
    }
    return written;
}
