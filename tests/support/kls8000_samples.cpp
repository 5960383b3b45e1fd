// The KLS8000 demo set: one plausible recording per record type on a 127/220 V, 60 Hz network.
#include "kls8000_screen.h"
#include "model/ids.h"
#include "kls8000_writer.h"
#include "samples.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace {

constexpr std::int32_t kStart = 1693526400; // 2023-09-01 00:00:00 UTC
constexpr double kPi = 3.14159265358979323846;
constexpr double kSqrt2 = 1.41421356237309504880;

// Wiring codes of the analyzer.
constexpr std::int32_t kWye = 1, kIt = 2, kSinglePhase = 3, kDelta = 4;

// Small offsets and load shares that make the three phases differ a little.
constexpr double kVoltageOffset[] = {0.0, 1.2, -0.8};
// Multiplies the load-driven part of each phase's current and voltage drop; the third phase
// carries 15 % more than the first.
constexpr double kLoadShare[] = {1.0, 0.85, 1.15};

// Repeatable noise in [-1, 1].
double Noise(unsigned seed, unsigned index)
{
    // A longer mix than Wobble's; dividing by 2147483647.5 maps 0 through 4294967295 onto [-1, 1].
    std::uint32_t x = seed * 0x9E3779B9u ^ (index + 0x7F4A7C15u) * 0x85EBCA6Bu;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    x *= 0x297A2D39u;
    x ^= x >> 15;
    return double(x) / 2147483647.5 - 1.0;
}

// Share of the day's load at a fraction of the day (0 = midnight): low at night, a working-day
// plateau and an evening peak.
double Load(double dayFraction)
{
    // Only the fraction of the day counts, so multi-day series such as the week-long monitoring
    // one repeat each day.
    const double t = dayFraction - std::floor(dayFraction);
    const double evening = std::exp(-std::pow((t - 0.8) / 0.06, 2.0));
    // At t = 0.05 this is about 0.10 (night), at 0.55 about 0.60 and at 0.8 the evening term gives
    // 0.65; the clamp keeps it within [0.05, 1].
    return std::clamp(0.35 + 0.25 * std::sin(2 * kPi * (t - 0.3)) + 0.3 * evening, 0.05, 1.0);
}

double PhaseVoltage(int phase, double dayFraction, unsigned index)
{
    // For phase 0 near midnight, Load is about 0.11, so the result is about 220 - 2.35 - 0.78 =
    // 216.9, give or take 0.6 of noise.
    return 220.0 + kVoltageOffset[phase] + 4.0 * std::sin(2 * kPi * (dayFraction - 0.1)) -
           7.0 * Load(dayFraction) * kLoadShare[phase] + 0.6 * Noise(unsigned(phase) + 1, index);
}

double PhaseCurrent(int phase, double dayFraction, unsigned index)
{
    // 6 A plus up to 42 A times the phase's share: at full load the third phase carries about 54
    // A.
    return 6.0 + 42.0 * Load(dayFraction) * kLoadShare[phase] + 1.5 * Noise(unsigned(phase) + 11, index);
}

std::vector<float> Series(int count, const std::function<double(int)>& value)
{
    // Evaluates value(i) for i = 0 to count - 1 and stores it as float.
    std::vector<float> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        samples[std::size_t(i)] = float(value(i));
    return samples;
}

double Mean(const std::vector<float>& samples)
{
    // An empty series gives 0 rather than dividing by zero; Rms does the same.
    return samples.empty() ? 0.0 : std::accumulate(samples.begin(), samples.end(), 0.0) / double(samples.size());
}

double Rms(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float v : samples)
        sum += double(v) * v;
    return samples.empty() ? 0.0 : std::sqrt(sum / double(samples.size()));
}

Kls8000Recording Base(std::uint32_t type, std::int32_t wiring)
{
    Kls8000Recording r;
    r.recordType = type;
    r.start = kStart;
    r.wiringCode = wiring;
    return r;
}

void SetScreen(Kls8000Recording& r, Kls8000Screen screen)
{
    r.picture = PngBytes(DrawKls8000Screen(screen));
}

