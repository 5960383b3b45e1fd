// The pieces under the .xlsx writer: parallel deflate, the ZIP package and its ZIP64 form, the
// shortest float decimals, and texts that XML must escape.
#include "export/float_numbers.h"
#include "export/spool_file.h"
#include "export/xlsx/parallel_deflate.h"
#include "export/xlsx/xlsx_workbook_writer.h"
#include "export/xlsx/zip_writer.h"
#include "libxlsxwriter_workbook_writer.h"
#include "workbook_peers.h"
#include "workbook_sample.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <charconv>
#include <cfloat>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <zlib.h>

namespace {

// Inflates a raw deflate stream, the form ZIP entries hold; window bits of -15 tell zlib to expect
// no zlib or gzip header. The buffer is one byte longer than expected, so a stream that decodes to
// too many bytes yields a longer result and fails the caller's comparison instead of being cut off
// unseen.
std::vector<std::uint8_t> InflateRaw(const std::vector<std::uint8_t>& compressed, std::size_t expected)
{
    std::vector<std::uint8_t> out(expected + 1);
    z_stream stream{};
    EXPECT_EQ(inflateInit2(&stream, -15), Z_OK);
    stream.next_in = const_cast<std::uint8_t*>(compressed.data());
    stream.avail_in = uInt(compressed.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    // With room for all the output, Z_FINISH must return Z_STREAM_END; a truncated stream or one
    // without a final block returns another code.
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END) << "one deflate stream, ended once";
    EXPECT_EQ(stream.avail_in, 0u) << "nothing after the end";
    // avail_out counts the unused tail, so this keeps only the bytes inflate wrote.
    out.resize(out.size() - stream.avail_out);
    inflateEnd(&stream);
    return out;
}

// Deflating piece by piece must give one raw deflate stream whose input size, output size and
// CRC-32 match what zlib computes over the whole input at once.
TEST(ParallelDeflate, ChunksJoinIntoOneStreamWithTheWholeCrc)
{
    // Text and incompressible bytes across many small chunks, fed both ways; and nothing at all.
    std::mt19937 random(7);
    std::vector<std::uint8_t> text;
    // About 300000 bytes of repetitive cell XML whose numbers still change; std::to_string prints
    // six decimals, so i = 1 gives "230.012300".
    for (int i = 0; text.size() < 300000; ++i) {
        const std::string cell = "<c s=\"3\"><v>" + std::to_string(230.0 + i * 0.0123) + "</v></c>";
        text.insert(text.end(), cell.begin(), cell.end());
    }
    // The fixed seed gives the same incompressible bytes on every run; each byte is the low eight
    // bits of one generator output.
    std::vector<std::uint8_t> noise(200000);
    for (std::uint8_t& b : noise)
        b = std::uint8_t(random());
    struct Case {
        const char* name;
        std::vector<std::uint8_t> input;
        bool reserve;
    };
    const Case cases[] = {{"text by Reserve", text, true}, {"text by Append", text, false}, {"noise", noise, false}, {"empty", {}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VParallelDeflate deflate(1, 8192, 3);
        std::vector<std::uint8_t> compressed;
        deflate.Begin([&](const std::uint8_t* data, std::size_t size) { compressed.insert(compressed.end(), data, data + size); });
        for (std::size_t at = 0; at < c.input.size();) {
            // Reserve and Commit get 100-byte pieces, Append 5000-byte ones, and the last piece
            // takes what is left. For the empty case the loop never runs, so End alone must still
            // emit a stream that inflates to nothing.
            const std::size_t piece = std::min<std::size_t>(c.reserve ? 100 : 5000, c.input.size() - at);
            if (c.reserve) {
                char* to = deflate.Reserve(piece);
                std::memcpy(to, c.input.data() + at, piece);
                deflate.Commit(to + piece);
            } else {
                deflate.Append(c.input.data() + at, piece);
            }
            at += piece;
        }
        const VParallelDeflate::Totals totals = deflate.End();
        EXPECT_EQ(totals.rawSize, c.input.size());
        EXPECT_EQ(totals.compressedSize, compressed.size());
        // The reference CRC is taken over the whole input in one call; for the empty input zlib
        // returns the seed, 0.
        EXPECT_EQ(totals.crc, std::uint32_t(crc32(0, c.input.data(), uInt(c.input.size()))));
        EXPECT_EQ(InflateRaw(compressed, c.input.size()), c.input);
    }
}

// python3's zipfile reads the archive, checks every CRC and prints the parts and their ZIP64 marks.
const char* const kZipScript = R"PY(
import json, struct, sys, zipfile
path = sys.argv[1]
data = open(path, 'rb').read()
with zipfile.ZipFile(path) as z:
    bad = z.testzip()
    parts = {i.filename: z.read(i.filename).decode('utf-8') for i in z.infolist()}
    # A central entry in ZIP64 form has an extra field 0x0001.
    zip64 = sorted(i.filename for i in z.infolist() if b'\x01\x00' == i.extra[:2])
print(json.dumps(dict(bad=bad, parts=parts, zip64=zip64, end64=data.find(b'PK\x06\x06') >= 0)))
)PY";

// Runs kZipScript with the archive as its only argument, allowing two minutes. A failed start,
// timeout or nonzero exit adds a failure with the script's error output and returns an empty
// object, which callers stop on with ASSERT_FALSE(isEmpty()).
QJsonObject ReadZip(const QString& file)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kZipScript), file});
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    // bad is null when testzip finds no bad CRC, parts maps each entry name to its text, zip64
    // lists entries carrying the ZIP64 extra field, and end64 tells whether the ZIP64 end record's
    // signature appears in the file.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Each test gets its own temporary directory; the writer's temp-directory variable points inside
