// Every KLS8000 record type written by the fixture writer and read back, compared field by field:
// measurement and phase order, samples, parameters (ids, phases, kinds, values) and events.
#include "kls8000_test_helpers.h"
#include "model/ids.h"

#include "import/kls8000/kls8000_reader.h"
#include "model/datetime.h"

#include <cmath>
#include <set>

namespace {

using namespace kls8000_test;

using IdPhases = std::vector<std::pair<int, std::vector<int>>>;

// One analyzer wiring and what the recording's system info must report for it: the wiring name,
// the naming kind, one phase per entry in `lines`, and whether there is a neutral.
struct Wiring {
    std::int32_t code;
    int wiringName;
    int namingKind;
    std::vector<int> lines;
    bool neutral;
};

// The analyzer's wirings, numbered from 1.
const Wiring kWirings[] = {
    {1, 0, 1, {0, 1, 2}, true}, {2, 1, 2, {0, 1, 2}, false}, {3, 2, 1, {0}, true},        {4, 3, 2, {0, 1, 2}, false},
    {5, 4, 1, {0, 1}, true},    {6, 5, 2, {0}, false},       {7, 6, 1, {0, 1, 2}, true}, {8, 7, 2, {0, 1, 2}, false},
    {9, 8, 1, {0, 1, 2}, true}, {10, 9, 2, {0, 1, 2}, false},
};

// Indexes kWirings by code - 1, so the code must be between 1 and 10; the table has no entry for
// any other code.
const Wiring& WiringOf(std::int32_t code)
{
    return kWirings[code - 1];
}

// Takes the vector by value, so the caller's copy is left unchanged. For example, Plus({0, 1, 2},
// true, 3) gives {0, 1, 2, 3}, and with add false it gives {0, 1, 2}.
std::vector<int> Plus(std::vector<int> phases, bool add, int phase)
{
    if (add)
        phases.push_back(phase);
    return phases;
}

// `measurements` and `parameters` list ids in the order the recording must present them, each with
// its phases in order. Ids in `integerParameters` must come back as VIntParameter; all other
// parameters must come back as VDoubleParameter.
struct Expected {
    IdPhases measurements;
    IdPhases parameters;
    std::set<int> integerParameters;
};

// What each record type yields, in order, for a wiring.
Expected ExpectedFor(std::uint32_t type, const Wiring& w)
{
    // Worked example for wiring 6 (lines {0}, no neutral): withNeutral is {0}, withSystem is {0}
    // and allLines is {0, 1, 2}. For wiring 1 these are {0,1,2,3}, {0,1,2,4} and {0,1,2,3}.
    const std::vector<int> lines = w.lines;
    const std::vector<int> withNeutral = Plus(lines, w.neutral, 3);
    const std::vector<int> withSystem = Plus(lines, w.neutral, 4);
    const std::vector<int> allLines = Plus({0, 1, 2}, w.neutral, 3);
    Expected e;
    switch (type) {
    case 0x02:
        for (int m : {1, 3, 4, 5, 7, 8})
            e.measurements.push_back({m, withNeutral});
        // Measurement 18 appears only at phase 4, whatever the wiring.
        e.measurements.push_back({18, {4}});
        break;
    case 0x03:
    case 0x07:
        // Types 0x03 and 0x07 report all three lines even for a single-line wiring; only the
        // neutral depends on the wiring.
        e.measurements = {{1, allLines}, {5, allLines}};
        break;
    case 0x04:
        for (int m = 22; m <= 33; ++m)
            e.measurements.push_back({m, withNeutral});
        for (int m = 50001; m <= 50008; ++m)
            e.measurements.push_back({m, withNeutral});
        for (int id : {87, 88, 84, 85, 93, 94, 89, 91, 90, 92})
            e.parameters.push_back({id, withNeutral});
        break;
    case 0x05:
        e.measurements = {{5001, withNeutral}, {5002, withNeutral}};
        break;
    case 0x06:
        // Phase 4 (withSystem) appears only for some ids. Measurements 13, 1 and 5 are reported
        // per line only.
        e.measurements = {{9, withSystem}, {10, withSystem}, {11, withSystem}, {12, withSystem},
                          {13, lines},      {1, lines},       {5, lines},       {50009, withSystem}};
        e.parameters = {{84, lines},      {85, lines},      {102, lines},     {79, withSystem}, {80, withSystem},
                        {81, withSystem}, {95, withSystem}, {96, withSystem}, {97, withSystem}};
        break;
    case 0x08:
        // Five parameters at phase 4 come first, in this order, and then four per line plus the
        // neutral.
        e.parameters = {{71, {4}}, {72, {4}}, {73, {4}}, {74, {4}}, {70, {4}},
                        {68, withNeutral}, {69, withNeutral}, {75, withNeutral}, {76, withNeutral}};
        break;
    case 0x09:
        e.measurements = {{19, lines}};
        e.parameters = {{99, lines}, {100, lines}, {101, lines}};
        break;
    case 0x0B:
        e.measurements = {{34, withNeutral}, {35, withNeutral}};
        e.parameters = {{68, withNeutral}, {69, withNeutral}, {70, {4}}};
        break;
    case 0x14:
        // Every series of the 0x14 type is per line or at phase 4 alone; none includes the
        // neutral.
        e.measurements = {{1, lines}, {20, lines}, {19, lines}, {17, {4}}, {18, {4}}};
        for (int id : {5, 6, 7, 8, 9})
            e.parameters.push_back({id, lines});
        // The loop covers every id from 12 to 63. Ids 10 and 11 are absent here because they are
        // expected only at phase 4, further down.
        for (int id = 12; id <= 63; ++id)
            e.parameters.push_back({id, lines});
        e.parameters.push_back({67, lines});
        for (int id : {0, 1, 2, 3, 4, 10, 11, 64, 65, 66})
            e.parameters.push_back({id, {4}});
        // These four must be integer parameters, so their values are compared with AsInteger
        // instead of as floats.
        e.integerParameters = {64, 65, 66, 67};
        break;
    }
    return e;
}

// Distinct values for every series and parameter, so a value read from the wrong place shows.
std::vector<float> SeriesValues(int measurement, int phase, int count)
{
    // The first value is (measurement % 1000) * 7 + phase * 1013 + 0.25, rising by 0.5 per sample.
    // For measurement 5 at phase 1 this gives 35 + 1013 + 0.25 = 1048.25, then 1048.75, and so on.
    return Ramp(count, float(measurement % 1000) * 7.0f + float(phase) * 1013.0f + 0.25f);
}

// Writes one series of `count` samples for every combination of id and phase.
void AddSeries(Kls8000Recording& r, std::initializer_list<int> ids, std::vector<int> phases, int count)
{
    for (int id : ids)
        for (int p : phases)
            r.series[{id, p}] = SeriesValues(id, p, count);
}

// The value is id * 0.5 + phase * 100 + 0.25. For id 84 at phase 2 that is 42 + 200 + 0.25 =
// 242.25.
void AddParameters(Kls8000Recording& r, std::initializer_list<int> ids, std::vector<int> phases)
{
    for (int id : ids)
        for (int p : phases)
            r.parameters[{id, p}] = id * 0.5 + p * 100.0 + 0.25;
}

// Builds 100 bins. For bin k, the amplitude is scale / (k + 1) + shift, the frequency is 60 * (k +
// 1) + shift and the angle is k - 50 + shift. With scale 220 and shift 1, bin 0 gives 221, 61 and
// -49.
Kls8000Spectrum SpectrumValues(float scale, float shift)
{
    Kls8000Spectrum s;
    for (int k = 0; k < 100; ++k) {
        s.amplitude.push_back(scale / float(k + 1) + shift);
        s.frequency.push_back(60.0f * float(k + 1) + shift);
        s.angle.push_back(float(k) - 50.0f + shift);
    }
    return s;
}

// A description that fills every place the layout has, read or not by this wiring.
Kls8000Recording Describe(std::uint32_t type, std::int32_t wiring)
{
    Kls8000Recording r = Base(type, wiring);
    const bool neutral = WiringOf(wiring).neutral;
    const std::vector<Kls8000Event> events = {
        {0, 27, 150.5f, 1700003600, 2500}, {2, 28, 250.25f, 1700007261, 1000}, {1, 33, 180.0f, 1700010000, 80}};
    switch (type) {
    case 0x02:
        // All four phases 0 to 3 are written even for wirings with one line or no neutral. The
        // reader must pick only the phases of the wiring.
        AddSeries(r, {1, 3, 4, 5, 7, 8}, {0, 1, 2, 3}, 37);
        AddSeries(r, {18}, {4}, 37);
        break;
    case 0x03:
    case 0x07:
        AddSeries(r, {1, 5}, Plus({0, 1, 2}, neutral, 3), 20);
        r.events = events;
        break;
    case 0x04:
        for (int c = 0; c < 4; ++c) {
            Kls8000HarmonicChannel& v = r.voltageHarmonics[std::size_t(c)];
            // Each of the four channels is offset by c, so that a value taken from the wrong
            // channel no longer matches.
            v = {230.0f + float(c), 0.5f + float(c), SpectrumValues(220.0f, float(c)), SpectrumValues(2.0f, float(c) + 0.5f)};
            Kls8000HarmonicChannel& a = r.currentHarmonics[std::size_t(c)];
            a = {40.0f + float(c), 0.1f * float(c + 1), SpectrumValues(38.0f, float(c) * 2.0f), SpectrumValues(0.5f, float(c))};
        }
        break;
    case 0x05:
        AddSeries(r, {5001, 5002}, {0, 1, 2, 3}, 600);
        break;
    case 0x06:
        // Phase 4 is used for the system column and no neutral series is written for this type,
        // matching withSystem in ExpectedFor.
        AddSeries(r, {9, 10, 11, 12, 50009}, {0, 1, 2, 4}, 45);
        AddSeries(r, {13, 1, 5}, {0, 1, 2}, 45);
        AddParameters(r, {84, 85, 102, 79, 80, 81, 95, 96, 97}, {0, 1, 2});
        AddParameters(r, {79, 80, 81, 95, 96, 97}, {4});
        break;
    case 0x08:
        AddParameters(r, {70, 71, 72, 73, 74}, {4});
        AddParameters(r, {68, 69, 75, 76}, {0, 1, 2, 3});
        break;
    case 0x09:
        AddSeries(r, {19}, {0, 1, 2}, 33);
        AddParameters(r, {99, 100, 101}, {0, 1, 2});
        break;
    case 0x0B:
        AddSeries(r, {34, 35}, {0, 1, 2, 3}, 600);
        AddParameters(r, {68, 69}, {0, 1, 2, 3});
        AddParameters(r, {70}, {4});
        break;
    case 0x14: {
        // A different count in each trend block, so that a count read from the wrong block shows.
        int count = 50;
        for (int id : {1, 20, 19})
            AddSeries(r, {id}, {0, 1, 2}, count++);
        AddSeries(r, {17}, {4}, count++);
        AddSeries(r, {18}, {4}, count++);
        // Ids 10 and 11 are skipped here because the reader reports them only at phase 4, where
        // the next statements set them.
        for (int id = 5; id <= 63; ++id)
            if (id < 10 || id >= 12)
                AddParameters(r, {id}, {0, 1, 2});
        for (int p = 0; p < 3; ++p)
            r.parameters[{ParameterId::kRapidVoltageChangeCount, p}] = 7 + p;
        AddParameters(r, {0, 1, 2, 3, 4, 10, 11}, {4});
        r.parameters[{ParameterId::kDipsCount, 4}] = 3;
        // A negative count and a large count check that integer values come back unchanged through
        // AsInteger.
        r.parameters[{ParameterId::kSwellCount, 4}] = -2;
        r.parameters[{ParameterId::kInterruptionsCount, 4}] = 123456;
        // Only the 0x14 type takes its start and end from these two fields. Every other type uses
        // `start` and reports an end of 0.
        r.monitorStart = 1700000600;
        r.monitorEnd = 1700604800;
        r.events = events;
        break;
    }
    }
    return r;
}

// Returns a / b * 100 and turns only NaN into 0. A 0/0 case gives 0, while a nonzero value divided
// by 0 stays infinite.
float Ratio(float a, float b)
{
    const float r = a / b * 100.0f;
    return std::isnan(r) ? 0.0f : r;
}

// The series and parameters the harmonics type derives from its spectra, computed in single
// precision from the description.
void DeriveHarmonics(const Kls8000Recording& r, int phase, std::map<std::pair<int, int>, std::vector<float>>& series,
                     std::map<std::pair<int, int>, double>& parameters)
{
    const Kls8000HarmonicChannel& v = r.voltageHarmonics[std::size_t(phase)];
    const Kls8000HarmonicChannel& a = r.currentHarmonics[std::size_t(phase)];
    int id = 22;
    // The numbering runs 22, 23 and 24 for the amplitude, frequency and angle of the voltage
    // harmonics, then 25 to 27 for the voltage interharmonics, 28 to 30 for the current harmonics
    // and 31 to 33 for the current interharmonics.
    for (const Kls8000Spectrum* s : {&v.harmonic, &v.interHarmonic, &a.harmonic, &a.interHarmonic})
        for (const std::vector<float>* part : {&s->amplitude, &s->frequency, &s->angle})
            series[{id++, phase}] = *part;
    auto ratios = [](const std::vector<float>& amplitudes, float reference) {
        std::vector<float> out;
        for (float x : amplitudes)
            out.push_back(Ratio(x, reference));
        return out;
    };
    // The fundamental is bin 0 of the harmonic amplitudes. For voltage phase 0,
    // SpectrumValues(220, 0) makes it 220.
    const float vh0 = v.harmonic.amplitude[0];
    const float ih0 = a.harmonic.amplitude[0];
    series[{MeasureId::kVoltageHarmonicPercentOfRms, phase}] = ratios(v.harmonic.amplitude, v.rms);
    series[{MeasureId::kVoltageHarmonicPercentOfFundamental, phase}] = ratios(v.harmonic.amplitude, vh0);
    series[{MeasureId::kVoltageInterHarmonicPercentOfRms, phase}] = ratios(v.interHarmonic.amplitude, v.rms);
    series[{MeasureId::kVoltageInterHarmonicPercentOfFundamental, phase}] = ratios(v.interHarmonic.amplitude, vh0);
    series[{MeasureId::kCurrentHarmonicPercentOfRms, phase}] = ratios(a.harmonic.amplitude, a.rms);
    series[{MeasureId::kCurrentHarmonicPercentOfFundamental, phase}] = ratios(a.harmonic.amplitude, ih0);
    series[{MeasureId::kCurrentInterHarmonicPercentOfRms, phase}] = ratios(a.interHarmonic.amplitude, a.rms);
    series[{MeasureId::kCurrentInterHarmonicPercentOfFundamental, phase}] = ratios(a.interHarmonic.amplitude, ih0);
    // THD is the square root of the sum of squares of bins 1 and up, divided by bin 0, times 100,
    // all in float. It does not go through Ratio, so a NaN is not replaced here.
    auto thd = [](const std::vector<float>& amplitudes) {
        float sum = 0.0f;
        for (std::size_t k = 1; k < amplitudes.size(); ++k)
            sum += amplitudes[k] * amplitudes[k];
        return std::sqrt(sum) / amplitudes[0] * 100.0f;
    };
    parameters[{ParameterId::kPowerVoltageRms, phase}] = v.rms;
    parameters[{ParameterId::kPowerCurrentRms, phase}] = a.rms;
    parameters[{ParameterId::kVoltageDc, phase}] = v.dc;
    parameters[{ParameterId::kCurrentDc, phase}] = a.dc;
    parameters[{ParameterId::kVoltageThd, phase}] = thd(v.harmonic.amplitude);
    parameters[{ParameterId::kCurrentThd, phase}] = thd(a.harmonic.amplitude);
    parameters[{ParameterId::kVoltageDcPercentOfRms, phase}] = Ratio(v.dc, v.rms);
    parameters[{ParameterId::kVoltageDcPercentOfFundamental, phase}] = Ratio(v.dc, vh0);
    parameters[{ParameterId::kCurrentDcPercentOfRms, phase}] = Ratio(a.dc, a.rms);
    parameters[{ParameterId::kCurrentDcPercentOfFundamental, phase}] = Ratio(a.dc, ih0);
}

std::vector<int> IdsOf(const IdPhases& list)
{
    std::vector<int> ids;
    for (const auto& [id, phases] : list)
        ids.push_back(id);
    return ids;
}

::testing::AssertionResult SameSamples(const VValues& actual, const std::vector<float>& expected)
{
    if (actual.Count() != int(expected.size()))
        return ::testing::AssertionFailure() << actual.Count() << " samples, expected " << expected.size();
    for (int i = 0; i < actual.Count(); ++i)
        if (!::testing::internal::FloatingPoint<float>(float(actual.Item(i).Value()))
                 .AlmostEquals(::testing::internal::FloatingPoint<float>(expected[std::size_t(i)])))
            return ::testing::AssertionFailure() << "sample " << i << " is " << actual.Item(i).Value() << ", expected "
                                                 << expected[std::size_t(i)];
    return ::testing::AssertionSuccess();
}

struct RoundTripCase {
    const char* name;
    std::uint32_t type;
    std::int32_t wiring;
};

class Kls8000RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(Kls8000RoundTrip, ReadsBackWhatWasWritten)
{
    const RoundTripCase& c = GetParam();
    // WiringOf needs a code from 1 to 10; every case in kRoundTripCases uses one.
    const Wiring& wiring = WiringOf(c.wiring);
    const Kls8000Recording description = Describe(c.type, c.wiring);
    Files files;
    const std::unique_ptr<VPowerQuality> recording = Load(files.Write(QStringLiteral("REC001.PQA"), WriteKls8000(description)));
    ASSERT_TRUE(recording);