// Curves of a part of one measurement; the readouts show their means, or their RMS values for
// waveforms.
Kls8000Screen CurvesScreen(const Kls8000Recording& r, int measurement, int phases, int first, int count,
                           bool waveform = false)
{
    Kls8000Screen screen;
    for (int p = 0; p < phases; ++p) {
        const std::vector<float>& all = r.series.at({measurement, p});
        // Both ends are clamped to the series size, so a window past its end yields a short or
        // empty curve: with 600 samples, first 100 and count 120 take [100, 220).
        const int end = std::min<int>(int(all.size()), first + count);
        screen.curves.emplace_back(all.begin() + std::min(first, end), all.begin() + end);
        // Each curve's readout is its mean, or its RMS value when the curve is a waveform.
        screen.readings.push_back(waveform ? Rms(screen.curves.back()) : Mean(screen.curves.back()));
    }
    return screen;
}

// Volt & Ampere & Hertz: one day in 600 steps, three phases and neutral.
Kls8000Recording VoltAmpereHertz()
{
    // 600 steps over one day, so each step is 144 s.
    Kls8000Recording r = Base(0x02, kWye);
    constexpr int n = 600;
    for (int p = 0; p < 3; ++p) {
        const auto v = Series(n, [p](int i) { return PhaseVoltage(p, i / double(n), unsigned(i)); });
        const auto a = Series(n, [p](int i) { return PhaseCurrent(p, i / double(n), unsigned(i)); });
        r.series[{MeasureId::kVoltageRms, p}] = v;
        // The peak is the RMS value times √2 times the same factor stored as the crest factor on
        // the next line, so peak equals RMS times crest factor on every step.
        r.series[{MeasureId::kVoltagePeak, p}] = Series(n, [&](int i) { return v[i] * kSqrt2 * (0.985 - 0.01 * Load(i / double(n))); });
        r.series[{MeasureId::kVoltageCrestFactor, p}] = Series(n, [&](int i) { return kSqrt2 * (0.985 - 0.01 * Load(i / double(n))); });
        r.series[{MeasureId::kCurrentRms, p}] = a;
        r.series[{MeasureId::kCurrentPeak, p}] = Series(n, [&](int i) { return a[i] * (1.55 + 0.1 * Load(i / double(n))); });
        r.series[{MeasureId::kCurrentCrestFactor, p}] = Series(n, [&](int i) { return 1.55 + 0.1 * Load(i / double(n)); });
    }
    r.series[{MeasureId::kVoltageRms, 3}] = Series(n, [](int i) { return 0.4 + 0.6 * Load(i / double(n)) + 0.05 * Noise(5, unsigned(i)); });
    // Reads the neutral RMS series stored on the line above, so that assignment has to come first.
    r.series[{MeasureId::kVoltagePeak, 3}] = Series(n, [&](int i) { return r.series[{MeasureId::kVoltageRms, 3}][i] * 1.9; });
    r.series[{MeasureId::kVoltageCrestFactor, 3}] = Series(n, [](int) { return 1.9; });
    // Unbalance and the third harmonics of the loads flow back in the neutral.
    r.series[{MeasureId::kCurrentRms, 3}] = Series(n, [](int i) { return 3.0 + 14.0 * Load(i / double(n)) + 0.8 * Noise(6, unsigned(i)); });
    // Also depends on the neutral current RMS series having been stored just before.
    r.series[{MeasureId::kCurrentPeak, 3}] = Series(n, [&](int i) { return r.series[{MeasureId::kCurrentRms, 3}][i] * 1.8; });
    r.series[{MeasureId::kCurrentCrestFactor, 3}] = Series(n, [](int) { return 1.8; });
    // Channel 4 holds the values of the whole system in this file: frequency, unbalance and the
    // power totals.
    r.series[{MeasureId::kFrequency, 4}] = Series(n, [](int i) { return 60.0 + 0.015 * std::sin(6 * kPi * i / n) + 0.008 * Noise(7, unsigned(i)); });
    SetScreen(r, CurvesScreen(r, 1, 3, 0, n));
    return r;
}

