// The RT4410 importer frame: file recognition, the start text, the wiring table, and rejection of
// malformed files with a message that names the file and the fault.
#include "rt4410_fixture.h"
#include "model/ids.h"

#include "import/reader_choice.h"
#include "import/rt4410/rt4410_importer.h"
#include "import/rt4410/rt4410_types.h"
#include "model/datetime.h"
#include "model/errors.h"

#include <QDir>
#include <functional>

namespace {

// The rows expect fields taken at fixed places, whatever sits between them: year from bytes 0–3,
// month from 5–6, day from 8–9, and time from 12–13, 15–16 and 18–19, rebuilt as day/month/year.
// So "2017-09" gives year 2017 and month 09 with an empty day and time ("/09/2017 ::"). A NUL byte
// inside a field is left out ("13:30:0"), and bytes after the seconds are ignored.
TEST(Rt4410Timestamp, FormatsDayMonthYearAndTimeWhateverTheSeparators)
{
    struct Row {
        QByteArray text;
        QString formatted;
    };
    const Row rows[] = {
        {"2017-09-01  13:30:00", "01/09/2017 13:30:00"},
        {QByteArray("2017/09/01T 13.30.00", 20), "01/09/2017 13:30:00"},
        {QByteArray("2017-09-01  13:30:0\0", 20), "01/09/2017 13:30:0"},
        {QByteArray("2017-09-01  13:30:07\0\0\0\0", 24), "01/09/2017 13:30:07"},
        {"2017-09", "/09/2017 ::"},
    };
    for (const Row& row : rows) {
        // Keeps a copy so that the next check shows formatting leaves the input bytes as they
        // were.
        const QByteArray before = row.text;
        EXPECT_EQ(RT4410_PQA::FormatTimestamp(row.text), row.formatted) << row.text.constData();
        EXPECT_EQ(row.text, before);
    }
}

TEST(Rt4410Timestamp, ParsesOnlyRealDatesAndTimes)
{
    double days = -1;
    // A good text must yield the same day count that VDateTime::FromDate builds from its parts.
    ASSERT_TRUE(RT4410_PQA::ParseTimestamp("2017-09-01  13:30:00", days));
    EXPECT_DOUBLE_EQ(days, VDateTime::FromDate(2017, 9, 1, 13, 30, 0));
    // Each of these texts is refused: month 13, 30 February, hour 24, a letter in the year,
    // missing seconds, and an empty text.
    for (const char* text : {"2017-13-01  13:30:00", "2017-02-30  13:30:00", "2017-09-01  24:00:00",
                             "20x7-09-01  13:30:00", "2017-09-01  13:30:", ""})
        EXPECT_FALSE(RT4410_PQA::ParseTimestamp(text, days)) << text;
}

// The table covers wiring codes 0 to 9, and each row carries its own code as wiringNameId. Naming
// kind is 1 for even codes and 2 for odd ones, a neutral goes with kind 1, and codes outside the
// range give no row.
TEST(Rt4410Wiring, RowsMatchTheAnalyzer)
{
    struct Row {
        int namingKind, phaseCount;
        bool neutral;
    };
    const Row rows[10] = {{1, 3, true},  {2, 3, false}, {1, 1, true},  {2, 3, false}, {1, 2, true},
                          {2, 1, false}, {1, 3, true},  {2, 3, false}, {1, 3, true},  {2, 3, false}};
    for (int code = 0; code < 10; ++code) {
        const VWiringRow* row = V_RT4410_WiringInfo::Find(code);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->wiringNameId, code);
        EXPECT_EQ(row->namingKind, rows[code].namingKind);
        EXPECT_EQ(row->phaseCount, rows[code].phaseCount);
        EXPECT_EQ(row->hasNeutral, rows[code].neutral);
    }
    EXPECT_EQ(V_RT4410_WiringInfo::Find(10), nullptr);
    EXPECT_EQ(V_RT4410_WiringInfo::Find(-1), nullptr);
}

