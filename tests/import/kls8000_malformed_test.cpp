// Malformed KLS8000 files: every one must end in a VFormatError that names the file and says
// what is wrong, never in a read outside the file (the sanitizer build checks that).
#include "kls8000_test_helpers.h"
#include "model/ids.h"

#include <QDir>
#include <climits>
#include <cstring>

namespace {

using namespace kls8000_test;

constexpr std::uint32_t kTypes[] = {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0B, 0x14};

// A small valid file of each type with every block present and some events.
Kls8000Recording Sample(std::uint32_t type)
{
    // Every sample is built for wiring code 1. Types 0x04 and 0x0B have no case in the switch
    // below, so their files carry only what Base sets.
    Kls8000Recording r = Base(type, 1);
    const std::vector<Kls8000Event> events = {{0, 27, 1.0f, 1700000000, 100}, {1, 28, 2.0f, 1700000100, 200}};
    switch (type) {
    case 0x02: r.series[{MeasureId::kVoltageRms, 0}] = Ramp(10, 1.0f); break;
    case 0x03:
    case 0x07:
        // The chained assignment gives the voltage and current series of all four phases, 0 to 3,
        // the same 8-sample ramp.
        for (int p = 0; p < 4; ++p)
            r.series[{MeasureId::kVoltageRms, p}] = r.series[{MeasureId::kCurrentRms, p}] = Ramp(8, 1.0f);
        r.events = events;
        break;
    case 0x05:
        for (int p = 0; p < 4; ++p)
            r.series[{MeasureId::kFirstTransient, p}] = r.series[{5002, p}] = Ramp(600, 1.0f);
        break;
    case 0x06: r.series[{MeasureId::kActivePower, 0}] = Ramp(10, 1.0f); break;
    // The 0x08 sample carries no series, only one parameter at phase 4.
    case 0x08: r.parameters[{ParameterId::kFrequency, 4}] = 60.0; break;
    case 0x09: r.series[{MeasureId::kFlicker, 0}] = Ramp(10, 1.0f); break;
    case 0x14:
        r.series[{MeasureId::kVoltageRms, 0}] = Ramp(5, 1.0f);
        r.events = events;
        break;
    }
    return r;
}

// Prints without a leading zero and in lower case, so 0x0B becomes "b" and a file name reads like
// cut_b_40.pqa.
QString Hex(std::uint32_t type)
{
    return QString::number(type, 16);
}

// Loads through the importer and returns the error message; fails the test when there is none.
QString LoadError(const QString& path)
{
    // CreateImporter returns null when no reader accepts the path. The empty string returned then
    // also fails the caller's startsWith check.
    std::unique_ptr<VPqaFileImporter> importer = V_KLS8000_PqaImporter::CreateImporter(path);
    if (!importer) {
        ADD_FAILURE() << "no reader for " << path.toStdString();
        return {};
    }
    // Only VFormatError is caught here. Any other exception leaves the test through gtest and
    // fails it.
    try {
        importer->Load(path);
    } catch (const VFormatError& error) {
        return error.Message();
    }
    // Reaching this line means Load returned normally from a file that should have been refused.
    ADD_FAILURE() << path.toStdString() << " loaded without an error";
    return {};
}

TEST(Kls8000Malformed, TruncatedFilesOfEveryType)
{
    Files files;
    for (std::uint32_t type : kTypes) {
        const Kls8000Recording r = Sample(type);
        const QByteArray bytes = WriteKls8000(r);
        const qint64 size = bytes.size();
        const qint64 picture = r.picture.size();
        const qint64 data = Kls8000DataOffset(r);
        // Each cut keeps the first `cut` bytes of the file. The points straddle the 48-byte
        // threshold checked below, fall around the picture start at 40 and its middle, sit just
        // before, at and after the start of the type's data, and land in the middle and near the
        // end.
        for (qint64 cut : {qint64(0), qint64(4), qint64(39), qint64(40), qint64(47), qint64(48), 40 + picture / 2,
                           data - 1, data, data + 1, data + 7, (data + size) / 2, size - 49, size - 1}) {
            const QString name = QStringLiteral("cut_%1_%2.pqa").arg(Hex(type)).arg(cut);
            const QString path = files.Write(name, bytes.left(qsizetype(cut)));
            // A file shorter than 48 bytes must already be refused by recognition. CreateImporter
            // then gives no importer, rather than one that fails later in Load.
            if (cut < 48) {
                EXPECT_FALSE(V_KLS8000_PqaImporter::CanImport(path)) << name.toStdString();
                EXPECT_EQ(V_KLS8000_PqaImporter::CreateImporter(path), nullptr) << name.toStdString();
                continue;
            }
            const QString message = LoadError(path);
            // The message must begin with the bare file name and ": ", not the full temporary
            // path.
            EXPECT_TRUE(message.startsWith(name + QStringLiteral(": "))) << message.toStdString();
        }
    }
}

struct FieldCase {
    const char* name;
    std::uint32_t type;
    // A negative offset is absolute: -16 writes at byte 16 of the file, while 4 writes four bytes
    // past Kls8000DataOffset.
    qint64 offset;    // from the start of the type's data; negative = from the start of the file
    // Held as int64 so that both negative codes and 0xFFFFFFFF fit. At use it is truncated to
    // uint32, so -1 becomes 0xFFFFFFFF and -8 becomes 0xFFFFFFF8.
    std::int64_t value; // written as 32 bits
    const char* says; // part of the message
};

// Each case overwrites one 32-bit field of a valid sample and names a fragment the error message
// must contain. The huge variants check that a count near 2^32 is refused rather than used for a
// read.
const FieldCase kFieldCases[] = {
    {"WiringZero", 0x02, -16, 0, "wiring code 0"},
    {"WiringEleven", 0x08, -16, 11, "wiring code 11"},
    {"WiringNegative", 0x14, -16, -1, "wiring code -1"},
    {"PictureLengthHuge", 0x02, -24, 0xFFFFFFFF, "screen picture"},
    {"VoltAmpereHertzCount", 0x02, 100, 601, "sample count is 601"},
    {"VoltAmpereHertzCountHuge", 0x02, 100, 0xFFFFFFFF, "sample count"},
    {"PowerEnergyCount", 0x06, 192, 601, "sample count is 601"},
    {"FlickerCount", 0x09, 36, 601, "sample count is 601"},
    {"MonitorVoltageCount", 0x14, 0x4A4, 1025, "sample count"},
    {"MonitorThdCount", 0x14, 0x34A8, 1025, "sample count"},
    {"MonitorFlickerCount", 0x14, 0x64AC, 1025, "sample count"},
    {"MonitorUnbalanceCount", 0x14, 0x94B0, 1025, "sample count"},
    {"MonitorFrequencyCount", 0x14, 0xC4B4, 1025, "sample count"},
    {"MonitorEventsPastEnd", 0x14, 62648, 10, "event records"},
    {"MonitorEventsHuge", 0x14, 62648, 0xFFFFFFFF, "event records"},
    {"DipSwellNegativeSize", 0x03, 0, -8, "negative"},
    {"DipSwellSizePastEnd", 0x03, 0, INT_MAX, "channel arrays"},
    {"DipSwellEventsPastEnd", 0x03, 4, 97, "event records"},
    {"DipSwellEventsHuge", 0x03, 4, 0xFFFFFFFF, "event records"},
    {"InrushNegativeSize", 0x07, 8, -1, "negative"},
    {"InrushSizePastEnd", 0x07, 8, 8 * 32 * 9, "channel arrays"},
    {"InrushEventsPastEnd", 0x07, 12, 1000, "event records"},
    {"TransientsPastEnd", 0x05, 0, 3, "transients"},
    {"TransientsBeyondTheirIds", 0x05, 0, 5001, "transient count is 5001"},
};

class Kls8000BadField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(Kls8000BadField, IsReportedByName)
{
    const FieldCase& c = GetParam();
    const Kls8000Recording r = Sample(c.type);
    QByteArray bytes = WriteKls8000(r);
    // Worked examples: WiringZero has offset -16, so `at` is 16. DipSwellEventsPastEnd has offset
    // 4, so `at` is Kls8000DataOffset(r) + 4.
    const qint64 at = c.offset < 0 ? -c.offset : Kls8000DataOffset(r) + c.offset;
    const std::uint32_t value = std::uint32_t(c.value);
    // Overwrites exactly four bytes with the host-order bytes of the truncated value. Everything
    // else in the file stays as the writer produced it.
    std::memcpy(bytes.data() + at, &value, 4);
    Files files;
    const QString message = LoadError(files.Write(QStringLiteral("REC007.PQA"), bytes));
    EXPECT_TRUE(message.startsWith(QStringLiteral("REC007.PQA: "))) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromLatin1(c.says))) << message.toStdString();
}