    const VSystemInfo& info = recording->SystemInfo();
    EXPECT_EQ(info.wiring, wiring.wiringName);
    EXPECT_EQ(info.namingKind, wiring.namingKind);
    EXPECT_EQ(info.PhaseCount(), int(wiring.lines.size()));
    EXPECT_EQ(info.hasNeutral, wiring.neutral);
    // These three values are the ones Base writes into every description.
    EXPECT_EQ(info.nominalVoltage, 220.0);
    EXPECT_EQ(info.nominalFrequency, 60.0);
    EXPECT_EQ(info.currentClamp, 1000.0);
    EXPECT_EQ(info.dataType, PqaDataTypeName(c.type));
    EXPECT_FALSE(info.dataType.isEmpty());
    const bool monitor = c.type == 0x14;
    // Non-monitor types report their start from `start` and an end of 0.0. The monitor type
    // reports both times from its monitor fields.
    EXPECT_EQ(info.start, VDateTime::FromUnixTime(monitor ? description.monitorStart : description.start));
    EXPECT_EQ(info.end, monitor ? VDateTime::FromUnixTime(description.monitorEnd) : 0.0);
    EXPECT_TRUE(recording->IsBinaryRecording());
    EXPECT_EQ(recording->ReportFlag(), monitor);
    EXPECT_EQ(recording->Model(), VAnalyzerModel::KLS8000);
    // The picture is the 6x4 SmallPng, and its marked pixel must survive the write and the read.
    EXPECT_EQ(recording->ScreenPng().size(), QSize(6, 4));
    EXPECT_EQ(recording->ScreenPng().pixelColor(5, 3), QColor(200, 100, 50));