// Dip Swell on a single-phase supply: the analyzer still writes three line channels.
Kls8000Recording DipSwell()
{
    Kls8000Recording r = Base(0x03, kSinglePhase);
    constexpr int n = 300;
    // Steps 80 to 104 dip to about 142 V, steps 200 to 211 swell to about 251 V, the rest stays
    // near 220.5 V.
    auto dipOrSwell = [](int i) {
        if (i >= 80 && i < 105)
            return 142.0 + 3.0 * Noise(21, unsigned(i));
        if (i >= 200 && i < 212)
            return 251.0 + 1.5 * Noise(22, unsigned(i));
        return 220.5 + 0.4 * Noise(23, unsigned(i));
    };
    r.series[{MeasureId::kVoltageRms, 0}] = Series(n, dipOrSwell);
    // The current rises from 14 A to 17 A during the dip.
    r.series[{MeasureId::kCurrentRms, 0}] = Series(n, [](int i) { return (i >= 80 && i < 105 ? 17.0 : 14.0) + 0.3 * Noise(24, unsigned(i)); });
    for (int p = 1; p < 3; ++p) {
        r.series[{MeasureId::kVoltageRms, p}] = Series(n, [p](int i) { return 0.2 + 0.05 * Noise(25 + unsigned(p), unsigned(i)); });
        r.series[{MeasureId::kCurrentRms, p}] = Series(n, [](int) { return 0.0; });
    }
    r.series[{MeasureId::kVoltageRms, 3}] = Series(n, [](int i) { return 0.5 + 0.05 * Noise(28, unsigned(i)); });
    // Reads the phase 0 current stored above, so that line must come first.
    r.series[{MeasureId::kCurrentRms, 3}] = Series(n, [&](int i) { return r.series[{MeasureId::kCurrentRms, 0}][i] * 0.98; });
    // The first two events carry the dip and swell levels seen in the curve; event times are
    // seconds after kStart.
    r.events = {
        {0, 27, 141.6f, kStart + 36000, 2500},
        {0, 28, 252.3f, kStart + 36420, 200},
        {0, 27, 181.0f, kStart + 40210, 80},
    };
    SetScreen(r, CurvesScreen(r, 1, 1, 0, n));
    return r;
}

// Per cent of the fundamental at harmonic order `order` for a supply and a load of rectifiers.
double VoltagePercent(int order)
{
    // Indexed by order; only odd orders below 14 read the table (order 5 gives 3.0 %). Odd orders
    // from 15 up fall as 8 / order, 0.53 % at 15, and even orders are 0.1 / order.
    static const double odd[] = {0, 0, 0, 2.5, 0, 3.0, 0, 1.8, 0, 0.6, 0, 1.0, 0, 0.7};
    if (order % 2 == 0)
        return 0.1 / order;
    return order < 14 ? odd[order] : 8.0 / order;
}

double CurrentPercent(int order)
{
    static const double odd[] = {0, 0, 0, 22, 0, 14, 0, 8, 0, 3.5, 0, 4.0, 0, 2.5};
    if (order % 2 == 0)
        return 0.5 / order;
    // Above 13, odd orders fall with the square of the order: order 15 gives 60 / 225 = 0.27 %.
    return order < 14 ? odd[order] : 60.0 / (double(order) * order);
}

