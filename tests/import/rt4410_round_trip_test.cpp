// Recording description -> .pqa bytes -> RT4410 reader -> recording, compared field by field
// with what the record type's layout says the file holds.
#include "rt4410_fixture.h"
#include "model/ids.h"

#include "import/reader_choice.h"
#include "model/datetime.h"
#include "model/power_quality.h"

#include <cmath>
#include <string>

namespace {

// Which VParameterValue subclass the reader must create for a value, checked by dynamic_cast in
// ReadsWhatTheLayoutHolds.
enum class Kind { Double, Int, Time };
// One expected parameter value. Phase 4 is the number that System and the 0x06 totals use. A NaN
// value must also be NaN in the recording.
struct ExpectedValue {
    int phase;
    Kind kind;
    double value;
};
struct ExpectedParameter {
    int id;
    std::vector<ExpectedValue> values;
};
// Phase numbers in the order the reader must list them; measurements themselves are compared by
// position.
struct ExpectedMeasurement {
    int id;
    std::vector<int> phases;
};
// Date and duration as the reader reports them, which can differ from the texts in the file.
struct ExpectedEvent {
    int type;
    int phase;
    float maximum;
    QString date;
    QString duration;
};

// One parameterised run: the description written to disk and everything the reader must produce
// from it, all compared in order.
struct Case {
    std::string name;
    Rt4410Description file;
    QString dataType;
    std::vector<ExpectedMeasurement> measurements;
    // Samples the reader computes; every other series is the description's.
    std::map<Rt4410SeriesKey, std::vector<float>> derived;
    std::vector<ExpectedParameter> parameters;
    std::vector<ExpectedEvent> events;
    // Cases that change file.start set this to the day count the new text must parse to.
    double start = VDateTime::FromDate(2017, 9, 1, 13, 30, 0);
    // Number of diagnostics that opening must produce.
    std::size_t diagnostics = 0;
};

// gtest prints a failing parameter through this, so a failure shows the case name instead of the
// raw bytes of the Case.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// Wiring rows of the analyzer: naming kind, phase count, neutral.
struct Wiring {
    int namingKind, phaseCount;
    bool neutral;
};
// Indexed by wiring code in the test body, so every case must use a wiring from 0 to 9. The rows
// equal the table in the importer test's wiring check.
constexpr Wiring kWirings[10] = {{1, 3, true},  {2, 3, false}, {1, 1, true},  {2, 3, false}, {1, 2, true},
                                 {2, 1, false}, {1, 3, true},  {2, 3, false}, {1, 3, true},  {2, 3, false}};

// Distinct, exactly representable samples, so a sample read from the wrong place shows.
std::vector<float> Samples(int id, int phase, int count)
{
    std::vector<float> values;
    for (int i = 0; i < count; ++i)
        values.push_back(float(id % 1000 * 10 + phase) + float(i) * 0.25f);
    return values;
}

// Fills every id and phase pair, replacing any series already there.
void Put(Rt4410Description& d, std::initializer_list<int> ids, std::initializer_list<int> phases, int count)
{
    for (int id : ids)
        for (int phase : phases)
            d.series[{id, phase}] = Samples(id, phase, count);
}

// Results words: float 100 + i + 0.5, or -7 * i for the integer words.
void PutResults(Rt4410Description& d, int words, std::initializer_list<int> integers = {}, std::initializer_list<int> skip = {})
{
    for (int i = 0; i < words; ++i) {
        if (std::find(skip.begin(), skip.end(), i) != skip.end())
            continue;
        if (std::find(integers.begin(), integers.end(), i) != integers.end())
            d.results[i] = std::int32_t(-7 * i);
        else
            d.results[i] = float(100 + i) + 0.5f;
    }
}

// at throws std::out_of_range for an absent word, and std::get throws std::bad_variant_access for
// a word stored as an integer, so reading a word with the wrong helper stops the case.
float A(const Rt4410Description& d, int index)
{
    return std::get<float>(d.results.at(index));
}

// The integer counterpart of A; it throws for float words.
int AI(const Rt4410Description& d, int index)
{
    return std::get<std::int32_t>(d.results.at(index));
}

// The nominal voltage, frequency and clamp set here are what the test body checks for every case.
Rt4410Description File(std::uint32_t type, int wiring)
{
    Rt4410Description d;
    d.type = type;
    d.wiring = wiring;
    d.nominalVoltage = 127;
    d.nominalFrequency = 60;
    d.clamp = 1000.0f;
    d.screen = TestScreenBmp();
    return d;
}

std::vector<ExpectedMeasurement> Measurements(std::initializer_list<int> ids, std::vector<int> phases)
{
    std::vector<ExpectedMeasurement> result;
    for (int id : ids)
        result.push_back({id, phases});
    return result;
}

// One double value per phase taken from results word base + phase.
ExpectedParameter PerPhase(const Rt4410Description& d, int id, int base, std::vector<int> phases, Kind kind = Kind::Double)
{
    ExpectedParameter p{id, {}};
    for (int phase : phases)
        p.values.push_back({phase, kind, kind == Kind::Int ? double(AI(d, base + phase)) : double(A(d, base + phase))});
    return p;
}

Case MakeCase(std::string name, Rt4410Description file, QString dataType)
{
    Case c;
    c.name = std::move(name);
    c.file = std::move(file);
    c.dataType = std::move(dataType);
    return c;
}

// A single value on phase 4, taken from one float word.
ExpectedParameter System(const Rt4410Description& d, int id, int index)
{
    return {id, {{4, Kind::Double, double(A(d, index))}}};
}

// Writes all four channels but expects only the wiring's phases, so any channel read beyond the
// wiring shows up as a surplus phase. Measurement 18 is written and expected on channel 4 only.
Case TrendCase(std::string name, int wiring, int n, std::vector<int> phases)
{
    Case c = MakeCase(name, File(0x02, wiring), "Volt & Ampere & Hertz");
    Put(c.file, {1, 3, 4, 5, 7, 8}, {0, 1, 2, 3}, n);
    Put(c.file, {18}, {4}, n);
    c.file.count = std::uint32_t(n);
    c.measurements = Measurements({1, 3, 4, 5, 7, 8}, phases);
    c.measurements.push_back({18, {4}});
    return c;
}

// Type 0x03 expects the data type Dip Swell and any other type Inrush. Only measurements 1 and 5
// are written.
Case CycleCase(std::string name, std::uint32_t type, int wiring, int n, std::vector<int> phases)
{
    Case c = MakeCase(name, File(type, wiring), type == 0x03 ? "Dip Swell" : "Inrush");
    Put(c.file, {1, 5}, {0, 1, 2, 3}, n);
    c.measurements = Measurements({1, 5}, phases);
    return c;
}

// Builds 50 harmonic values for each of measurements 22 to 33. It expects eight derived series,
// 50001 to 50008, plus ten parameters: four read from results words and six that the reader
// computes.
Case HarmonicsCase(std::string name, int wiring, std::vector<int> phases, bool zeroFundamental)
{
    Case c = MakeCase(name, File(0x04, wiring), "Harmonics");
    PutResults(c.file, 24);
    Put(c.file, {22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33}, {0, 1, 2, 3}, 50);
    // Sets each voltage fundamental to 0, which makes ratios over it infinite. It sets all current
    // harmonics to 0, which makes the current ratios and THD 0/0, that is NaN.
    if (zeroFundamental)
        for (int phase = 0; phase < 4; ++phase) {
            c.file.series[{MeasureId::kVoltageHarmonicAmplitude, phase}][0] = 0.0f;                                   // voltage: x/0
            c.file.series[{MeasureId::kCurrentHarmonicAmplitude, phase}] = std::vector<float>(50, 0.0f);              // current: 0/0
        }
    c.measurements = Measurements({22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 50001, 50002, 50003, 50004,
                                   50005, 50006, 50007, 50008},
                                  phases);
    const Rt4410Description& d = c.file;
    c.parameters = {PerPhase(d, 87, 16, phases), PerPhase(d, 88, 20, phases), PerPhase(d, 84, 0, phases),
                    PerPhase(d, 85, 4, phases)};
    // Placeholders filled per phase below, at indices 4 to 9 in this order: 93 from voltage THD,
    // 94 from current THD, then 89, 91, 90 and 92 from the DC ratios.
    for (int id : {93, 94, 89, 91, 90, 92})
        c.parameters.push_back({id, {}});
    for (int phase : phases) {
        const std::vector<float>& vh = d.series.at({22, phase});
        const std::vector<float>& vi = d.series.at({25, phase});
        const std::vector<float>& ih = d.series.at({28, phase});
        const std::vector<float>& ii = d.series.at({31, phase});
        // Words 0–3, 4–7, 16–19 and 20–23 are the same words that parameters 84, 85, 87 and 88
        // read.
        const float vrms = A(d, phase), irms = A(d, 4 + phase), vdc = A(d, 16 + phase), idc = A(d, 20 + phase);
        // Ratios are computed in float, in this order, because ExpectSeries and the parameter
        // checks compare exactly. For phase 1, the first voltage harmonic 221 over word 1 (101.5)
        // gives 221 / 101.5 * 100.
        const auto ratios = [](const std::vector<float>& x, float reference) {
            std::vector<float> r;
            for (float value : x)
                r.push_back(value / reference * 100.0f);
            return r;
        };
        c.derived[{50001, phase}] = ratios(vh, vrms);
        c.derived[{50002, phase}] = ratios(vh, vh[0]);
        c.derived[{50003, phase}] = ratios(vi, vrms);
        c.derived[{50004, phase}] = ratios(vi, vh[0]);
        c.derived[{50005, phase}] = ratios(ih, irms);
        c.derived[{50006, phase}] = ratios(ih, ih[0]);
        c.derived[{50007, phase}] = ratios(ii, irms);
        c.derived[{50008, phase}] = ratios(ii, ih[0]);
        const auto thd = [](const std::vector<float>& h) {
            float sum = 0.0f;
            // Sums the squares of harmonics 1 to 49, everything after the fundamental at index 0.
            for (std::size_t k = 1; k < 50; ++k)
                sum += h[k] * h[k];
            return std::sqrt(sum) / h[0] * 100.0f;
        };
        const float values[6] = {thd(vh), thd(ih), vdc / vrms * 100.0f, vdc / vh[0] * 100.0f, idc / irms * 100.0f,
                                 idc / ih[0] * 100.0f};
        for (int i = 0; i < 6; ++i)
            c.parameters[std::size_t(4 + i)].values.push_back({phase, Kind::Double, double(values[i])});
    }
    return c;
}

// Writes 31 results words, with words 19 to 26 as integers. It expects five system values from
// words 6 to 10, then per-phase 68 and 69 from words 11 and 15, and integer 75 and 76 from words
// 19 and 23: nine parameters in all.
Case UnbalanceCase(std::string name, std::uint32_t type, int wiring, std::vector<int> phases)
{
    Case c = MakeCase(name, File(type, wiring), "Unbalance");
    PutResults(c.file, 31, {19, 20, 21, 22, 23, 24, 25, 26});
    const Rt4410Description& d = c.file;
    c.parameters = {System(d, 71, 6), System(d, 72, 7), System(d, 73, 8), System(d, 74, 9), System(d, 70, 10),
                    PerPhase(d, 68, 11, phases),
                    PerPhase(d, 69, 15, phases), PerPhase(d, 75, 19, phases, Kind::Int),
                    PerPhase(d, 76, 23, phases, Kind::Int)};
    return c;
}

// Each channel block gets its own length: voltage 2000 (the block's capacity), THD 1999, 1998 and
// 1997, flicker 0, 1 and 2 samples, unbalance 1 and frequency 1999. A single shared count would
// therefore fail.
Case MonitorCase(std::string name, int wiring, std::vector<int> phases)
{
    Case c = MakeCase(name, File(0x14, wiring), "Monitor");
    // Integer words are 345–347 and 376–378; word 379 is left out of results.
    PutResults(c.file, 380, {345, 346, 347, 376, 377, 378}, {379});
    for (int phase = 0; phase < 3; ++phase) {
        c.file.series[{MeasureId::kVoltageRms, phase}] = Samples(1, phase, 2000);
        c.file.series[{MeasureId::kVoltageThd, phase}] = Samples(20, phase, 2000 - 1 - phase);
        c.file.series[{MeasureId::kFlicker, phase}] = Samples(19, phase, phase);
    }
    c.file.series[{MeasureId::kUnbalance, 4}] = Samples(17, 4, 1);
    c.file.series[{MeasureId::kFrequency, 4}] = Samples(18, 4, 1999);
    // Event type codes are kept as written, and an empty date stays empty. The recording must drop
    // the durations of the second and third events.
    c.file.events = {{27, 0, 104.5f, "06/03/2024 03:40:00", "00:00:02.150"},
                     {33, 2, 412.0f, "11/03/2024 06:10:00", "00:00:00.350"},
                     {26, 1, 0.0f, "", "00:10:00"}};
    c.events = {{27, 0, 104.5f, "06/03/2024 03:40:00", "00:00:02.150"},
                {33, 2, 412.0f, "11/03/2024 06:10:00", ""},
                {26, 1, 0.0f, "", ""}};
    for (int id : {1, 20, 19})
        c.measurements.push_back({id, phases});
    c.measurements.push_back({17, {4}});
    c.measurements.push_back({18, {4}});
    const Rt4410Description& d = c.file;
    // Adds a per-phase parameter read from word base + phase.
    const auto line = [&](int id, int base) { c.parameters.push_back(PerPhase(d, id, base, phases)); };
    line(5, 10);
    line(6, 13);
    line(7, 16);
    line(8, 19);
    line(9, 22);
    line(12, 108);
    // Parameters 13 to 36 take three words each from word 111, ending at 182 just before parameter
    // 37 reads 183. Parameters 38 to 61 likewise run from 186 to 257.
    for (int k = 0; k < 24; ++k) {
        ExpectedParameter p{13 + k, {}};
        for (int phase : phases)
            p.values.push_back({phase, Kind::Double, A(d, 111 + 3 * k + phase)});
        c.parameters.push_back(p);
    }
    line(37, 183);
    for (int k = 0; k < 24; ++k) {
        ExpectedParameter p{38 + k, {}};
        for (int phase : phases)
            p.values.push_back({phase, Kind::Double, A(d, 186 + 3 * k + phase)});
        c.parameters.push_back(p);
    }
    line(62, 336);
    line(63, 339);
    c.parameters.push_back(PerPhase(d, 67, 376, phases, Kind::Int));
    // Pairs of parameter id and float word, for values on phase 4.
    const std::pair<int, int> system[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {10, 30}, {11, 31}};
    for (const auto& [id, index] : system)
        c.parameters.push_back(System(d, id, index));
    // Parameters 64 to 66 read integer words 345 to 347.
    for (int id : {64, 65, 66})
        c.parameters.push_back({id, {{4, Kind::Int, double(AI(d, 345 + id - 64))}}});
    return c;
}

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    // A full wye wiring with 300 samples, the array size of type 0x02.
    cases.push_back(TrendCase("Type02FullWye", 0, 300, {0, 1, 2, 3}));
    {
        // Ten valid samples are the last ten elements; wiring 2 reads channels 0 and 3 only.
        Case c = TrendCase("Type02TenSamplesOnePhaseWithNeutral", 2, 10, {0, 3});
        c.file.start = QByteArray("2017/09/01T 13.30.00", 20);
        cases.push_back(c);
    }
    {
        // Wiring 3 reads three channels without a neutral. This case has no samples and a leap-day
        // start that must parse.
        Case c = TrendCase("Type02NoSamples", 3, 0, {0, 1, 2});
        c.file.start = "2020-02-29  23:59:59";
        c.start = VDateTime::FromDate(2020, 2, 29, 23, 59, 59);
        cases.push_back(c);
    }
    {
        // File event codes 1, 2 and 0 become event types 27, 28 and 26. The type-0 event loses its
        // duration, while the others keep theirs.
        Case c = CycleCase("Type03DeltaWithEvents", 0x03, 3, 7, {0, 1, 2});
        c.file.events = {{1, 0, 151.25f, "19/03/2024 14:12:25.000", "00:00:01.033"},
                         {2, 2, 251.75f, "19/03/2024 14:12:55.000", "00:00:00.517"},
                         {0, 1, 1.5f, "19/03/2024 14:13:00.000", "00:10:00"}};
        c.events = {{27, 0, 151.25f, "19/03/2024 14:12:25.000", "00:00:01.033"},
                    {28, 2, 251.75f, "19/03/2024 14:12:55.000", "00:00:00.517"},
                    {26, 1, 1.5f, "19/03/2024 14:13:00.000", ""}};
        cases.push_back(c);
    }
    // 5000 samples fill the type 0x03 array exactly.
    cases.push_back(CycleCase("Type03FullNoEvents", 0x03, 0, 5000, {0, 1, 2, 3}));
    // Wiring 4 has two phases with a neutral, read as phases 0, 1 and 3.
    cases.push_back(CycleCase("Type07SplitPhase", 0x07, 4, 100, {0, 1, 3}));
    cases.push_back(HarmonicsCase("Type04Wye", 0, {0, 1, 2, 3}, false));
    // Wiring 5 has one phase and no neutral, so only phase 0 is read.
    cases.push_back(HarmonicsCase("Type04ZeroFundamental", 5, {0}, true));
    {
        // Wiring 2 gives phases 0 and 3 for each of the three capture measurements.
        Case c = MakeCase("Type05ThreeCaptures", File(0x05, 2), "Transients");
        Put(c.file, {5001, 5002, 5003}, {0, 1, 2, 3}, 300);
        c.measurements = Measurements({5001, 5002, 5003}, {0, 3});
        cases.push_back(c);
    }
    // No series at all: the recording must have no measurements, parameters or events.
    cases.push_back(MakeCase("Type05NoCaptures", File(0x05, 0), "Transients"));
    {
        Case c = MakeCase("Type06Wye", File(0x06, 0), "Power & Energy");
        Put(c.file, {9, 10, 11, 12}, {0, 1, 2, 3}, 300);
        Put(c.file, {13, 1, 5}, {0, 1, 2}, 300);
        // 39 words, with word 0 left out; parameter 84 starts at word 1.
        PutResults(c.file, 39, {}, {0});
        c.file.duration = "01:30:00";
        c.measurements = Measurements({9, 10, 11, 12, 13, 1, 5}, {0, 1, 2});
        const Rt4410Description& d = c.file;
        c.parameters = {PerPhase(d, 84, 1, {0, 1, 2}), PerPhase(d, 85, 4, {0, 1, 2})};
        for (const auto& [id, base] : std::vector<std::pair<int, int>>{{79, 19}, {80, 23}, {81, 27}, {82, 31}, {83, 35}}) {
            c.parameters.push_back(PerPhase(d, id, base, {0, 1, 2}));
            c.parameters.back().values.push_back({4, Kind::Double, A(d, base + 3)}); // the total follows L3
        }
        // The duration 01:30:00 is read as a fraction of a day: 1.5 / 24 = 0.0625.
        c.parameters.push_back({86, {{4, Kind::Time, 1.5 / 24}}});
        cases.push_back(c);
    }
    {
        // An unreadable duration gives 0 and one diagnostic. This case, on wiring 1, expects no
        // phase-4 totals for parameters 79 to 83.
        Case c = MakeCase("Type06NoNeutralUnreadableDuration", File(0x06, 1), "Power & Energy");
        Put(c.file, {9, 10, 11, 12}, {0, 1, 2, 3}, 10);
        Put(c.file, {13, 1, 5}, {0, 1, 2}, 10);
        PutResults(c.file, 39, {}, {0});
        c.file.duration = "about an hour";
        c.measurements = Measurements({9, 10, 11, 12, 13, 1, 5}, {0, 1, 2});
        const Rt4410Description& d = c.file;
        c.parameters = {PerPhase(d, 84, 1, {0, 1, 2}), PerPhase(d, 85, 4, {0, 1, 2}), PerPhase(d, 79, 19, {0, 1, 2}),
                        PerPhase(d, 80, 23, {0, 1, 2}), PerPhase(d, 81, 27, {0, 1, 2}), PerPhase(d, 82, 31, {0, 1, 2}),
                        PerPhase(d, 83, 35, {0, 1, 2}), {86, {{4, Kind::Time, 0.0}}}};
        c.diagnostics = 1;
        cases.push_back(c);
    }
    // Type 0x08 follows the wiring. Type 0x0A, in the cases below, expects all four phases for
    // three-wire wiring 1, and phases 0, 1 and 3 for wiring 2.
    cases.push_back(UnbalanceCase("Type08Wye", 0x08, 0, {0, 1, 2, 3}));
    cases.push_back(UnbalanceCase("Type08ThreeWire", 0x08, 1, {0, 1, 2}));
    cases.push_back(UnbalanceCase("Type0AThreeWire", 0x0A, 1, {0, 1, 2, 3}));
    cases.push_back(UnbalanceCase("Type0AWye", 0x0A, 0, {0, 1, 2, 3}));
    cases.push_back(UnbalanceCase("Type0AOnePhaseWithNeutral", 0x0A, 2, {0, 1, 3}));
    {
        // Wiring 0 has a neutral, yet flicker is written and expected on channels 0 to 2 only.
        Case c = MakeCase("Type09NoNeutralChannel", File(0x09, 0), "Flicker");
        Put(c.file, {19}, {0, 1, 2}, 50);
        c.measurements = Measurements({19}, {0, 1, 2});
        cases.push_back(c);
    }
    {
        // Nine words: per-phase 68 from words 0 to 3, 69 from words 4 to 7, and system 70 from
        // word 8.
        Case c = MakeCase("Type0BWye", File(0x0B, 0), "Scope");
        Put(c.file, {34, 35}, {0, 1, 2, 3}, 300);
        PutResults(c.file, 9);
        c.measurements = Measurements({34, 35}, {0, 1, 2, 3});
        const Rt4410Description& d = c.file;
        c.parameters = {PerPhase(d, 68, 0, {0, 1, 2, 3}), PerPhase(d, 69, 4, {0, 1, 2, 3}),
                        System(d, 70, 8)};
        cases.push_back(c);
    }
    cases.push_back(MonitorCase("Type14Wye", 0, {0, 1, 2}));
    cases.push_back(MonitorCase("Type14OnePhase", 2, {0}));
    return cases;
}