// Builds the least description each record type needs: the shared screen picture plus one short
// series, and one event for 0x03 and 0x14. Types 0x04, 0x08, 0x0A and 0x0B get only the picture
// and the description's defaults.
Rt4410Description Small(std::uint32_t type)
{
    Rt4410Description d;
    d.type = type;
    d.screen = TestScreenBmp();
    switch (type) {
    case 0x02: d.series[{MeasureId::kVoltageRms, 0}] = {230.0f, 231.0f}; break;
    // 0x03 falls through, so the dip/swell file also gets the one-sample voltage series of 0x07.
    case 0x03: d.events = {{1, 0, 150.0f, "01/09/2017 13:31:00", "00:00:01"}}; [[fallthrough]];
    case 0x07: d.series[{MeasureId::kVoltageRms, 0}] = {230.0f}; break;
    case 0x05: d.series[{MeasureId::kFirstTransient, 0}] = {1.0f, 2.0f}; break;
    // Only 0x06 is given a duration text.
    case 0x06: d.series[{MeasureId::kActivePower, 0}] = {3.0f}; d.duration = "00:05:00"; break;
    case 0x09: d.series[{MeasureId::kFlicker, 0}] = {0.5f}; break;
    case 0x14:
        d.series[{MeasureId::kVoltageRms, 0}] = {127.0f};
        d.events = {{27, 0, 100.0f, "01/09/2017 14:00:00", "00:00:01"}};
        break;
    default: break;
    }
    return d;
}

// The eleven record type codes that the recognition and truncation tests run through.
constexpr std::uint32_t kTypes[] = {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x14};

class Rt4410Frame : public Rt4410Files {
protected:
    // The message of the VFormatError that opening `path` throws; fails the test when it opens.
    QString OpenError(const QString& path)
    {
        // Only VFormatError is caught; any other exception leaves the test and gtest reports it.
        try {
            OpenRecording(path);
        } catch (const VFormatError& error) {
            return error.Message();
        }
        ADD_FAILURE() << "opened " << path.toStdString();
        return {};
    }
};

// CanImport needs the .pqa extension in either case, a known type code and a regular file.
// CreateImporter goes by content, so the valid bytes named .bin still get a reader. The unknown
// code, the short and empty files, the missing path and the folder get none.
TEST_F(Rt4410Frame, RecognisesRecordTypesByNameAndCode)
{
    const QByteArray valid = WriteRt4410(Small(0x02));
    Rt4410Description unknown = Small(0x02);
    // 0x63 is a type code outside kTypes, written with no series.
    unknown.type = 0x63;
    unknown.series.clear();
    // A folder whose name ends in .pqa, so that only its being a folder can make it fail.
    QDir().mkpath(Path(QStringLiteral("folder.pqa")));
    struct Row {
        QString path;
        bool accepted;
    };
    const Row rows[] = {
        {Write(QStringLiteral("REC001.pqa"), valid), true},
        {Write(QStringLiteral("REC002.PQA"), valid), true},
        {Write(QStringLiteral("REC003.bin"), valid), false},
        {Write(QStringLiteral("unknown.pqa"), unknown), false},
        {Write(QStringLiteral("three.pqa"), valid.left(3)), false},
        {Write(QStringLiteral("empty.pqa"), QByteArray()), false},
        {Path(QStringLiteral("missing.pqa")), false},
        {Path(QStringLiteral("folder.pqa")), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        EXPECT_EQ(V_RT4410_PqaImporter::CanImport(row.path), row.accepted);
        EXPECT_EQ(V_RT4410_PqaImporter::CreateImporter(row.path) != nullptr, row.accepted || row.path.endsWith(".bin"));
    }
    for (std::uint32_t type : kTypes) {
        // Each pass overwrites t.pqa, and the reader chosen for it must report the type code that
        // was written.
        const auto reader = V_RT4410_PqaImporter::CreateImporter(Write(QStringLiteral("t.pqa"), Small(type)));
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(dynamic_cast<const RT4410_PQA_Reader&>(*reader).TypeCode(), type);
    }
    // The upper-case file of type 0x02 opens and reports the data type of a trend record.
    EXPECT_EQ(OpenRecording(Path(QStringLiteral("REC002.PQA"))).recording->SystemInfo().dataType,
              QStringLiteral("Volt & Ampere & Hertz"));
    // Three bytes are too few to be recognised, so opening fails without naming a record type.
    EXPECT_EQ(OpenError(Path(QStringLiteral("three.pqa"))), QStringLiteral("three.pqa: not a recording of the RT4410 or KLS8000"));
    EXPECT_EQ(OpenError(Path(QStringLiteral("missing.pqa"))), QStringLiteral("missing.pqa: no such file"));
}

TEST_F(Rt4410Frame, RejectsEveryTruncation)
{
    constexpr qint64 kHeader = 224794;
    for (std::uint32_t type : kTypes) {
        const QByteArray bytes = WriteRt4410(Small(type));
        // The cuts keep the 4-byte type code alone, part of the header, one byte less than
        // kHeader, exactly kHeader, halfway into what follows it, and one byte short of the whole
        // file. The 4-byte cut still lets the message name the type, unlike the 3-byte file in
        // ReaderRefusesFilesItCannotRead.
        for (qint64 cut : {qint64(4), qint64(100), kHeader - 1, kHeader, kHeader + (bytes.size() - kHeader) / 2,
                           qint64(bytes.size()) - 1}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " cut at " << cut);
            const QString message = OpenError(Write(QStringLiteral("REC001.pqa"), bytes.left(cut)));
            EXPECT_TRUE(message.startsWith(QStringLiteral("REC001.pqa: record type 0x"))) << message.toStdString();
            // The real size must appear in the form that GroupedNumber gives it.
            EXPECT_TRUE(message.endsWith(QStringLiteral("the file has ") + RT4410_PQA::GroupedNumber(cut)))
                << message.toStdString();
        }
    }
}