Kls8000HarmonicChannel Spectrum(double fundamental, const std::function<double(int)>& percent, double dc, unsigned seed)
{
    Kls8000HarmonicChannel channel;
    double sum = dc * dc;
    // 100 orders, each with a harmonic at order times 60.01 Hz and an inter-harmonic 30 Hz above
    // it.
    for (int k = 0; k < 100; ++k) {
        const int order = k + 1;
        // Order 1 is the fundamental itself; the others are that percentage of it, so order 3 of a
        // 38 A current with 22 % is 8.36 A.
        const double amplitude = order == 1 ? fundamental : fundamental * percent(order) / 100.0;
        sum += amplitude * amplitude;
        channel.harmonic.amplitude.push_back(float(amplitude));
        channel.harmonic.frequency.push_back(float(60.01 * order));
        // std::remainder brings the angle into [-180, 180].
        channel.harmonic.angle.push_back(float(std::remainder(order * 37.0 + 90.0 * Noise(seed, unsigned(k)), 360.0)));
        // Inter-harmonic amplitudes are fundamental * 0.004 / (order + 9): 0.088 at order 1 for
        // 220 V.
        channel.interHarmonic.amplitude.push_back(float(fundamental * 0.0004 * 10.0 / (order + 9)));
        channel.interHarmonic.frequency.push_back(float(60.01 * order + 30.0));
        channel.interHarmonic.angle.push_back(float(180.0 * Noise(seed + 1, unsigned(k))));
    }
    // The RMS value adds the squares of the DC part and the 100 harmonics; inter-harmonics are
    // left out.
    channel.rms = float(std::sqrt(sum));
    channel.dc = float(dc);
    return channel;
}

Kls8000Recording Harmonics()
{
    Kls8000Recording r = Base(0x04, kWye);
    for (int p = 0; p < 3; ++p) {
        r.voltageHarmonics[std::size_t(p)] = Spectrum(220.0 + kVoltageOffset[p], VoltagePercent, 0.15, 31 + unsigned(p));
        r.currentHarmonics[std::size_t(p)] = Spectrum(38.0 * kLoadShare[p], CurrentPercent, 0.05, 41 + unsigned(p));
    }
    // The neutral voltage carries triplen orders at 40 / order % and the rest at 2 % of its 0.9 V
    // fundamental.
    r.voltageHarmonics[3] = Spectrum(0.9, [](int order) { return order % 3 == 0 ? 40.0 / order : 2.0; }, 0.01, 35);
    // The triplen currents of the three phases add up in the neutral.
    r.currentHarmonics[3] = Spectrum(4.5, [](int order) { return order % 3 == 0 ? 3 * 38.0 * CurrentPercent(order) / 4.5 : 1.0; }, 0.02, 45);
    Kls8000Screen screen;
    screen.panel = Kls8000Screen::Panel::Bars;
    // The bars take indices 1 to 24, that is orders 2 to 25 of the first phase's current.
    screen.curves.emplace_back(r.currentHarmonics[0].harmonic.amplitude.begin() + 1,
                               r.currentHarmonics[0].harmonic.amplitude.begin() + 25);
    for (int p = 0; p < 3; ++p)
        screen.readings.push_back(r.currentHarmonics[std::size_t(p)].rms);
    SetScreen(r, screen);
    return r;
}

// Three switching transients on a three-wire supply, ten cycles of 60 samples each.
Kls8000Recording Transients()
{
    // Each transient has its own series number, 5001 + t, with one channel per phase and zeros in
    // channel 3.
    Kls8000Recording r = Base(0x05, kIt);
    const int starts[] = {140, 333, 470};
    for (int t = 0; t < 3; ++t) {
        for (int p = 0; p < 3; ++p) {
            r.series[{5001 + t, p}] = Series(600, [&](int i) {
                double v = 311.0 * std::sin(2 * kPi * i / 60.0 - p * 2 * kPi / 3);
                // Only phase t gets the burst, starting at its own sample: an oscillation seven
                // samples long whose amplitude decays with a time constant of 12 samples.
                if (p == t && i >= starts[t])
                    v += 420.0 * std::exp(-(i - starts[t]) / 12.0) * std::sin(2 * kPi * (i - starts[t]) / 7.0);
                return v + 0.8 * Noise(51 + unsigned(t), unsigned(i));
            });
        }
        r.series[{5001 + t, 3}] = Series(600, [](int) { return 0.0; });
    }
    // The screen shows samples 100 to 219, two cycles, of the first transient, with RMS readouts.
    SetScreen(r, CurvesScreen(r, 5001, 3, 100, 120, true));
    return r;
}

