// The RT4410 .csv importer: what lands where, encodings, the naming of phases, malformed files,
// progress and cancel, and agreement with the plain reader on awkward but valid texts.
#include "csv_test_helpers.h"
#include "import/csv/csv_reader.h"
#include "import/reader_choice.h"
#include "import/csv/rt4410_csv_importer.h"
#include "model/errors.h"
#include "model/text_encoding.h"
#include "support/rt4410_csv_writer.h"
#include "support/samples.h"

#include <QDir>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <map>
#include <random>
#include <tuple>

namespace {

using Key = std::tuple<int, int, int>; // measurement id, phase, statistic

// Returns an empty vector when the recording has no such measurement, or that measurement has no
// such phase. Otherwise it copies Count values from Data() of the chosen statistic; Series is
// dereferenced without a check.
std::vector<double> SeriesOf(const VPowerQuality& recording, int id, int phase, int statistic)
{
    const VMeasurement* measurement = recording.Measurements().Find(id);
    if (!measurement)
        return {};
    const VPhase* found = measurement->Phases().Find(phase);
    if (!found)
        return {};
    const VValues& series = *found->Series(VStatistic(statistic));
    return std::vector<double>(series.Data(), series.Data() + series.Count());
}

QStringList LabelsOf(const VPowerQuality& recording)
{
    QStringList labels;
    for (int i = 0; i < recording.TimeLabels().Count(); ++i)
        labels << recording.TimeLabels().At(i);
    return labels;
}

// What the file should give, worked out the plain way: the general reader's table, the heading
// table, and each field converted on its own.
struct Expected {
    // Keyed by measurement id, phase and statistic. Values are stored already multiplied by the
    // heading's scale.
    std::map<Key, std::vector<double>> series;
    QStringList labels;
};

// Builds the expected result independently of the importer. VCsvReader splits the text,
// FindHeading maps each column heading except the first, and each field is trimmed and parsed on
// its own. Columns with unknown headings are skipped. When two columns share a heading, the second
// one's values are appended to the same vector.
Expected ReadPlainly(const QString& path)
{
    VCsvReader reader;
    reader.Load(path);
    Expected expected;
    // A file with no rows gives no series and no labels.
    if (reader.Count() == 0)
        return expected;
    // The column count comes from the heading row. Column 0 is the time and is only used for the
    // labels.
    for (int c = 1; c < reader.Row(0).size(); ++c) {
        const QStringList column = reader.Column(c);
        const CsvHeader_st* entry = V_RT4410_CsvImporter::FindHeading(column.first());
        if (!entry)
            continue;
        std::vector<double>& values = expected.series[{entry->measurementId, entry->phase, entry->statistic}];
        for (qsizetype r = 1; r < column.size(); ++r) {
            bool ok = false;
            // The C locale accepts only "." as the decimal separator, as the importer does.
            const double value = QLocale::c().toDouble(column.at(r).trimmed(), &ok);
            // Every field of a known column in these texts must parse; a failure here means the
            // test input is not valid.
            EXPECT_TRUE(ok) << column.at(r).toStdString();
            values.push_back(value * entry->scale);
        }
    }
    // Labels are all of column 0 except the heading.
    expected.labels = reader.Column(0).mid(1);
    return expected;
}

// Every series of the recording is the expected one, with the first extremes as its minimum and
// maximum, and nothing else is there.
void ExpectRecordingIs(const VPowerQuality& recording, const Expected& expected)
{
    EXPECT_EQ(LabelsOf(recording), expected.labels);
    std::size_t seen = 0;
    for (int m = 0; m < recording.MeasurementCount(); ++m) {
        const VMeasurement& measurement = recording.Measurement(m);
        for (int p = 0; p < measurement.PhaseCount(); ++p) {
            const VPhase& phase = measurement.PhaseAt(p);
            // Statistics 0, 1 and 2 go with the AVG, MIN and MAX headings, as the FREQ MAX and
            // 1'th MIN cases show.
            for (int statistic = 0; statistic < 3; ++statistic) {
                const VValues& series = *phase.Series(VStatistic(statistic));
                const auto found = expected.series.find({measurement.Id(), phase.Number(), statistic});
                if (found == expected.series.end()) {
                    // A series that is not expected must exist but hold no values.
                    EXPECT_EQ(series.Count(), 0) << measurement.Id() << "/" << phase.Number() << "/" << statistic;
                    continue;
                }
                ++seen;
                const std::vector<double>& values = found->second;
                SCOPED_TRACE(testing::Message() << measurement.Id() << "/" << phase.Number() << "/" << statistic);
                // An exact double comparison, so the scaled values must equal the plain ones bit
                // for bit. The ASSERT leaves this function on the first mismatch.
                ASSERT_EQ(std::vector<double>(series.Data(), series.Data() + series.Count()), values);
                if (values.empty())
                    continue;
                // std::min_element and std::max_element return the first extreme, so on ties the
                // recording must also point to the earliest index.
                EXPECT_EQ(series.MinimumIndex(), std::min_element(values.begin(), values.end()) - values.begin());
                EXPECT_EQ(series.MaximumIndex(), std::max_element(values.begin(), values.end()) - values.begin());
            }
        }
    }
    // Counting the matches makes sure no expected series is missing from the recording.
    EXPECT_EQ(seen, expected.series.size());
}

class Rt4410Csv : public CsvFiles {
protected:
    VOpenedRecording Open(const QByteArray& bytes, const QString& name = QStringLiteral("export.csv"))
    {
        return OpenRecording(Write(name, bytes));
    }
    // The message of the VFormatError the file raises; fails the test when there is none.
    QString LoadError(const QByteArray& bytes)
    {
        try {
            Open(bytes, QStringLiteral("bad.csv"));
        } catch (const VFormatError& error) {
            return error.Message();
        }
        ADD_FAILURE() << "no error";
        return {};
    }
};

TEST_F(Rt4410Csv, ValuesLandInTheirSeries)
{
    // The heading VRMS(kV) L1 AVG maps to measurement 1, phase 0, statistic 0, scaled from kV to
    // V, so 1.5 becomes 1500. FREQ MAX maps to measurement 18, phase 4, statistic 2.
    const VOpenedRecording opened = Open("TIME,VRMS(kV) L1 AVG,Energy(kWh) ALL,VRMS(kV) L1 AVG,FREQ MAX\r\n"
                                         "2017/09/01 13:30:00,1.5,10.25,1.6,60.01\r\n"
                                         "2017/09/01 13:35:00,1.25,11,1.7,59.99\r\n");
    const VPowerQuality& r = *opened.recording;
    EXPECT_TRUE(opened.diagnostics.empty());
    // One heading twice: the second column's values follow the first's.
    EXPECT_EQ(SeriesOf(r, 1, 0, 0), std::vector<double>({1500.0, 1250.0, 1600.0, 1700.0}));
    EXPECT_EQ(SeriesOf(r, 14, 4, 0), std::vector<double>({10.25, 11.0}));
    EXPECT_EQ(SeriesOf(r, 18, 4, 2), std::vector<double>({60.01, 59.99}));
    EXPECT_EQ(LabelsOf(r), QStringList({"2017/09/01 13:30:00", "2017/09/01 13:35:00"}));
    // Measurements follow the order in which their first column appears, not the order of their
    // ids.
    EXPECT_EQ(r.Measurement(0).Id(), 1); // in column order
    EXPECT_EQ(r.Measurement(1).Id(), 14);
    EXPECT_FALSE(r.IsBinaryRecording());
    EXPECT_FALSE(r.ReportFlag());
    // With no N column there is no neutral, and L1 style names give naming kind 1.
    EXPECT_FALSE(r.SystemInfo().hasNeutral);
    EXPECT_EQ(r.SystemInfo().namingKind, 1);

    // A file with only a time column still yields its labels, with no measurements.
    const VOpenedRecording timeOnly = Open("TIME\n2017/09/01 13:30:00\n2017/09/01 13:35:00\n");
    EXPECT_EQ(timeOnly.recording->MeasurementCount(), 0);
    EXPECT_EQ(LabelsOf(*timeOnly.recording), QStringList({"2017/09/01 13:30:00", "2017/09/01 13:35:00"}));

    // A heading line alone: the series exist, empty.
    const VOpenedRecording headingOnly = Open("TIME,VRMS(V) N AVG\n");
    ASSERT_EQ(headingOnly.recording->MeasurementCount(), 1);
    EXPECT_TRUE(headingOnly.recording->SystemInfo().hasNeutral);
    EXPECT_EQ(headingOnly.recording->Measurement(0).PhaseAt(0).Average().Count(), 0);
}

TEST_F(Rt4410Csv, UnknownHeadingsAreReportedAndSkipped)
{
    // Headings are matched exactly: lower case, a doubled space, a trailing space and a quoted
    // heading with a comma are all unknown. Their fields, such as x, y and z, are never parsed.
    const VOpenedRecording opened = Open("TIME,vrms(v) l1 avg,VRMS(V) L1 AVG,VRMS(V)  L2 AVG,VRMS(V) L3 AVG ,\"a,b\"\n"
                                         "13:00:01,x,1,y,z,\"q,r\"\n"
                                         "13:00:02,,2,,,\"\"\n");
    std::vector<std::pair<int, QString>> reported;
    for (const VImportDiagnostic& d : opened.diagnostics) {
        EXPECT_EQ(d.kind, VImportDiagnostic::Kind::UnknownHeading);
        // Columns are reported by 1-based position: the second field is column 2.
        reported.emplace_back(d.column, d.text);
    }
    const std::vector<std::pair<int, QString>> expected = {
        {2, "vrms(v) l1 avg"}, {4, "VRMS(V)  L2 AVG"}, {5, "VRMS(V) L3 AVG "}, {6, "a,b"}};
    EXPECT_EQ(reported, expected);
    EXPECT_EQ(SeriesOf(*opened.recording, 1, 0, 0), std::vector<double>({1.0, 2.0}));
    EXPECT_EQ(opened.recording->MeasurementCount(), 1);
}

TEST_F(Rt4410Csv, PhaseNamingAndNeutral)
{
    struct Case {
        QStringList headings;
        int namingKind;
        bool neutral;
    };
    // The comments of the cases give the rule: the last voltage column decides the naming kind;
    // without voltage, the last column that has a naming decides.
    const Case cases[] = {
        {{"VRMS(V) L1 AVG"}, 1, false},
        {{"VRMS(V) L12 AVG"}, 2, false},
        {{"VRMS(V) L12 AVG", "VRMS(V) L1 MAX"}, 1, false},   // the last voltage column decides
        {{"VRMS(V) L12 AVG", "IRMS(A) L1 AVG"}, 2, false},   // voltage before anything else
        {{"IRMS(A) L23 AVG"}, 2, false},                     // no voltage: the last column with a naming
        {{"IRMS(A) L23 AVG", "P(kW) ALL AVG"}, 1, false},
        {{"P(kW) L31 AVG", "Foo"}, 2, false},
        {{"IRMS(A) N AVG"}, 1, true},
        {{}, 0, false},                                      // time alone: nothing to name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headings.join(';').toStdString());
        // Builds a heading line and one data line, with the value 1 under each heading.
        QByteArray text = "TIME";
        QByteArray line = "2017/09/01 00:00:00";
        for (const QString& heading : c.headings) {
            text += ',' + heading.toUtf8();
            line += ",1";
        }
        const VOpenedRecording opened = Open(text + '\n' + line + '\n');
        EXPECT_EQ(opened.recording->SystemInfo().namingKind, c.namingKind);
        EXPECT_EQ(opened.recording->SystemInfo().hasNeutral, c.neutral);
    }
}

TEST_F(Rt4410Csv, Encodings)
{
    const QString phi = QStringLiteral("\u03A6");
    Rt4410CsvExport csv;
    csv.times = {QStringLiteral("2017/09/01 13:30:00"), QStringLiteral("2017/09/01 13:35:00")};
    // Worked example: IHarmΦ(kV) L12 1'th MIN with 0.002 maps to key {50111, 0, 1} and becomes 2.0
    // after the kV scale. L12 lands on phase 0.
    csv.columns = {{"tan" + phi + " ALL AVG", {0.5, 0.25}}, {"VHarm" + phi + " L1 3'th MAX", {120.0, 121.5}},
                   {"IHarm" + phi + "(kV) L12 1'th MIN", {0.002, 0.003}}, {"FREQ AVG", {60.0, 59.98}}};
    const std::map<Key, std::vector<double>> series = {{{50009, 4, 0}, {0.5, 0.25}},
                                                       {{50013, 0, 2}, {120.0, 121.5}},
                                                       {{50111, 0, 1}, {2.0, 3.0}},
                                                       {{18, 4, 0}, {60.0, 59.98}}};
    // Each encoding must yield the same recording with no diagnostics.
    for (Rt4410CsvEncoding encoding : {Rt4410CsvEncoding::Utf8, Rt4410CsvEncoding::Utf8Bom, Rt4410CsvEncoding::Utf16LE,
                                       Rt4410CsvEncoding::Utf16BE}) {
        SCOPED_TRACE(int(encoding));
        csv.encoding = encoding;
        const VOpenedRecording opened = Open(WriteRt4410Csv(csv));
        EXPECT_TRUE(opened.diagnostics.empty());
        ExpectRecordingIs(*opened.recording, {series, {csv.times[0], csv.times[1]}});
    }

    // Windows-1252: a heading with accents.
    const VOpenedRecording cp1252 = Open("TIME,FREQ AVG,\xC9t\xE9\r\n2017/09/01 13:30:00,60,1\r\n");
    // The diagnostic text is the unknown heading decoded as Windows-1252.
    ASSERT_EQ(cp1252.diagnostics.size(), 1u);
    EXPECT_EQ(cp1252.diagnostics[0].text, QStringLiteral("\u00C9t\u00E9"));
    // Φ in UTF-8 in a file that is not UTF-8 throughout is still found.
    const VOpenedRecording mixed = Open("TIME,cos\xCE\xA6 L1 AVG\r\n2017/09/01 13:30:00,0.9\r\nset\xE9mbre\r\n");
    EXPECT_EQ(mixed.diagnostics.size(), 1u); // the skipped last line
    EXPECT_EQ(SeriesOf(*mixed.recording, 50010, 0, 0), std::vector<double>({0.9}));
}

TEST_F(Rt4410Csv, MalformedFilesGiveClearErrors)
{
    // The fixed seed gives the same 4096 random bytes on every run.
    std::mt19937 random(7);
    QByteArray binary(4096, '\0');
    for (char& byte : binary)
        byte = char(random());
    QByteArray noNul = binary;
    // With no NUL bytes, the test only needs some format error naming the file, whatever its
    // wording.
    noNul.replace('\0', '\x01');
    QByteArray manyGood = "TIME,VRMS(V) L1 AVG,FREQ AVG\n";
    for (int i = 0; i < 60; ++i)
        manyGood += "t," + QByteArray::number(i) + ",60\n";
    QByteArray laterBad = manyGood;
    laterBad += "t,1,sixty\n";
    QByteArray twoBad = "TIME,FREQ AVG\nt,1\nt,x\n";
    for (int i = 0; i < 60; ++i)
        twoBad += "t,5\n";
    twoBad += "t,y\n";

    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    // Each case's message must appear inside the error, so a message may carry extra text around
    // it.
    const Case cases[] = {
        {"empty file", "", "bad.csv: the file is empty"},
        {"empty first line", "\nTIME,FREQ AVG\nt,60\n", "bad.csv: the first line is empty"},
        {"binary", binary, "bad.csv: holds NUL bytes; it is not a text file"},
        {"binary without NUL", noNul, "bad.csv: "},
        {"not an export", "Date,Value\n2017,1\n", "bad.csv: not an RT4410 CSV export: none of its 2 column headings is known"},
        {"quoted decimal comma", "TIME,VRMS(V) L1 AVG\n2017/09/01 00:00:00,\"230,5\"\n",
         "bad.csv: line 2, column 2 \"VRMS(V) L1 AVG\": \"230,5\" is not a number (the decimal separator must be \".\")"},
        {"decimal comma", "TIME,VRMS(V) L1 AVG\n2017/09/01 00:00:00,230,5\n2017/09/01 00:01:00,231,5\n",
         "bad.csv: no line has the 2 fields of the heading line; line 2 has 3 (numbers written with a decimal comma?)"},
        {"empty field", "TIME,VRMS(V) L1 AVG,FREQ AVG\nt,,60\n", "bad.csv: line 2, column 2 \"VRMS(V) L1 AVG\": \"\" is not a number"},
        {"empty last field", "TIME,VRMS(V) L1 AVG,FREQ AVG\nt,1,,\n", "bad.csv: line 2, column 3 \"FREQ AVG\": \"\" is not a number"},
        {"text late in the file", laterBad, "bad.csv: line 62, column 3 \"FREQ AVG\": \"sixty\" is not a number"},
        {"the first bad field wins", twoBad, "bad.csv: line 3, column 2 \"FREQ AVG\": \"x\" is not a number"},
        {"hexadecimal", "TIME,FREQ AVG\nt,0x3C\n", "\"0x3C\" is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString message = LoadError(c.bytes);
        EXPECT_TRUE(message.contains(c.message)) << message.toStdString();
    }
}

TEST_F(Rt4410Csv, AwkwardButValidTextsReadAsThePlainReaderSees)
{
    // Besides the 400 valid lines with 4 fields, the else chain adds at most one line of another
    // width before each valid line: a short one when i % 7 == 3, otherwise a long one when i % 11
    // == 5, otherwise a blank one when i % 13 == 0.
    QByteArray widths = "TIME,VRMS(V) L1 AVG,IRMS(A) L1 MAX,Unknown\r\n";
    for (int i = 0; i < 400; ++i) {
        if (i % 7 == 3)
            widths += "short,1\r\n"; // dropped, in both halves of the file
        else if (i % 11 == 5)
            widths += "long,1,2,3,4\r\n";
        else if (i % 13 == 0)
            widths += "\r\n";
        // The label is i seconds after midnight, so i = 61 gives 00:01:01. The voltage is i % 17 *
        // 0.5, so i = 20 gives 1.5, and the current is 400 - i.
        widths += "2017/09/01 " + QTime(0, 0).addSecs(i).toString(QStringLiteral("hh:mm:ss")).toLatin1() + "," + QByteArray::number(i % 17 * 0.5) + "," +
                  QByteArray::number(400 - i) + ",x\r\n";
    }
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Each text is compared with ReadPlainly. The importer must agree with VCsvReader on
    // splitting, quoting, line ends, signs and exponents, and skipped lines.
    const Case cases[] = {
        {"lines of other widths", widths},
        {"bare CR line ends", "TIME,FREQ AVG,FREQ MIN\r 00:00:01,60,59.9\r 00:00:02,61,59.8\r"},
        {"mixed line ends", "TIME,FREQ AVG\n00:00:01,60\r\n00:00:02,61\r00:00:03,62\n"},
        {"trailing commas", "TIME,FREQ AVG,\n00:00:01,60,\n00:00:02,61,\n"},
        {"quotes", "\"TIME\",\"FREQ AVG\",\"x,y\"\n\"00:00:01\",\"60.5\",\"a,b\"\n\"00:00:02\",  61 ,\"\"\"\"\n"},
        {"signs and exponents", "TIME,FREQ AVG\n00:00:01,+6e1\n00:00:02,-0.5E-3\n00:00:03,.5\n00:00:04,7.\n"},
        {"same series from two headings", "TIME,TPF L1 AVG,PF L1 AVG,VRMS(V) L1 AVG,VRMS(kV) L1 AVG\n00:00:01,0.9,0.8,230,0.231\n"
                                          "bad\n00:00:02,0.91,0.81,231,0.232\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write(QStringLiteral("awkward.csv"), c.bytes);
        const VOpenedRecording opened = OpenRecording(path);
        ExpectRecordingIs(*opened.recording, ReadPlainly(path));
    }
}

TEST_F(Rt4410Csv, SkippedLinesAreNoted)
{
    const VOpenedRecording opened = Open("TIME,FREQ AVG\n00:00:01,60\n00:00:02,61,7\n\n00:00:03,62\n");
    ASSERT_EQ(opened.diagnostics.size(), 1u);
    EXPECT_EQ(opened.diagnostics[0].kind, VImportDiagnostic::Kind::Note);
    EXPECT_EQ(opened.diagnostics[0].text,
              QStringLiteral("export.csv: 1 lines without the 2 fields of the heading line were skipped, the first is line 3"));
    EXPECT_EQ(SeriesOf(*opened.recording, 18, 4, 0), std::vector<double>({60, 62}));
}

TEST_F(Rt4410Csv, ProgressAndCancel)
{
    const QString path = dir_.filePath(QStringLiteral("big.csv"));
    // Row 19999 is labelled 05:33:19 because 19999 seconds is 5 h 33 min 19 s, so the rows are one
    // second apart from midnight.
    SaveLargeRt4410Csv(path, 20000); // more than one block of the parser
    {
        V_RT4410_CsvImporter importer;
        std::vector<std::pair<qint64, qint64>> calls;
        // Returning true lets the load continue.
        importer.SetProgressCallback([&](qint64 done, qint64 total) {
            calls.emplace_back(done, total);
            return true;
        });
        importer.Load(path);
        ASSERT_GE(calls.size(), 2u);
        // The done value must never go back, and the last call must report done equal to total.
        for (std::size_t i = 1; i < calls.size(); ++i)
            EXPECT_GE(calls[i].first, calls[i - 1].first);
        EXPECT_EQ(calls.back().first, calls.back().second);
        ExpectRecordingIs(*importer.Recording(), ReadPlainly(path));
        EXPECT_EQ(importer.Recording()->TimeLabels().At(19999), QStringLiteral("2017/09/01 05:33:19"));
    }
    V_RT4410_CsvImporter importer;
    // Returning false cancels the load. Load throws VCancelled, yet Recording() still gives an
    // empty recording with no measurements and no labels.
    importer.SetProgressCallback([](qint64, qint64) { return false; });
    EXPECT_THROW(importer.Load(path), VCancelled);
    EXPECT_EQ(importer.Recording()->MeasurementCount(), 0); // nothing half-read stays
    EXPECT_TRUE(importer.Recording()->TimeLabels().IsEmpty());
}

TEST_F(Rt4410Csv, DemoSamplesRoundTrip)
{
    const QStringList paths = WriteCsvSamples(dir_.path(), false);
    ASSERT_EQ(paths.size(), 3);
    QSet<QString> stems;
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const VOpenedRecording opened = OpenRecording(path);
        EXPECT_TRUE(opened.diagnostics.empty());
        ExpectRecordingIs(*opened.recording, ReadPlainly(path));
        VCsvReader reader;
        reader.Load(path);
        for (const QString& heading : reader.Row(0)) {
            const CsvHeader_st* entry = V_RT4410_CsvImporter::FindHeading(heading);
            ASSERT_NE(entry, nullptr) << heading.toStdString();
            // Every heading in the samples must be found in the table. Only the part before the
            // first space takes part in the comparison below.
            stems.insert(heading.section(QLatin1Char(' '), 0, 0) + QStringLiteral(" %1").arg(entry->measurementId / 1000));
        }
    }
    QSet<QString> families;
    // The heading families are the first word of each table heading, cut before any "(". The
    // samples together must use exactly this set of families.
    for (const CsvHeader_st& entry : CsvHeadingTable())
        families.insert(entry.heading.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('('), 0, 0));
    QSet<QString> written;
    for (const QString& stem : stems)
        written.insert(stem.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('('), 0, 0));
    EXPECT_EQ(written, families);

    const VOpenedRecording delta = OpenRecording(dir_.filePath(QStringLiteral("rt4410_export_delta_kv.csv")));
    EXPECT_EQ(delta.recording->SystemInfo().namingKind, 2);
    // A kV file must come back in volts, above 13000.
    EXPECT_GT(SeriesOf(*delta.recording, 1, 0, 0).front(), 13000.0); // kV scaled to V
    const VOpenedRecording wye = OpenRecording(dir_.filePath(QStringLiteral("rt4410_export_wye.csv")));
    EXPECT_EQ(wye.recording->SystemInfo().namingKind, 1);
    EXPECT_TRUE(wye.recording->SystemInfo().hasNeutral);
    EXPECT_EQ(wye.recording->TimeLabels().Count(), 288);
}

} // namespace