class Rt4410RoundTrip : public Rt4410Files, public ::testing::WithParamInterface<Case> {};

// An expected NaN sample must read as 0. Infinities and all other values compare exactly, and the
// first mismatch stops the case.
void ExpectSeries(const VValues& series, const std::vector<float>& expected)
{
    ASSERT_EQ(series.Count(), int(expected.size()));
    for (int i = 0; i < series.Count(); ++i) {
        const double want = std::isnan(expected[std::size_t(i)]) ? 0.0 : double(expected[std::size_t(i)]);
        ASSERT_EQ(series.Item(i).Value(), want) << "sample " << i;
    }
}

// Writes the case to REC001.pqa, opens it through OpenRecording, and compares system info,
// measurements, parameters and events by position.
TEST_P(Rt4410RoundTrip, ReadsWhatTheLayoutHolds)
{
    const Case& c = GetParam();
    const QString path = Write(QStringLiteral("REC001.pqa"), c.file);
    const VOpenedRecording opened = OpenRecording(path);
    const VPowerQuality& r = *opened.recording;
    EXPECT_EQ(opened.diagnostics.size(), c.diagnostics);

    const VSystemInfo& info = r.SystemInfo();
    // Needs a wiring from 0 to 9, or this read falls outside the array.
    const Wiring& wiring = kWirings[c.file.wiring];
    EXPECT_EQ(info.dataType, c.dataType);
    EXPECT_EQ(info.wiring, c.file.wiring);
    EXPECT_EQ(info.namingKind, wiring.namingKind);
    EXPECT_EQ(info.PhaseCount(), wiring.phaseCount);
    EXPECT_EQ(info.hasNeutral, wiring.neutral);
    EXPECT_EQ(info.nominalVoltage, 127.0);
    EXPECT_EQ(info.nominalFrequency, 60.0);
    EXPECT_EQ(info.currentClamp, 1000.0);
    EXPECT_DOUBLE_EQ(info.start, c.start);
    EXPECT_TRUE(r.IsBinaryRecording());
    // Only the 0x14 record sets the report flag.
    EXPECT_EQ(r.ReportFlag(), c.file.type == 0x14);
    EXPECT_EQ(r.Model(), VAnalyzerModel::RT4410);
    // The picture is the 320 by 234 bitmap from TestScreenBmp.
    EXPECT_EQ(r.ScreenBitmap().size(), QSize(320, 234));
    EXPECT_TRUE(r.TimeLabels().IsEmpty());

    ASSERT_EQ(r.MeasurementCount(), int(c.measurements.size()));
    for (int m = 0; m < r.MeasurementCount(); ++m) {
        const VMeasurement& measurement = r.Measurement(m);
        const ExpectedMeasurement& want = c.measurements[std::size_t(m)];
        SCOPED_TRACE(testing::Message() << "measurement " << want.id);
        ASSERT_EQ(measurement.Id(), want.id);
        ASSERT_EQ(measurement.PhaseCount(), int(want.phases.size()));
        for (int p = 0; p < measurement.PhaseCount(); ++p) {
            const VPhase& phase = measurement.PhaseAt(p);
            SCOPED_TRACE(testing::Message() << "phase " << want.phases[std::size_t(p)]);
            ASSERT_EQ(phase.Number(), want.phases[std::size_t(p)]);
            const Rt4410SeriesKey key{want.id, phase.Number()};
            const auto derived = c.derived.find(key);
            // Derived series come from the case's own computation and the rest from the
            // description. at throws if a case expects a measurement it never wrote.
            ExpectSeries(phase.Average(), derived != c.derived.end() ? derived->second : c.file.series.at(key));
            // The reader must fill averages only.
            EXPECT_TRUE(phase.Minimum().IsEmpty());
            EXPECT_TRUE(phase.Maximum().IsEmpty());
        }
    }

    ASSERT_EQ(r.ParameterCount(), int(c.parameters.size()));
    for (int i = 0; i < r.ParameterCount(); ++i) {
        const VParameter& parameter = r.Parameter(i);
        const ExpectedParameter& want = c.parameters[std::size_t(i)];
        SCOPED_TRACE(testing::Message() << "parameter " << want.id);
        ASSERT_EQ(parameter.Id(), want.id);
        ASSERT_EQ(parameter.Values().Count(), int(want.values.size()));
        for (int v = 0; v < parameter.Values().Count(); ++v) {
            const VParameterValue& value = parameter.Values().Item(v);
            const ExpectedValue& wantValue = want.values[std::size_t(v)];
            EXPECT_EQ(value.Phase(), wantValue.phase);
            switch (wantValue.kind) {
            case Kind::Double: EXPECT_NE(dynamic_cast<const VDoubleParameter*>(&value), nullptr); break;
            case Kind::Int: EXPECT_NE(dynamic_cast<const VIntParameter*>(&value), nullptr); break;
            case Kind::Time: EXPECT_NE(dynamic_cast<const VTimeParameter*>(&value), nullptr); break;
            }
            // NaN never equals itself, so it is checked with isnan. Time values are day fractions
            // compared within 1e-9; the rest compare exactly.
            if (std::isnan(wantValue.value))
                EXPECT_TRUE(std::isnan(value.AsDouble()));
            else if (wantValue.kind == Kind::Time)
                EXPECT_NEAR(value.AsDouble(), wantValue.value, 1e-9);
            else
                EXPECT_EQ(value.AsDouble(), wantValue.value);
        }
    }

    ASSERT_EQ(r.EventCount(), int(c.events.size()));
    for (int i = 0; i < r.EventCount(); ++i) {
        const VEvent& event = r.Event(i);
        const ExpectedEvent& want = c.events[std::size_t(i)];
        EXPECT_EQ(event.Type(), want.type);
        EXPECT_EQ(event.Phase(), want.phase);
        EXPECT_EQ(event.MaximumValue(), want.maximum);
        EXPECT_EQ(event.DateText(), want.date);
        EXPECT_EQ(event.DurationText(), want.duration);
    }
}

// Each case's name becomes its test name, so names must be unique and valid gtest identifiers.
INSTANTIATE_TEST_SUITE_P(RecordTypes, Rt4410RoundTrip, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

} // namespace
