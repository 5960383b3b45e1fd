// Files a hostile or unlucky user may hand over: padded, relabelled, with fields that claim more
// than the file holds. The data open with a warning where they can, and every valid demo file
// opens without one.
#include "import/reader_choice.h"
#include "model/errors.h"
#include "model/ids.h"
#include "rt4410_fixture.h"
#include "support/kls8000_writer.h"
#include "support/samples.h"

#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class HostileFiles : public Rt4410Files {
protected:
    // Returns the VFormatError message of a file that must not open. If the file opens, the test
    // fails and an empty string is returned.
    QString OpenError(const QString& path)
    {
        try {
            OpenRecording(path);
        } catch (const VFormatError& error) {
            return error.Message();
        }
        ADD_FAILURE() << "opened " << path.toStdString();
        return {};
    }
    // The one diagnostic of a file that opens; fails the test when there is not exactly one.
    QString OnlyWarning(const QString& path)
    {
        // Any failure other than VFormatError propagates from OpenRecording and fails the test.
        const VOpenedRecording opened = OpenRecording(path);
        if (opened.diagnostics.size() != 1) {
            ADD_FAILURE() << path.toStdString() << ": " << opened.diagnostics.size() << " diagnostics";
            return {};
        }
        return opened.diagnostics.front().text;
    }
};