    const Expected expected = ExpectedFor(c.type, wiring);
    // Copied so that the derived harmonic values can be added without touching the description.
    auto series = description.series;
    auto parameters = description.parameters;
    // Only the harmonics type derives values, and it does so for each line of the wiring and for
    // the neutral when there is one.
    if (c.type == 0x04)
        for (int phase : Plus(wiring.lines, wiring.neutral, 3))
            DeriveHarmonics(description, phase, series, parameters);

    std::vector<int> measurementIds;
    for (int m = 0; m < recording->MeasurementCount(); ++m)
        measurementIds.push_back(recording->Measurement(m).Id());
    // Stops the test on a mismatch, so that index m below always refers to the same id in both
    // lists.
    ASSERT_EQ(measurementIds, IdsOf(expected.measurements));
    for (std::size_t m = 0; m < expected.measurements.size(); ++m) {
        const auto& [id, phases] = expected.measurements[m];
        const VMeasurement& measurement = recording->Measurement(int(m));
        std::vector<int> actualPhases;
        for (int p = 0; p < measurement.PhaseCount(); ++p)
            actualPhases.push_back(measurement.PhaseAt(p).Number());
        ASSERT_EQ(actualPhases, phases) << "measurement " << id;
        for (int p = 0; p < measurement.PhaseCount(); ++p) {
            // series.at throws when the expected key was never written, which gtest reports as an
            // error of this test.
            EXPECT_TRUE(SameSamples(measurement.PhaseAt(p).Average(), series.at({id, phases[std::size_t(p)]})))
                << "measurement " << id << " phase " << phases[std::size_t(p)];
            // Only averages are carried; the minimum and maximum series must stay empty.
            EXPECT_TRUE(measurement.PhaseAt(p).Minimum().IsEmpty());
            EXPECT_TRUE(measurement.PhaseAt(p).Maximum().IsEmpty());
        }
    }