// it during the test and is removed afterwards so no later test inherits it.
class XlsxPackage : public ::testing::Test {
protected:
    void SetUp() override { qputenv("GRIDSCOPE_TEMP_DIR", QFile::encodeName(dir_.filePath(QStringLiteral("tmp")))); }
    void TearDown() override { qunsetenv("GRIDSCOPE_TEMP_DIR"); }
    // Saves the sample into dir_ with the given ZIP64 limit and returns the path;
    // VZipWriter::kZip32Limit gives the plain archive the other tests compare against.
    QString Write(const VSampleWorkbook& sample, const QString& name, std::uint64_t zip64Limit)
    {
        const QString file = dir_.filePath(name);
        VXlsxWorkbookWriter writer(zip64Limit);
        WriteSample(writer, sample);
        writer.Save(file);
        return file;
    }
    QTemporaryDir dir_;
};

TEST_F(XlsxPackage, Zip64FormWhereSizesOrOffsetsPassTheLimit)
{
    const VSampleWorkbook sample = StyleSample();
    // The plain archive is the baseline: no ZIP64 extra fields, no ZIP64 end record, and the parts
    // every forced archive must reproduce.
    const QJsonObject plain = ReadZip(Write(sample, QStringLiteral("plain.xlsx"), VZipWriter::kZip32Limit));
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_TRUE(plain[QLatin1String("bad")].isNull());
    EXPECT_TRUE(plain[QLatin1String("zip64")].toArray().isEmpty());
    EXPECT_FALSE(plain[QLatin1String("end64")].toBool());

    // Limit 0 sends every part, size and offset through ZIP64; a limit of a few hundred bytes
    // only the parts (and offsets) past it.
    for (const std::uint64_t limit : {std::uint64_t(0), std::uint64_t(700)}) {
        SCOPED_TRACE(limit);
        const QString file = Write(sample, QStringLiteral("zip64-%1.xlsx").arg(limit), limit);
        const QJsonObject forced = ReadZip(file);
        ASSERT_FALSE(forced.isEmpty());
        EXPECT_TRUE(forced[QLatin1String("bad")].isNull()) << "every CRC matches";
        EXPECT_EQ(forced[QLatin1String("parts")], plain[QLatin1String("parts")]) << "the same parts, byte for byte";
        EXPECT_TRUE(forced[QLatin1String("end64")].toBool());
        const QJsonArray zip64 = forced[QLatin1String("zip64")].toArray();
        // At limit 0 every entry crosses it, so the ZIP64 list is as long as the part list; at 700
        // the test only requires the worksheet among the entries past it.
        if (limit == 0) {
            EXPECT_EQ(zip64.size(), plain[QLatin1String("parts")].toObject().size());
        } else {
            EXPECT_TRUE(zip64.contains(QStringLiteral("xl/worksheets/sheet1.xml")));
        }
        // Spreadsheet readers take it too.
        const auto sheets = ReadWithPythonPeer(file);
        ASSERT_TRUE(sheets);
        ExpectSameWorkbook(sample, *sheets, VWorkbookFormat::Xlsx);
    }
}

