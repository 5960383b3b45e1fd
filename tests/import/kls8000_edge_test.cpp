// Cases of the KLS8000 reader that the round trip does not pin down: array strides that differ
// from the sample counts, partial event records, the text of durations and dates, derived
// harmonic values with known results, the harmonic-limit groups and the file-name test.
#include "kls8000_test_helpers.h"
#include "model/ids.h"

#include "import/kls8000/kls8000_reader.h"
#include "import/reader_choice.h"
#include "model/datetime.h"
#include "model/names.h"
#include "support/samples.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

using namespace kls8000_test;

// Overwrites four bytes at the offset with the float's in-memory bytes.
void PutF32(QByteArray& bytes, qint64 offset, float value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

// Type 0x03 with channels for ids 1 and 5 on phases 0 to 2, plus phase 3 when the wiring has a
// neutral. Each channel passes Ramp a distinct value, for example 520 for id 5 phase 2, so data
// read from the wrong channel shows.
Kls8000Recording DipSwell(std::int32_t wiring, int samples)
{
    Kls8000Recording r = Base(0x03, wiring);
    for (int id : {1, 5})
        for (int p = 0; p < (Kls8000WiringHasNeutral(wiring) ? 4 : 3); ++p)
            r.series[{id, p}] = Ramp(samples, float(id * 100 + p * 10));
    return r;
}

TEST(Kls8000DipSwell, ArraySizeCountsBitsAndRoundsDown)
{
    // S = 9600: arrays of 1200 bytes with 300 samples. S = 9620: arrays of 1202 bytes (two bytes of
    // padding each) still with 300 samples, so a reader that strides by the sample count fails.
    for (std::int32_t size : {9600, 9620, 9631}) {
        Kls8000Recording r = DipSwell(1, 300);
        r.channelArraySize = size;
        Files files;
        const auto recording = Load(files.Write(QStringLiteral("d.pqa"), WriteKls8000(r)));
        ASSERT_TRUE(recording);
        for (int m = 0; m < recording->MeasurementCount(); ++m) {
            const VMeasurement& measurement = recording->Measurement(m);
            for (int p = 0; p < measurement.PhaseCount(); ++p) {
                const VValues& values = measurement.PhaseAt(p).Average();
                ASSERT_EQ(values.Count(), 300) << size;
                const std::vector<float>& want = r.series.at({measurement.Id(), measurement.PhaseAt(p).Number()});
                // The first and last samples must match the written series. A wrong stride would
                // misplace sample 299 even if sample 0 were right.
                EXPECT_EQ(values.Item(0).Value(), want[0]) << size;
                EXPECT_EQ(values.Item(299).Value(), want[299]) << size;
            }
        }
    }
}

// Wiring 6 has one phase and no neutral, yet each measurement still has three channels numbered 0
// to 2.
TEST(Kls8000DipSwell, OnePhaseWiringStillHasThreeLineChannels)
{
    Files files;
    const auto recording = Load(files.Write(QStringLiteral("d.pqa"), WriteKls8000(DipSwell(6, 4))));
    ASSERT_TRUE(recording);
    EXPECT_EQ(recording->SystemInfo().PhaseCount(), 1);
    for (int m = 0; m < recording->MeasurementCount(); ++m) {
        const VMeasurement& measurement = recording->Measurement(m);
        ASSERT_EQ(measurement.PhaseCount(), 3);
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(measurement.PhaseAt(p).Number(), p);
    }
}

// The cases fit whole records of 48 bytes: 47 gives 0, 48 gives 1, and both 96 and 100 give 2.
// Three events are always written, and types 0x03 and 0x07 must give the same count.
TEST(Kls8000DipSwell, EventBytesGiveWholeRecordsOnly)
{
    const Kls8000Event event{1, 27, 99.5f, 1700000000, 2500};
    struct Case {
        std::uint32_t eventBytes;
        int events;
    };
    for (Case c : {Case{100, 2}, Case{96, 2}, Case{47, 0}, Case{0, 0}, Case{48, 1}}) {
        Kls8000Recording r = DipSwell(1, 2);
        r.events = {event, event, event};
        r.eventBytes = c.eventBytes;
        for (std::uint32_t type : {0x03u, 0x07u}) {
            r.recordType = type;
            Files files;
            const auto recording = Load(files.Write(QStringLiteral("d.pqa"), WriteKls8000(r)));
            ASSERT_TRUE(recording);
            EXPECT_EQ(recording->EventCount(), c.events) << "B = " << c.eventBytes << " type " << type;
        }
    }
}

// Milliseconds become seconds with trailing zeros dropped, for example 1000 becomes "1" and 80
// becomes "0.08". The int32 extremes must print exactly.
TEST(Kls8000Events, DurationIsTheShortestSecondsText)
{
    struct Case {
        std::int32_t ms;
        const char* text;
    };
    for (Case c : {Case{2500, "2.5 Seconds"}, Case{1000, "1 Seconds"}, Case{1500, "1.5 Seconds"}, Case{1100, "1.1 Seconds"},
                   Case{80, "0.08 Seconds"}, Case{9, "0.009 Seconds"}, Case{1, "0.001 Seconds"}, Case{0, "0 Seconds"}, Case{-1500, "-1.5 Seconds"},
                   Case{95000, "95 Seconds"}, Case{INT_MAX, "2147483.647 Seconds"}, Case{INT_MIN, "-2147483.648 Seconds"}})
        EXPECT_EQ(KLS8000::DurationText(c.ms).toStdString(), c.text) << c.ms;
}

TEST(Kls8000Events, DurationIgnoresTheUsersDecimalComma)
{
    const QLocale saved;
    // Sets German, which uses a decimal comma, as the default locale, and restores it before the
    // check so a failure cannot leave it set for later tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = KLS8000::DurationText(2500);
    QLocale::setDefault(saved);
    EXPECT_EQ(text.toStdString(), "2.5 Seconds");
}

TEST(Kls8000Events, TimesAreUniversalTime)
{
    Kls8000Recording r = DipSwell(1, 1);
    r.start = 1693526400 + 3661; // 2023-09-01 01:01:01 UTC
    // 86399 seconds after midnight UTC is 23:59:59 of the same day. A local-time conversion would
    // show up in the date compared below.
    r.events = {{0, 27, 1.0f, 1693526400 + 86399, 2500}};
    Files files;
    const auto recording = Load(files.Write(QStringLiteral("d.pqa"), WriteKls8000(r)));
    ASSERT_TRUE(recording);
    EXPECT_EQ(recording->SystemInfo().start, VDateTime::FromDate(2023, 9, 1, 1, 1, 1));
    ASSERT_EQ(recording->EventCount(), 1);
    EXPECT_EQ(recording->Event(0).DateText().toStdString(),
              VDateTime::DateTimeToString(VDateTime::FromDate(2023, 9, 1, 23, 59, 59)).toStdString());
    EXPECT_EQ(recording->Event(0).DurationText().toStdString(), "2.5 Seconds");
}

// Voltage fundamental 100 V (RMS 50 V), orders 2 and 3 at 3 V and 4 V: THD 5 %, order 2 is 6 % of
// the RMS and 3 % of the fundamental.
TEST(Kls8000Harmonics, DerivedValuesOfAKnownSpectrum)
{
    Kls8000Recording r = Base(0x04, 6); // one phase, no neutral
    Kls8000HarmonicChannel& v = r.voltageHarmonics[0];
    v.rms = 50.0f;
    v.dc = 2.0f;
    // Index i holds order i + 1, so index 1 is order 2 and index 99 is order 100.
    v.harmonic.amplitude.assign(100, 0.0f);
    v.harmonic.amplitude[0] = 100.0f;
    v.harmonic.amplitude[1] = 3.0f;
    v.harmonic.amplitude[2] = 4.0f;
    v.harmonic.amplitude[99] = 0.0f;
    Kls8000HarmonicChannel& a = r.currentHarmonics[0];
    a.rms = 10.0f;
    a.harmonic.amplitude.assign(100, 0.0f);
    a.harmonic.amplitude[0] = 0.0f; // no fundamental current
    a.harmonic.amplitude[99] = 1.0f; // order 100 is read and counts in the THD
    Files files;
    const auto recording = Load(files.Write(QStringLiteral("h.pqa"), WriteKls8000(r)));
    ASSERT_TRUE(recording);

    auto series = [&](int id) -> const VValues& { return recording->Measurements().Find(id)->Phases().Find(0)->Average(); };
    // Each listed series holds 100 items, one per order from 1 to 100.
    for (int id : {22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 50001, 50002, 50003, 50004, 50005, 50006, 50007, 50008})
        EXPECT_EQ(series(id).Count(), 100) << id;
    EXPECT_EQ(series(28).Item(99).Value(), 1.0);
    // Item 1 is order 2: 3 / 50 × 100 = 6 against the RMS, and 3 / 100 × 100 = 3 against the
    // fundamental. Item 0 is the fundamental over itself, which is 100.
    EXPECT_DOUBLE_EQ(series(50001).Item(1).Value(), 6.0);
    EXPECT_DOUBLE_EQ(series(50002).Item(1).Value(), 3.0);
    EXPECT_DOUBLE_EQ(series(50002).Item(0).Value(), 100.0);
    // Divided by a zero fundamental: 0/0 is stored as 0, 1/0 stays infinite.
    EXPECT_EQ(series(50006).Item(0).Value(), 0.0);
    EXPECT_TRUE(std::isinf(series(50006).Item(99).Value()));

    auto parameter = [&](int id) { return recording->Parameters().Find(id)->Values().FindByPhase(0)->AsDouble(); };
    // Parameter 93 is the THD of the comment above: sqrt(3² + 4²) / 100 × 100 = 5.
    EXPECT_DOUBLE_EQ(parameter(93), 5.0);
    EXPECT_DOUBLE_EQ(parameter(89), 4.0);
    EXPECT_DOUBLE_EQ(parameter(91), 2.0);
    // Parameter 94 comes out infinite, like order 100 of series 50006 over the zero fundamental
    // current.
    EXPECT_TRUE(std::isinf(parameter(94)));
}

// Each limit group holds 25 floats per phase at a stride of 100 bytes. 0x8C + 3 × 100 = 0x1B8, so
// the second group starts right after the three phases of the first.
TEST(Kls8000Monitor, HarmonicLimitGroupsHoldTheThdThenOrdersTwoToTwentyFive)
{
    Kls8000Recording r = Base(0x14, 1);
    Files files;
    QByteArray bytes = WriteKls8000(r);
    const qint64 block = Kls8000DataOffset(r);
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 25; ++i) {
            // The value 1000 × p + i encodes the phase and slot, and 500 more marks the second
            // group, so any misread slot shows its source.
            PutF32(bytes, block + 0x8C + 100 * p + 4 * i, float(1000 * p + i));
            PutF32(bytes, block + 0x1B8 + 100 * p + 4 * i, float(1000 * p + 500 + i));
        }
    const auto recording = Load(files.Write(QStringLiteral("m.pqa"), bytes));
    ASSERT_TRUE(recording);
    auto value = [&](int id, int phase) { return recording->Parameters().Find(id)->Values().FindByPhase(phase)->AsDouble(); };
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(value(12, p), 1000 * p) << "adjustable THD";
        EXPECT_EQ(value(37, p), 1000 * p + 500) << "100% THD";
        for (int order = 2; order <= 25; ++order) {
            // Slot 0 is the THD at id 12 or 37, and slot order − 1 sits at id 11 + order or 36 +
            // order. For example, order 2 is id 13 with value 1000 × p + 1.
            EXPECT_EQ(value(11 + order, p), 1000 * p + order - 1) << "adjustable order " << order;
            EXPECT_EQ(value(36 + order, p), 1000 * p + 500 + order - 1) << "100% order " << order;
        }
    }
}