Kls8000Recording PowerEnergy()
{
    Kls8000Recording r = Base(0x06, kWye);
    constexpr int n = 600;
    // The system sums start at zero and each phase's values are added to them step by step.
    std::vector<float> totals[5]; // P, S, Q, TPF, tan phi of the system
    for (auto& total : totals)
        total.assign(n, 0.0f);
    for (int p = 0; p < 3; ++p) {
        std::vector<float> v, a, active, apparent, reactive, tpf, dpf, tangent;
        for (int i = 0; i < n; ++i) {
            const double day = i / double(n);
            const double volts = PhaseVoltage(p, day, unsigned(i));
            const double amps = PhaseCurrent(p, day, unsigned(i));
            // Example with 220 V, 40 A and a load of 0.6: S = 8.8 kVA, the displacement factor is
            // 0.90, the true factor 0.873, P = 7.68 kW and Q = 4.29 kvar.
            const double displacement = 0.93 - 0.05 * Load(day);
            const double truePf = displacement * 0.97;
            const double s = volts * amps / 1000.0;
            const double pw = s * truePf;
            // The true factor is always below 1, so S² - P² stays positive.
            const double q = std::sqrt(s * s - pw * pw);
            v.push_back(float(volts));
            a.push_back(float(amps));
            active.push_back(float(pw));
            apparent.push_back(float(s));
            reactive.push_back(float(q));
            tpf.push_back(float(truePf));
            dpf.push_back(float(displacement));
            tangent.push_back(float(q / pw));
            totals[0][std::size_t(i)] += float(pw);
            totals[1][std::size_t(i)] += float(s);
            totals[2][std::size_t(i)] += float(q);
        }
        r.series[{MeasureId::kActivePower, p}] = active;
        r.series[{MeasureId::kApparentPower, p}] = apparent;
        r.series[{MeasureId::kReactivePower, p}] = reactive;
        r.series[{MeasureId::kTruePowerFactor, p}] = tpf;
        r.series[{MeasureId::kDisplacementPowerFactor, p}] = dpf;
        r.series[{MeasureId::kTangentPhi, p}] = tangent;
        r.series[{MeasureId::kVoltageRms, p}] = v;
        r.series[{MeasureId::kCurrentRms, p}] = a;
        r.parameters[{ParameterId::kPowerVoltageRms, p}] = Mean(v);
        r.parameters[{ParameterId::kPowerCurrentRms, p}] = Mean(a);
        // The series cover one day, so the mean power in kW times 24 h gives the energy in kWh.
        r.parameters[{ParameterId::kActiveEnergy, p}] = Mean(active) * 24.0; // one day
        r.parameters[{ParameterId::kReactiveEnergy, p}] = Mean(reactive) * 24.0;
        r.parameters[{ParameterId::kApparentEnergy, p}] = Mean(apparent) * 24.0;
        r.parameters[{ParameterId::kActivePower, p}] = Mean(active);
        r.parameters[{ParameterId::kReactivePower, p}] = Mean(reactive);
        r.parameters[{ParameterId::kApparentPower, p}] = Mean(apparent);
        r.parameters[{ParameterId::kKls8000Unnamed, p}] = Mean(tpf);
    }
    for (int i = 0; i < n; ++i) {
        // The system factor and tangent come from the summed powers, not from averaging the
        // phases' factors.
        totals[3][std::size_t(i)] = totals[0][std::size_t(i)] / totals[1][std::size_t(i)];
        totals[4][std::size_t(i)] = totals[2][std::size_t(i)] / totals[0][std::size_t(i)];
    }
    r.series[{MeasureId::kActivePower, 4}] = totals[0];
    r.series[{MeasureId::kApparentPower, 4}] = totals[1];
    r.series[{MeasureId::kReactivePower, 4}] = totals[2];
    r.series[{MeasureId::kTruePowerFactor, 4}] = totals[3];
    r.series[{MeasureId::kTangentPhi, 4}] = totals[4];
    // Each listed parameter gets, in channel 4, the sum of its three phase values filled in by the
    // loop above.
    for (int id : {79, 80, 81, 95, 96, 97})
        r.parameters[{id, 4}] = r.parameters[{id, 0}] + r.parameters[{id, 1}] + r.parameters[{id, 2}];
    SetScreen(r, CurvesScreen(r, 9, 3, 0, n));
    return r;
}