// Writes one sample with this writer and with libxlsxwriter, reads both through the Python peer
// and compares sheet names, column-width counts, and each cell's position, type, style flags and
// value.
TEST_F(XlsxPackage, SameCellsAsLibxlsxwriter)
{
    const VSampleWorkbook sample = StyleSample();
    const auto ours = ReadWithPythonPeer(Write(sample, QStringLiteral("ours.xlsx"), VZipWriter::kZip32Limit));
    const QString reference = dir_.filePath(QStringLiteral("reference.xlsx"));
    {
        VLibxlsxwriterWorkbookWriter writer;
        WriteSample(writer, sample);
        writer.Save(reference);
    }
    const auto theirs = ReadWithPythonPeer(reference);
    ASSERT_TRUE(ours && theirs);
    ASSERT_EQ(ours->size(), theirs->size());
    for (std::size_t s = 0; s < ours->size(); ++s) {
        const VPeerSheet& a = (*ours)[s];
        const VPeerSheet& b = (*theirs)[s];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.widths.size(), b.widths.size()) << a.name.toStdString();
        ASSERT_EQ(a.cells.size(), b.cells.size()) << a.name.toStdString();
        for (std::size_t i = 0; i < a.cells.size(); ++i) {
            const VPeerCell& x = a.cells[i];
            const VPeerCell& y = b.cells[i];
            // Labels failures with a 1-based row and column: row 0, column 2 on sheet S gives
            // "S!R1C3".
            const std::string where = QStringLiteral("%1!R%2C%3").arg(a.name).arg(x.row + 1).arg(x.column + 1).toStdString();
            EXPECT_EQ(std::tie(x.row, x.column, x.type, x.font, x.bold, x.wrap, x.format),
                      std::tie(y.row, y.column, y.type, y.font, y.bold, y.wrap, y.format))
                << where;
            if (x.type == kXlrdText) {
                EXPECT_EQ(x.value, y.value) << where;
            } else { // libxlsxwriter prints 16 significant digits, one short of what every double needs
                // The tolerance is relative to the reference value; 4e-16 is under two machine
                // epsilons, enough for the rounding in the 16th digit.
                EXPECT_NEAR(x.value.toDouble(), y.value.toDouble(), std::abs(y.value.toDouble()) * 4e-16) << where;
            }
        }
    }
}

// ShortestFloatText writes the shortest decimal that reads back as the same float and returns the
// end of the text; ShortestFloatAsDouble returns the double nearest that decimal. 132.4f is really
// 132.399993896484375, its shortest text is "132.4", so the expected double is 132.4.
TEST(ShortestFloat, DecimalsAndTheDoublesNearestThem)
{
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {132.4f, "132.4"},        {0.1f, "0.1"},       {230.0123f, "230.0123"}, {-0.5f, "-0.5"},
        {59.98f, "59.98"},        {1e-05f, "1e-05"},   {16777216.0f, "16777216"}, {3e10f, "3e+10"},
        {0.0f, "0"},              {-0.0f, "-0"},       {FLT_MAX, "3.4028235e+38"}, {FLT_TRUE_MIN, "1e-45"},
        {1.17549435e-38f, "1.1754944e-38"}, {123456.79f, "123456.79"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char text[32];
        EXPECT_EQ(std::string(text, ShortestFloatText(text, text + sizeof text, c.value)), c.text);
        double nearest = 0;
        std::from_chars(c.text, c.text + std::strlen(c.text), nearest);
        const double got = ShortestFloatAsDouble(c.value);
        EXPECT_EQ(got, nearest);
        // Checked on its own because -0.0 == 0.0 holds and would hide a lost sign.
        EXPECT_EQ(std::signbit(got), std::signbit(c.value));
        EXPECT_EQ(float(got), c.value) << "reads back as the same float";
    }
    EXPECT_EQ(ShortestFloatAsDouble(132.4f), 132.4);
    EXPECT_NE(double(132.4f), 132.4) << "the noise this removes";

    // The quick path against the full parser, over floats of every magnitude.
    std::mt19937 random(11);
    // Random bit patterns reach every exponent, subnormals included, while NaN and infinity
    // patterns are skipped; ASSERT stops at the first mismatch and prints its text.
    for (int i = 0; i < 200000; ++i) {
        std::uint32_t bits = random();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value))
            continue;
        char text[32];
        char* end = ShortestFloatText(text, text + sizeof text, value);
        double parsed = 0;
        std::from_chars(text, end, parsed);
        ASSERT_EQ(ShortestFloatAsDouble(value), parsed) << std::string(text, end);
    }
}