// r.start is deliberately different. The period must come from the block: 1693526400 is 2023-09-01
// 00:00 UTC, and seven days of 86400 seconds later is 2023-09-08.
TEST(Kls8000Monitor, PeriodComesFromTheBlock)
{
    Kls8000Recording r = Base(0x14, 1);
    r.start = 1600000000;
    r.monitorStart = 1693526400;
    r.monitorEnd = 1693526400 + 7 * 86400;
    Files files;
    const auto recording = Load(files.Write(QStringLiteral("m.pqa"), WriteKls8000(r)));
    ASSERT_TRUE(recording);
    EXPECT_EQ(recording->SystemInfo().start, VDateTime::FromDate(2023, 9, 1));
    EXPECT_EQ(recording->SystemInfo().end, VDateTime::FromDate(2023, 9, 8));
    EXPECT_TRUE(recording->ReportFlag());
}

TEST(Kls8000Trends, SampleCountsAtTheirBounds)
{
    // 0, 1 and 600 samples per channel. All 7 measurements must exist even when empty, and the
    // longest series must equal n.
    for (int n : {0, 1, 600}) {
        Kls8000Recording r = Base(0x02, 1);
        for (int p = 0; p < 4; ++p)
            r.series[{MeasureId::kVoltageRms, p}] = Ramp(n, 1.0f);
        Files files;
        const auto recording = Load(files.Write(QStringLiteral("v.pqa"), WriteKls8000(r)));
        ASSERT_TRUE(recording);
        ASSERT_EQ(recording->MeasurementCount(), 7) << "measurements exist even with n = 0";
        EXPECT_EQ(recording->Measurements().MaxSampleCount(), n);
    }
}