// The case name becomes the test name, for example
// Fields/Kls8000BadField.IsReportedByName/WiringZero.
INSTANTIATE_TEST_SUITE_P(Fields, Kls8000BadField, ::testing::ValuesIn(kFieldCases),
                         [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

TEST(Kls8000Malformed, PictureLengthPastTheEnd)
{
    Files files;
    for (std::uint32_t type : kTypes) {
        QByteArray bytes = WriteKls8000(Sample(type));
        // The length is one byte more than the file holds after offset 40. For a 1000-byte file it
        // is 961, so the picture would need to run to byte 1001.
        const std::uint32_t length = std::uint32_t(bytes.size() - 40 + 1);
        // Offset 24 is the same field that PictureLengthHuge overwrites.
        std::memcpy(bytes.data() + 24, &length, 4);
        const QString message = LoadError(files.Write(QStringLiteral("p.pqa"), bytes));
        EXPECT_TRUE(message.contains(QStringLiteral("the screen picture needs"))) << message.toStdString();
    }
}

TEST(Kls8000Malformed, UnreadablePicture)
{
    Kls8000Recording r = Sample(0x08);
    // Everything after the first 8 bytes of the picture becomes 0x55. The signature stays intact,
    // so the file still passes recognition, and only the decoding of the picture fails.
    std::memset(r.picture.data() + 8, 0x55, std::size_t(r.picture.size() - 8)); // signature kept
    Files files;
    // The picture is dropped with a warning; the data open, as with a damaged RT4410 screen.
    std::unique_ptr<VPqaFileImporter> importer = V_KLS8000_PqaImporter::CreateImporter(files.Write(QStringLiteral("p.pqa"), WriteKls8000(r)));
    ASSERT_NE(importer, nullptr);
    // Load must not throw here. The picture problem has to arrive as exactly one diagnostic, and
    // the screen picture has to come back null.
    importer->Load(files.Path(QStringLiteral("p.pqa")));
    ASSERT_EQ(importer->Diagnostics().size(), 1u);
    EXPECT_TRUE(importer->Diagnostics()[0].text.contains(QStringLiteral("not a readable PNG")));
    EXPECT_TRUE(importer->ScreenPicture().isNull());
}

TEST(Kls8000Malformed, NotAcceptedByTheKlsReader)
{
    Files files;
    // An RT4410 recording: the same record type codes, but a BMP screen at offset 100 and no PNG
    // signature at 40.
    QByteArray rt4410(224794 + 30116, '\0');
    // Byte 0 holds type code 0x02, which is also in kTypes, so only the missing signature at 40
    // can tell the two formats apart.
    rt4410[0] = 0x02;
    rt4410[100] = 'B';
    rt4410[101] = 'M';
    QByteArray wrongCode = WriteKls8000(Sample(0x08));
    wrongCode[0] = 0x0A; // the RT4410 has it, the KLS8000 not
    QByteArray unknownCode = wrongCode;
    // 0x15 is not in kTypes, so this file carries a type code the KLS reader does not know.
    unknownCode[0] = 0x15;
    QByteArray noSignature = WriteKls8000(Sample(0x02));
    // Byte 41 lies inside the picture signature that starts at byte 40.
    noSignature[41] = 'J';
    const std::pair<const char*, QByteArray> cases[] = {
        {"rt4410.pqa", rt4410}, {"type0a.pqa", wrongCode}, {"type15.pqa", unknownCode}, {"nosig.pqa", noSignature},
        {"empty.pqa", QByteArray()},
    };
    // Every case must be refused both by CanImport and by CreateImporter, the empty file included.
    for (const auto& [name, bytes] : cases) {
        const QString path = files.Write(QString::fromLatin1(name), bytes);
        EXPECT_FALSE(V_KLS8000_PqaImporter::CanImport(path)) << name;
        EXPECT_EQ(V_KLS8000_PqaImporter::CreateImporter(path), nullptr) << name;
    }
    EXPECT_FALSE(V_KLS8000_PqaImporter::CanImport(files.Path(QStringLiteral("missing.pqa"))));
    EXPECT_EQ(V_KLS8000_PqaImporter::CreateImporter(files.Path(QStringLiteral("missing.pqa"))), nullptr);
    // A directory given a .pqa name must be refused just like a missing file.
    ASSERT_TRUE(QDir(files.Path(QString())).mkdir(QStringLiteral("folder.pqa")));
    EXPECT_FALSE(V_KLS8000_PqaImporter::CanImport(files.Path(QStringLiteral("folder.pqa"))));
}

TEST(Kls8000Malformed, ReaderOfAnotherTypeRejectsTheFile)
{
    Files files;
    const QString flicker = files.Write(QStringLiteral("f.pqa"), WriteKls8000(Sample(0x09)));
    const QString scope = files.Write(QStringLiteral("s.pqa"), WriteKls8000(Sample(0x0B)));
    // The importer is chosen for the flicker file (0x09) but then loads the scope file (0x0B). It
    // must refuse with a message naming s.pqa instead of reading the file as flicker data.
    std::unique_ptr<VPqaFileImporter> importer = V_KLS8000_PqaImporter::CreateImporter(flicker);
    ASSERT_TRUE(importer);
    try {
        importer->Load(scope);
        // Reached only when Load returned without throwing.
        ADD_FAILURE() << "a flicker reader loaded a scope file";
    } catch (const VFormatError& error) {
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("s.pqa: "))) << error.Message().toStdString();
    }
}

} // namespace