// IsSingle accepts a double only when a float holds it exactly: 132.4 needs more mantissa bits
// than a float has, 1e300 is past the float range, and NaN and infinity are refused.
TEST(ShortestFloat, OnlyDoublesThatAreFloatsCount)
{
    EXPECT_TRUE(IsSingle(double(132.4f)));
    EXPECT_TRUE(IsSingle(230.0));
    EXPECT_TRUE(IsSingle(-0.5));
    EXPECT_FALSE(IsSingle(132.4)) << "a decimal read from text keeps its own digits";
    EXPECT_FALSE(IsSingle(0.1));
    EXPECT_FALSE(IsSingle(1e300));
    EXPECT_FALSE(IsSingle(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(IsSingle(std::numeric_limits<double>::infinity()));
}

// One cell per text down column A, under a sheet name that itself holds &, <, > and quotes, read
// back by two different readers.
TEST_F(XlsxPackage, TextsThatXmlMustEscape)
{
    VSampleSheet sheet{QStringLiteral("A&B <\"x\">"), 8, {}, {}};
    const QString texts[] = {
        QStringLiteral("a & b < c > d \"e\" 'f'"), QStringLiteral("  leading and trailing  "), QStringLiteral("tab\there"),
        QStringLiteral("line\nbreak"),             QStringLiteral("]]> not a section end"),    QStringLiteral("_x0041_ stays as typed"),
        QStringLiteral("bell \a and CR \r inside"),
    };
    int row = 0;
    for (const QString& text : texts)
        sheet.cells.push_back({row++, 0, text, VCellStyle::Plain});
    const VSampleWorkbook sample{sheet};
    const QString file = Write(sample, QStringLiteral("escapes.xlsx"), VZipWriter::kZip32Limit);

    // openpyxl does not undo the _xHHHH_ escapes spreadsheet programs use for characters XML
    // cannot hold; LibreOffice does.
    const auto sheets = ReadWithPythonPeer(file);
    ASSERT_TRUE(sheets);
    ASSERT_EQ(sheets->size(), 1u);
    EXPECT_EQ(sheets->front().name, sheet.name);
    for (const VPeerCell& cell : sheets->front().cells) {
        // Only rows 0 to 4 are compared here: row 5 holds a literal _x0041_ and row 6 control
        // characters, and both depend on the _xHHHH_ handling this reader lacks.
        if (cell.row < 5) {
            EXPECT_EQ(cell.value.toString(), texts[cell.row]) << cell.row;
        }
    }
    if (!HasLibreOffice())
        GTEST_SKIP() << "soffice is not installed";
    const auto shown = ReadWithLibreOffice(file, dir_.filePath(QStringLiteral("lo")));
    ASSERT_TRUE(shown);
    // Maps each sheet name to its rows; each row is an array whose first element is the shown text
    // of column A, all seven texts included.
    const QJsonArray rows = (*shown)[sheet.name].toArray();
    ASSERT_EQ(rows.size(), qsizetype(std::size(texts)));
    for (int r = 0; r < int(std::size(texts)); ++r)
        EXPECT_EQ(rows[r].toArray()[0].toString(), texts[r]) << r;
}

} // namespace