// Each row raises one count or code past what the file or its fixed array holds. The figures show
// that sizes are computed wider than 32 bits: the 0x03 file holds one 112-byte event, so two need
// 384 914 + 112 = 385 026 bytes. The 0x14 file, less its one 116-byte event, leaves 952 134, and
// 952 134 + 4294967295 × 116 = 498 217 158 354.
TEST_F(Rt4410Frame, RejectsCountsBeyondArraysAndFile)
{
    struct Row {
        std::uint32_t type;
        std::function<void(Rt4410Description&)> change;
        QString message;
    };
    // Sample counts are compared with array capacities: 300 for 0x02, 0x06 and 0x09, 5000 for 0x03
    // and 0x07, and 2000 per block of 0x14. 0xFFFFFFFF is reported unsigned as 4294967295. For
    // 0x05, 229 598 + 4800 = 234 398 is one transient more than the single one the file holds.
    const Row rows[] = {
        {0x02, [](auto& d) { d.count = 301; }, "record type 0x02: the sample count gives 301 samples, the array holds 300"},
        {0x03, [](auto& d) { d.count = 5001; }, "record type 0x03: the sample count gives 5001 samples, the array holds 5000"},
        {0x06, [](auto& d) { d.count = 0xFFFFFFFF; }, "record type 0x06: the sample count gives 4294967295 samples, the array holds 300"},
        {0x07, [](auto& d) { d.count = 5001; }, "record type 0x07: the sample count gives 5001 samples, the array holds 5000"},
        {0x09, [](auto& d) { d.count = 301; }, "record type 0x09: the sample count gives 301 samples, the array holds 300"},
        {0x14, [](auto& d) { d.count = 2001; },
         "record type 0x14: the Voltage RMS block of channel 0 gives 2001 samples, the array holds 2000"},
        {0x03, [](auto& d) { d.eventCount = 2; }, "record type 0x03 lists 2 events of 112 bytes and needs 385 026 bytes, the file has 384 914"},
        {0x14, [](auto& d) { d.eventCount = 0xFFFFFFFF; },
         "record type 0x14 lists 4294967295 events of 116 bytes and needs 498 217 158 354 bytes, the file has 952 250"},
        {0x05, [](auto& d) { d.transientCount = 2; }, "record type 0x05 lists 2 transients of 4800 bytes and needs 234 398 bytes, the file has 229 598"},
        {0x05, [](auto& d) { d.transientCount = 5001; }, "record type 0x05: lists 5001 transients, at most 5000 can be numbered"},
        {0x08, [](auto& d) { d.wiring = 10; }, "wiring code 10 is not an RT4410 wiring (0 to 9)"},
        {0x14, [](auto& d) { d.wiring = -1; }, "wiring code -1 is not an RT4410 wiring (0 to 9)"},
        {0x0B, [](auto& d) { d.start = "yesterday at noon"; }, "the start text \"yesterday at noon\" is no date and time"},
    };
    for (const Row& row : rows) {
        Rt4410Description d = Small(row.type);
        row.change(d);
        // Every message starts with the file name and a colon, then the fault.
        EXPECT_EQ(OpenError(Write(QStringLiteral("REC001.pqa"), d)), QStringLiteral("REC001.pqa: ") + row.message);
    }
}