TEST(Kls8000PowerEnergy, ParameterWithoutNameIsKept)
{
    Kls8000Recording r = Base(0x06, 3);
    r.parameters[{ParameterId::kKls8000Unnamed, 0}] = 0.92;
    Files files;
    const auto recording = Load(files.Write(QStringLiteral("p.pqa"), WriteKls8000(r)));
    ASSERT_TRUE(recording);
    const VParameter* parameter = recording->Parameters().Find(102);
    ASSERT_NE(parameter, nullptr);
    // Cast to float before comparing, so a value that passed through float precision still matches
    // 0.92f.
    EXPECT_FLOAT_EQ(float(parameter->Values().FindByPhase(0)->AsDouble()), 0.92f);
    EXPECT_EQ(VPqaNames::Instance().ParameterName(102).toStdString(), "");
}

// Upper, lower and mixed case are accepted, as is ".Pqa" followed by another suffix, while ".dat"
// is refused. OpenRecording must then choose the KLS8000 reader for each accepted name.
TEST(Kls8000Importer, NameTestIgnoresLetterCaseAndTheChoiceComesFirst)
{
    Files files;
    const QByteArray bytes = WriteKls8000(Base(0x08, 1));
    for (const char* name : {"REC001.PQA", "rec001.pqa", "Rec.Pqa.bak"}) {
        const QString path = files.Write(QString::fromLatin1(name), bytes);
        EXPECT_TRUE(V_KLS8000_PqaImporter::CanImport(path)) << name;
        const VOpenedRecording opened = OpenRecording(path);
        ASSERT_TRUE(opened.recording) << name;
        EXPECT_EQ(opened.recording->Model(), VAnalyzerModel::KLS8000) << name;
    }
    EXPECT_FALSE(V_KLS8000_PqaImporter::CanImport(files.Write(QStringLiteral("rec001.dat"), bytes)));
}