// The fixed seed gives the same tail on every run, so a failure can be reproduced.
QByteArray RandomBytes(qsizetype count)
{
    QByteArray bytes(count, '\0');
    QRandomGenerator generator(16);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // EXPECT, not ASSERT, because ASSERT cannot return a value from this function. A failed open
    // yields an empty array.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Writes every demo file of the three writers. Any diagnostic fails the test and prints the first
// one.
TEST_F(HostileFiles, EveryDemoFileOpensWithoutAWarning)
{
    const QString folder = Path(QStringLiteral("samples"));
    QDir().mkpath(folder);
    QStringList files = WriteRt4410Samples(folder) + WriteKls8000Samples(folder) + WriteCsvSamples(folder, false);
    // Guards against passing with too few or no files written.
    ASSERT_GE(files.size(), 20);
    for (const QString& file : files) {
        const VOpenedRecording opened = OpenRecording(file);
        EXPECT_TRUE(opened.diagnostics.empty())
            << file.toStdString() << ": " << (opened.diagnostics.empty() ? "" : opened.diagnostics[0].text.toStdString());
    }
}

// Appends 100 KiB of random bytes to each .pqa demo file, and 100 × 1024 = 102400 is the count the
// warning must name. The record type and its name differ between files, so only the start and end
// of the text are checked.
TEST_F(HostileFiles, BytesAfterTheLastBlockAreNamedAndCounted)
{
    const QString folder = Path(QStringLiteral("samples"));
    QDir().mkpath(folder);
    const QByteArray tail = RandomBytes(100 * 1024);
    for (const QString& file : WriteRt4410Samples(folder) + WriteKls8000Samples(folder)) {
        // Only the .pqa files are padded; any other files the writers return are skipped.
        if (!file.endsWith(QLatin1String(".pqa")))
            continue;
        SCOPED_TRACE(file.toStdString());
        const QByteArray bytes = ReadFile(file);
        const QString padded = Write(QStringLiteral("padded.pqa"), bytes + tail);
        const QString warning = OnlyWarning(padded);
        EXPECT_TRUE(warning.startsWith(QStringLiteral("padded.pqa: 102400 bytes after the last block of record type 0x")))
            << warning.toStdString();
        EXPECT_TRUE(warning.endsWith(QStringLiteral(") were not read"))) << warning.toStdString();
        // The data still open, as without the tail.
        EXPECT_EQ(OpenRecording(padded).recording->MeasurementCount(), OpenRecording(file).recording->MeasurementCount());
    }
}

// A file written as type 0x07 gets its first byte changed to 0x0B. Read as 0x0B, it leaves 150368
// bytes over, so opening warns instead of succeeding quietly.
TEST_F(HostileFiles, RelabelledRecordTypeDoesNotOpenSilently)
{
    Rt4410Description inrush;
    inrush.type = 0x07;
    inrush.screen = TestScreenBmp();
    inrush.series[{MeasureId::kVoltageRms, 0}] = {230.0f, 229.0f};
    QByteArray bytes = WriteRt4410(inrush);
    bytes[0] = 0x0B;
    const QString warning = OnlyWarning(Write(QStringLiteral("REC.pqa"), bytes));
    EXPECT_EQ(warning, QStringLiteral("REC.pqa: 150368 bytes after the last block of record type 0x0B (Scope) were not read"));
}

// The picture length at offset 24 is set one below the PNG size. That gives two diagnostics in
// order: the shortened picture cannot be read, and the single byte left over is reported with
// singular wording.
TEST_F(HostileFiles, Kls8000PictureLengthOneShort)
{
    Kls8000Recording r;
    r.recordType = 0x08;
    r.start = 1700000000;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    r.picture = PngBytes(image);
    r.parameters[{ParameterId::kFrequency, 4}] = 60.0;
    QByteArray bytes = WriteKls8000(r);
    const std::uint32_t shortLength = std::uint32_t(r.picture.size() - 1);
    std::memcpy(bytes.data() + 24, &shortLength, 4);
    const VOpenedRecording opened = OpenRecording(Write(QStringLiteral("k.pqa"), bytes));
    ASSERT_EQ(opened.diagnostics.size(), 2u);
    EXPECT_EQ(opened.diagnostics[0].text,
              QStringLiteral("k.pqa: the screen picture (%1 bytes at offset 40) is not a readable PNG image").arg(shortLength));
    EXPECT_EQ(opened.diagnostics[1].text,
              QStringLiteral("k.pqa: 1 byte after the last block of record type 0x08 (Unbalance) was not read"));
    EXPECT_TRUE(opened.recording->ScreenPng().isNull());
}

TEST_F(HostileFiles, PicturesThatDoNotHoldTheirPixelsAreDroppedAndTheDataKept)
{
    // RT4410: a BMP header that claims 5000 x 5000 pixels in one screen's bytes.
    Rt4410Description d;
    d.type = 0x08;
    d.screen = TestScreenBmp();
    const std::int32_t side = 5000;
    // Offsets 18 and 22 of a BMP header hold the width and height. 5000 × 5000 pixels is far more
    // than one screen's bytes hold.
    std::memcpy(d.screen.data() + 18, &side, 4);
    std::memcpy(d.screen.data() + 22, &side, 4);
    VOpenedRecording rt = OpenRecording(Write(QStringLiteral("REC.pqa"), d));
    EXPECT_TRUE(rt.recording->ScreenBitmap().isNull());
    ASSERT_EQ(rt.diagnostics.size(), 1u);
    EXPECT_EQ(rt.diagnostics[0].text, QStringLiteral("REC.pqa: the screen picture is not a readable BMP image"));
    // The recording must still hold parameters even though its picture was dropped.
    EXPECT_GT(rt.recording->ParameterCount(), 0);

    // KLS8000: a damaged PNG is no reason to lose the recording either.
    Kls8000Recording k;
    k.recordType = 0x08;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    k.picture = PngBytes(image);
    // The 8-byte PNG signature is kept and everything after it is overwritten with 0x55. The data
    // still start like a PNG, but none of the image can be read.
    std::memset(k.picture.data() + 8, 0x55, std::size_t(k.picture.size() - 8));
    k.parameters[{ParameterId::kFrequency, 4}] = 60.0;
    VOpenedRecording kls = OpenRecording(Write(QStringLiteral("k.pqa"), WriteKls8000(k)));
    EXPECT_TRUE(kls.recording->ScreenPng().isNull());
    ASSERT_EQ(kls.diagnostics.size(), 1u);
    EXPECT_TRUE(kls.diagnostics[0].text.contains(QStringLiteral("is not a readable PNG image")));
    EXPECT_GT(kls.recording->ParameterCount(), 0);
}

// The largest, -1 and the smallest int32 are each expected to be refused, with the kind printed in
// full in the message.
TEST_F(HostileFiles, EventKindsAtTheEdgeOfTheRange)
{
    Rt4410Description d;
    d.type = 0x03;
    d.screen = TestScreenBmp();
    d.series[{MeasureId::kVoltageRms, 0}] = {230.0f};
    for (const std::int32_t kind : {std::numeric_limits<std::int32_t>::max(), -1, std::numeric_limits<std::int32_t>::min()}) {
        // Assigning replaces the single event, so each pass writes a file with only that kind.
        d.events = {{kind, 0, 1.0f, "01/09/2017 13:31:00", "00:00:01"}};
        EXPECT_EQ(OpenError(Write(QStringLiteral("REC.pqa"), d)),
                  QStringLiteral("REC.pqa: record type 0x03: event 1 has the kind %1, which no event of the analyzer has").arg(kind));
    }
}

TEST_F(HostileFiles, WhatIsNoRegularReadableFileIsNamedAsSuch)
{
    QDir().mkpath(Path(QStringLiteral("folder.pqa")));
    const QString fifo = Path(QStringLiteral("fifo.pqa"));
    // A FIFO is expected to be refused as not a regular file rather than read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Row {
        QString path;
        QString message;
    };
    const Row rows[] = {
        {Path(QStringLiteral("folder.pqa")), QStringLiteral("folder.pqa: is a folder, not a recording file")},
        {fifo, QStringLiteral("fifo.pqa: is not a regular file")},
        {Path(QStringLiteral("missing.csv")), QStringLiteral("missing.csv: no such file")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(OpenError(row.path), row.message);

    // The permission case below needs a user that file permissions can stop. Root is not stopped
    // by them, so the test skips.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const QString locked = Write(QStringLiteral("locked.pqa"), WriteRt4410(Rt4410Description{}));
    // The owner may write but not read, so opening must fail with the system's permission text.
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    EXPECT_EQ(OpenError(locked), QStringLiteral("locked.pqa: cannot be opened: Permission denied"));
}

// 30 unknown headings, X0 to X29, surround TIME and FREQ AVG. The 21 diagnostics are the first 20
// names, X0 to X19 at indices 0 to 19, and then one summary for the other 10.
TEST_F(HostileFiles, CsvFilesThatWouldFailLaterOrCostTooMuch)
{
    QByteArray manyUnknown = "TIME";
    QByteArray manyValues = "2017/09/01 13:30:00";
    for (int i = 0; i < 30; ++i) {
        manyUnknown += ",X" + QByteArray::number(i);
        manyValues += ",1";
    }
    manyUnknown += ",FREQ AVG\n" + manyValues + ",60\n";
    // 20 MB of commas: refused from a count, before anything is kept per field.
    const QByteArray commas = "TIME,FREQ AVG" + QByteArray(20 * 1024 * 1024, ',') + "\n";

    const QString many = Write(QStringLiteral("many.csv"), manyUnknown);
    const VOpenedRecording opened = OpenRecording(many);
    ASSERT_EQ(opened.diagnostics.size(), 21u);
    EXPECT_EQ(opened.diagnostics[19].text, QStringLiteral("X19"));
    EXPECT_EQ(opened.diagnostics[20].text, QStringLiteral("many.csv: 10 more unknown headings; their columns were skipped"));

    EXPECT_EQ(OpenError(Write(QStringLiteral("commas.csv"), commas)),
              QStringLiteral("commas.csv: the heading line has 20971521 fields; an RT4410 CSV export has at most 65536 columns"));

    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    const Case cases[] = {
        {"bad time", "TIME,FREQ AVG\n2017/09/01 13:30:00,60\n2017/13/01 13:31:00,61\n",
         "t.csv: line 3, column 1 \"TIME\": \"2017/13/01 13:31:00\" is not a date and time"},
        {"bad time after a skipped line", "TIME,FREQ AVG\n2017/09/01 13:30:00,60\nshort\n\nnoon,61\n",
         "t.csv: line 5, column 1 \"TIME\": \"noon\" is not a date and time"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpenError(Write(QStringLiteral("t.csv"), c.bytes)), c.message) << c.name;

    // Cut in the middle of a number: the value is shorter than written, so say so.
    const VOpenedRecording cut = OpenRecording(Write(QStringLiteral("cut.csv"), "TIME,FREQ AVG\r\n13:30:00,60.01\r\n13:31:00,59"));
    ASSERT_EQ(cut.diagnostics.size(), 1u);
    EXPECT_EQ(cut.diagnostics[0].text,
              QStringLiteral("cut.csv: the last line (line 3) has no line end; the file may be cut short and its last values shortened"));
}

} // namespace