    std::vector<int> parameterIds;
    for (int i = 0; i < recording->ParameterCount(); ++i)
        parameterIds.push_back(recording->Parameter(i).Id());
    ASSERT_EQ(parameterIds, IdsOf(expected.parameters));
    for (std::size_t i = 0; i < expected.parameters.size(); ++i) {
        const auto& [id, phases] = expected.parameters[i];
        const VParameterPhases& values = recording->Parameter(int(i)).Values();
        ASSERT_EQ(values.Count(), int(phases.size())) << "parameter " << id;
        for (int v = 0; v < values.Count(); ++v) {
            const int phase = phases[std::size_t(v)];
            const VParameterValue& value = values.Item(v);
            EXPECT_EQ(value.Phase(), phase) << "parameter " << id;
            const double want = parameters.at({id, phase});
            // An integer parameter is compared with its expected value truncated to qint64. Other
            // parameters are compared as floats with gtest's float tolerance.
            if (expected.integerParameters.count(id)) {
                EXPECT_NE(dynamic_cast<const VIntParameter*>(&value), nullptr) << "parameter " << id;
                EXPECT_EQ(value.AsInteger(), qint64(want)) << "parameter " << id;
            } else {
                EXPECT_NE(dynamic_cast<const VDoubleParameter*>(&value), nullptr) << "parameter " << id;
                EXPECT_FLOAT_EQ(float(value.AsDouble()), float(want)) << "parameter " << id << " phase " << phase;
            }
        }
    }