// Loads straight through the type 0x02 reader, without recognition, so the reader's own checks
// give the message. Files too short for a type code still name 0x02, the type this reader expects.
TEST_F(Rt4410Frame, ReaderRefusesFilesItCannotRead)
{
    QDir().mkpath(Path(QStringLiteral("folder.pqa")));
    struct Row {
        QString path;
        QString message;
    };
    const Row rows[] = {
        {Write(QStringLiteral("three.pqa"), QByteArray("\x02\0\0", 3)), "three.pqa: record type 0x02: the file has 3 bytes, too few for a record type code"},
        {Write(QStringLiteral("empty.pqa"), QByteArray()), "empty.pqa: record type 0x02: the file has 0 bytes, too few for a record type code"},
        {Write(QStringLiteral("dip.pqa"), Small(0x03)), "dip.pqa: holds record type 0x03, not 0x02"},
        {Path(QStringLiteral("folder.pqa")), "folder.pqa: is a folder, not a recording file"},
    };
    for (const Row& row : rows) {
        RT4410_PQA_Type02 reader;
        try {
            reader.Load(row.path);
            ADD_FAILURE() << "loaded " << row.path.toStdString();
        } catch (const VFormatError& error) {
            EXPECT_EQ(error.Message(), row.message);
        }
    }
}

// An unreadable picture is not fatal: the recording opens with a null bitmap and one diagnostic.
// Type 0x08 still yields its nine parameters, the count that UnbalanceCase in the round-trip test
// expects.
TEST_F(Rt4410Frame, OpensWithoutAnUnreadableScreenPicture)
{
    Rt4410Description d = Small(0x08);
    d.screen = "BM not really a bitmap";
    const VOpenedRecording opened = OpenRecording(Write(QStringLiteral("REC001.pqa"), d));
    EXPECT_TRUE(opened.recording->ScreenBitmap().isNull());
    ASSERT_EQ(opened.diagnostics.size(), 1u);
    EXPECT_EQ(opened.diagnostics[0].text, QStringLiteral("REC001.pqa: the screen picture is not a readable BMP image"));
    EXPECT_EQ(opened.recording->ParameterCount(), 9);
}

// The first file has an extra voltage series on channel 1; after the second load, only the second
// file's channels, wiring and samples may remain.
TEST_F(Rt4410Frame, SecondLoadReplacesTheRecording)
{
    Rt4410Description first = Small(0x02);
    first.series[{MeasureId::kVoltageRms, 1}] = {1.0f, 2.0f};
    Rt4410Description second = Small(0x02);
    second.wiring = 2;
    RT4410_PQA_Type02 reader;
    reader.Load(Write(QStringLiteral("a.pqa"), first));
    reader.Load(Write(QStringLiteral("b.pqa"), second));
    const VPowerQuality& r = *reader.Recording();
    EXPECT_EQ(r.Measurement(0).PhaseCount(), 2); // L1 and N of the one-phase wiring
    // Two samples: the 230 and 231 that Small gives type 0x02.
    EXPECT_EQ(r.Measurement(0).PhaseAt(0).Average().Count(), 2);
    // The picture also comes from the second file and is not left empty.
    EXPECT_FALSE(reader.ScreenPicture().isNull());
}

} // namespace