// A motor start: the current jumps to six times its running value and decays.
Kls8000Recording Inrush()
{
    // Before step 100 the motor draws 0.5 A; at step 100 the current jumps to 180 A times the
    // phase share (171 A on phase 0), decaying towards 30 A with a time constant of 60 steps,
    // while the voltage sags by 14 V and recovers with a time constant of 80 steps.
    Kls8000Recording r = Base(0x07, kIt);
    constexpr int n = 600;
    for (int p = 0; p < 3; ++p) {
        r.series[{MeasureId::kVoltageRms, p}] = Series(n, [p](int i) {
            const double sag = i >= 100 ? 14.0 * std::exp(-(i - 100) / 80.0) : 0.0;
            return 220.0 + kVoltageOffset[p] - sag + 0.3 * Noise(61 + unsigned(p), unsigned(i));
        });
        r.series[{MeasureId::kCurrentRms, p}] = Series(n, [p](int i) {
            if (i < 100)
                return 0.5 + 0.05 * Noise(64, unsigned(i));
            return (30.0 + 150.0 * std::exp(-(i - 100) / 60.0)) * (0.95 + 0.05 * p) + 0.6 * Noise(65 + unsigned(p), unsigned(i));
        });
        const auto& current = r.series[{MeasureId::kCurrentRms, p}];
        // The event carries the highest current of that phase's series just stored.
        r.events.push_back({p, 33, *std::max_element(current.begin(), current.end()), kStart + 8 * 3600, 1800});
    }
    SetScreen(r, CurvesScreen(r, 5, 3, 0, n));
    return r;
}

Kls8000Recording Unbalance()
{
    Kls8000Recording r = Base(0x08, kWye);
    // Parameters only; the recording has no series.
    r.parameters = {
        {{70, 4}, 60.01}, {{71, 4}, 0.8},  {{72, 4}, 0.3},  {{73, 4}, 6.5},  {{74, 4}, 4.1},
        {{68, 0}, 219.6}, {{68, 1}, 221.3}, {{68, 2}, 218.9}, {{68, 3}, 0.9},
        {{69, 0}, 32.1},  {{69, 1}, 28.4},  {{69, 2}, 35.6},  {{69, 3}, 6.2},
        {{75, 0}, 0.0},   {{75, 1}, -120.3}, {{75, 2}, 119.6}, {{75, 3}, 12.5},
        {{76, 0}, -18.2}, {{76, 1}, -141.0}, {{76, 2}, 97.5}, {{76, 3}, 160.4},
    };
    Kls8000Screen screen;
    screen.panel = Kls8000Screen::Panel::Bars;
    // The bars repeat the values stored under parameter 69 and the readouts those under 68.
    screen.curves.push_back({32.1f, 28.4f, 35.6f, 6.2f});
    screen.readings = {219.6, 221.3, 218.9, 0.9};
    SetScreen(r, screen);
    return r;
}

// Flicker on a single-phase supply: Pst over one minute for ten hours, with a welder at work.
Kls8000Recording Flicker()
{
    Kls8000Recording r = Base(0x09, kSinglePhase);
    constexpr int n = 600;
    // 0.35 plus 0 to 0.08 of noise, with 0.9 more during steps 240 to 269 while the welder runs.
    r.series[{MeasureId::kFlicker, 0}] = Series(n, [](int i) {
        const double welder = (i >= 240 && i < 270) ? 0.9 : 0.0;
        return 0.35 + welder + 0.08 * std::fabs(Noise(71, unsigned(i)));
    });
    r.parameters = {{{99, 0}, 0.41}, {{100, 0}, 0.52}, {{101, 0}, 0.61}};
    // The unused phases of a single-phase supply still get zero series and zero parameters.
    for (int p = 1; p < 3; ++p) {
        r.series[{MeasureId::kFlicker, p}] = Series(n, [](int) { return 0.0; });
        for (int id : {99, 100, 101})
            r.parameters[{id, p}] = 0.0;
    }
    SetScreen(r, CurvesScreen(r, 19, 1, 0, n));
    return r;
}