    // Events must come back in the order they were written, with the same count.
    ASSERT_EQ(recording->EventCount(), int(description.events.size()));
    for (int i = 0; i < recording->EventCount(); ++i) {
        const VEvent& event = recording->Event(i);
        const Kls8000Event& want = description.events[std::size_t(i)];
        EXPECT_EQ(event.Type(), want.type);
        EXPECT_EQ(event.Phase(), want.phase);
        EXPECT_EQ(event.MaximumValue(), want.maximum);
        // The date text is compared with VDateTime's own formatting of the same Unix time, so no
        // format is fixed here.
        EXPECT_EQ(event.DateText().toStdString(), VDateTime::DateTimeToString(VDateTime::FromUnixTime(want.time)).toStdString());
        // The expected text is durationMs / 1000 with up to 15 significant digits plus " Seconds":
        // 2500 gives "2.5 Seconds" and 80 gives "0.08 Seconds".
        EXPECT_EQ(event.StoredDurationText().toStdString(),
                  QString::number(want.durationMs / 1000.0, 'g', 15).toStdString() + " Seconds");
    }
}

// Each type is covered by one or more wiring codes. The first field becomes the test name.
const RoundTripCase kRoundTripCases[] = {
    {"VoltAmpereHertzWye", 0x02, 1},   {"VoltAmpereHertzDelta", 0x02, 4}, {"VoltAmpereHertzOnePhase", 0x02, 6},
    {"DipSwellWye", 0x03, 1},          {"DipSwellOnePhaseNeutral", 0x03, 3}, {"DipSwellOnePhase", 0x03, 6},
    {"HarmonicsWye", 0x04, 1},         {"HarmonicsSplitPhase", 0x04, 5},  {"HarmonicsDelta", 0x04, 4},
    {"TransientsWye", 0x05, 1},        {"TransientsIt", 0x05, 2},         {"PowerEnergyWye", 0x06, 1},
    {"PowerEnergyDelta", 0x06, 4},     {"PowerEnergyOnePhase", 0x06, 3},  {"InrushIt", 0x07, 2},
    {"InrushHighLeg", 0x07, 7},        {"UnbalanceWye", 0x08, 9},         {"UnbalanceDelta", 0x08, 10},
    {"FlickerOnePhase", 0x09, 3},      {"FlickerWye", 0x09, 1},           {"ScopeWye", 0x0B, 1},
    {"ScopeOpenLeg", 0x0B, 8},         {"MonitorWye", 0x14, 1},           {"MonitorSplitPhase", 0x14, 5},
};

INSTANTIATE_TEST_SUITE_P(AllTypes, Kls8000RoundTrip, ::testing::ValuesIn(kRoundTripCases),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

} // namespace