TEST(Kls8000Importer, LoadingAgainReplacesTheRecording)
{
    Files files;
    Kls8000Recording r = Base(0x03, 1);
    r.events = {{0, 27, 1.0f, 1700000000, 10}};
    const QString path = files.Write(QStringLiteral("d.pqa"), WriteKls8000(r));
    std::unique_ptr<VPqaFileImporter> importer = V_KLS8000_PqaImporter::CreateImporter(path);
    ASSERT_TRUE(importer);
    importer->Load(path);
    // A second Load of the same file must replace the first. One event rather than two shows that
    // nothing was appended.
    importer->Load(path);
    EXPECT_EQ(importer->Recording()->EventCount(), 1);
    EXPECT_EQ(importer->Recording()->ParameterCount(), 0);
    EXPECT_EQ(importer->ScreenPicture().size(), QSize(6, 4));
}

TEST(Kls8000Importer, WiringTable)
{
    struct Row {
        int code, name, kind, phases;
        bool neutral;
    };
    // In these rows the name id is the code − 1. Odd codes have a neutral and naming kind 1; even
    // codes have no neutral and naming kind 2.
    const Row rows[] = {{1, 0, 1, 3, true},  {2, 1, 2, 3, false}, {3, 2, 1, 1, true},  {4, 3, 2, 3, false},
                        {5, 4, 1, 2, true},  {6, 5, 2, 1, false}, {7, 6, 1, 3, true},  {8, 7, 2, 3, false},
                        {9, 8, 1, 3, true},  {10, 9, 2, 3, false}};
    for (const Row& row : rows) {
        const VWiringRow* info = KLS8000_WiringInfo::Find(row.code);
        ASSERT_NE(info, nullptr) << row.code;
        EXPECT_EQ(info->wiringNameId, row.name);
        EXPECT_EQ(info->namingKind, row.kind);
        EXPECT_EQ(info->phaseCount, row.phases);
        EXPECT_EQ(info->hasNeutral, row.neutral);
    }
    // Codes outside 1 to 10 must return null.
    for (int code : {0, 11, -1})
        EXPECT_EQ(KLS8000_WiringInfo::Find(code), nullptr) << code;
}

TEST(Kls8000Samples, EveryDemoFileOpens)
{
    Files files;
    const QStringList written = WriteKls8000Samples(files.Path(QString()));
    // All 10 demo files must be written. Each must open as KLS8000 with a 480 × 272 screen and
    // some data, and only the file ending in monitor.pqa carries the report flag.
    ASSERT_EQ(written.size(), 10);
    for (const QString& path : written) {
        const VOpenedRecording opened = OpenRecording(path);
        ASSERT_TRUE(opened.recording) << path.toStdString();
        EXPECT_EQ(opened.recording->Model(), VAnalyzerModel::KLS8000);
        EXPECT_EQ(opened.recording->ScreenPng().size(), QSize(480, 272)) << path.toStdString();
        EXPECT_GT(opened.recording->MeasurementCount() + opened.recording->ParameterCount(), 0) << path.toStdString();
        EXPECT_EQ(opened.recording->ReportFlag(), path.endsWith(QLatin1String("monitor.pqa")));
    }
}

} // namespace