// Scope on a three-wire delta: ten cycles of the line-to-line voltages and the line currents.
Kls8000Recording Scope()
{
    Kls8000Recording r = Base(0x0B, kDelta);
    for (int p = 0; p < 3; ++p) {
        const double shift = -p * 2 * kPi / 3;
        // 311 V peak with 3 % fifth harmonic; the currents lag by 25 degrees and carry 25 % third
        // and 12 % fifth.
        r.series[{MeasureId::kVoltageTrend, p}] = Series(600, [&](int i) {
            const double theta = 2 * kPi * i / 60.0 + shift;
            return 311.0 * (std::sin(theta) + 0.03 * std::sin(5 * theta));
        });
        r.series[{MeasureId::kCurrentTrend, p}] = Series(600, [&](int i) {
            const double theta = 2 * kPi * i / 60.0 + shift - 25.0 * kPi / 180.0;
            return 45.0 * kSqrt2 * (std::sin(theta) + 0.25 * std::sin(3 * theta) + 0.12 * std::sin(5 * theta));
        });
        // The RMS parameters are computed from the stored waveforms, so readout and curve agree.
        r.parameters[{ParameterId::kVoltageRms, p}] = Rms(r.series[{MeasureId::kVoltageTrend, p}]);
        r.parameters[{ParameterId::kCurrentRms, p}] = Rms(r.series[{MeasureId::kCurrentTrend, p}]);
    }
    // Channel 3 of the series numbered 34 and 35 is filled with zeros.
    for (int id : {34, 35})
        r.series[{id, 3}] = Series(600, [](int) { return 0.0; });
    r.parameters[{ParameterId::kFrequency, 4}] = 59.98;
    SetScreen(r, CurvesScreen(r, 34, 3, 0, 120, true));
    return r;
}

// A week of ten-minute values for a compliance report.
Kls8000Recording Monitor()
{
    Kls8000Recording r = Base(0x14, kWye);
    // 1008 ten-minute steps are 7 days of 144 steps, so monitorEnd lies 604800 s after the start.
    constexpr int n = 1008;
    constexpr int perDay = 144;
    r.monitorStart = kStart;
    r.monitorEnd = kStart + n * 600;
    for (int p = 0; p < 3; ++p) {
        // i / perDay runs from 0 to 7, and Load keeps only the fraction of the day.
        const auto v = Series(n, [p](int i) { return PhaseVoltage(p, i / double(perDay), unsigned(i)); });
        r.series[{MeasureId::kVoltageRms, p}] = v;
        r.series[{MeasureId::kVoltageThd, p}] = Series(n, [p](int i) { return 2.5 + 1.2 * Load(i / double(perDay)) + 0.1 * p + 0.1 * Noise(81, unsigned(i)); });
        r.series[{MeasureId::kFlicker, p}] = Series(n, [p](int i) {
            // A burst on every 331st step from step 17: steps 17, 348 and 679.
            const double burst = (i % 331 == 17) ? 0.8 : 0.0;
            return 0.35 + 0.1 * std::fabs(Noise(82 + unsigned(p), unsigned(i))) + burst;
        });
        // The extremes of the voltage series just built become the maximum and minimum voltage
        // parameters.
        const auto [low, high] = std::minmax_element(v.begin(), v.end());
        r.parameters[{ParameterId::kFullMaximumVoltage, p}] = *high;
        r.parameters[{ParameterId::kFullMinimumVoltage, p}] = *low;
        r.parameters[{ParameterId::kAdjustableVoltageDeviation, p}] = 0.0;
        r.parameters[{ParameterId::kAdjustableVoltageDeviationPercent, p}] = 0.99 - 0.01 * p;
        r.parameters[{ParameterId::kFullVoltageDeviationPercent, p}] = 0.4 + 0.1 * p;
        // Parameters 12 and 37 each start a run: the first number holds 3.4 times the scale and
        // the next 24 hold orders 2 to 25, so 14 is order 3 at 2.5 and 39 the same order at 3.25.
        for (auto [thd, scale] : {std::pair{12, 1.0}, {37, 1.3}}) {
            r.parameters[{thd, p}] = 3.4 * scale;
            for (int order = 2; order <= 25; ++order)
                r.parameters[{thd + order - 1, p}] = VoltagePercent(order) * scale;
        }
        r.parameters[{ParameterId::kAdjustableFlickerPlt, p}] = 98.5 - p;
        r.parameters[{ParameterId::kFullFlickerPlt, p}] = 100.0;
        r.parameters[{ParameterId::kRapidVoltageChangeCount, p}] = p == 1 ? 0 : 1;
    }
    r.series[{MeasureId::kUnbalance, 4}] = Series(n, [](int i) { return 0.6 + 0.4 * Load(i / double(perDay)) + 0.05 * Noise(85, unsigned(i)); });
    r.series[{MeasureId::kFrequency, 4}] = Series(n, [](int i) { return 60.0 + 0.02 * std::sin(2 * kPi * i / 37.0) + 0.01 * Noise(86, unsigned(i)); });
    const auto& frequency = r.series[{MeasureId::kFrequency, 4}];
    // The frequency parameters take their extremes from the series above.
    const auto [fLow, fHigh] = std::minmax_element(frequency.begin(), frequency.end());
    r.parameters[{ParameterId::kAdjustableFrequencyDeviation, 4}] = 0.03;
    r.parameters[{ParameterId::kAdjustableFrequencyDeviationPercent, 4}] = 0.05;
    r.parameters[{ParameterId::kFullFrequencyDeviationPercent, 4}] = 0.08;
    r.parameters[{ParameterId::kFullMaximumFrequency, 4}] = *fHigh;
    r.parameters[{ParameterId::kFullMinimumFrequency, 4}] = *fLow;
    r.parameters[{ParameterId::kAdjustableUnbalancePercent, 4}] = 1.1;
    r.parameters[{ParameterId::kFullUnbalancePercent, 4}] = 1.4;
    r.parameters[{ParameterId::kDipsCount, 4}] = 3;
    r.parameters[{ParameterId::kSwellCount, 4}] = 1;
    r.parameters[{ParameterId::kInterruptionsCount, 4}] = 1;
    constexpr std::int32_t day = 86400;
    r.events = {
        {0, 27, 168.2f, kStart + day + 30125, 420},    {1, 27, 181.7f, kStart + 2 * day + 61210, 160},
        {2, 27, 151.0f, kStart + 4 * day + 3600, 1250}, {1, 28, 243.9f, kStart + 3 * day + 12000, 300},
        {0, 29, 0.0f, kStart + 5 * day + 44100, 95000}, {0, 30, 9.4f, kStart + day + 7000, 0},
        {2, 30, 8.1f, kStart + 6 * day + 50000, 0},
    };
    // The screen shows the first two days of the three phase curves.
    SetScreen(r, CurvesScreen(r, 1, 3, 0, 2 * perDay));
    return r;
}

} // namespace

QStringList WriteKls8000Samples(const QString& folder)
{
    // Each file name is paired with the function that builds its recording.
    const std::pair<const char*, Kls8000Recording (*)()> samples[] = {
        {"kls8000_volt_ampere_hertz.pqa", VoltAmpereHertz},
        {"kls8000_dip_swell.pqa", DipSwell},
        {"kls8000_harmonics.pqa", Harmonics},
        {"kls8000_transients.pqa", Transients},
        {"kls8000_power_energy.pqa", PowerEnergy},
        {"kls8000_inrush.pqa", Inrush},
        {"kls8000_unbalance.pqa", Unbalance},
        {"kls8000_flicker.pqa", Flicker},
        {"kls8000_scope.pqa", Scope},
        {"kls8000_monitor.pqa", Monitor},
    };
    QStringList written;
    const QDir dir(folder);
    for (const auto& [name, make] : samples) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        WriteKls8000File(path, make());
        written << path;
    }
    // Paths come back in the order of the table.
    return written;
}
