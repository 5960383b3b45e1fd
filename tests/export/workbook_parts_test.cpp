// The pieces under the workbook writers: RK numbers, the spool, the .xlsx package check.
#include "export/xls/biff_records.h"
#include "export/spool_file.h"
#include "export/workbook_writer.h"
#include "xlsx_package_check.h"
#include "workbook_sample.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace {

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(RkNumbers, TakenOnlyWhenTheyDecodeToTheSameDouble)
{
    const struct {
        double value;
        bool fits;
    } cases[] = {
        {0.0, true},
        {1.0, true},
        {-1.0, true},
        {536870911.0, true},          // largest 30-bit integer
        {-536870912.0, true},         // smallest
        {536870912.0, true},          // a power of two fits the short double form
        {536870913.0, false},         // neither integer nor short double
        {0.5, true},
        {230.12, true},               // hundredths of an integer
        {-12.34, true},
        {1.0 / 3.0, false},
        {230.123, false},
        {double(231.47f), false},     // a float's 24-bit mantissa exceeds the 18 bits kept
        {-0.0, true},                 // short double form keeps the sign
        {5e-324, false},
        {1e300, false},
        {std::numeric_limits<double>::quiet_NaN(), false},
        {std::numeric_limits<double>::infinity(), false},
    };
    for (const auto& c : cases) {
        std::uint32_t rk = 0;
        EXPECT_EQ(biff::EncodeRk(c.value, rk), c.fits) << c.value;
        if (c.fits) {
            EXPECT_TRUE(SameBits(biff::DecodeRk(rk), c.value)) << c.value << " came back as " << biff::DecodeRk(rk);
        }
    }
    std::mt19937_64 random(7);
    std::uniform_int_distribution<std::int64_t> cents(-5000000000LL, 5000000000LL);
    for (int i = 0; i < 100000; ++i) {
        const double value = double(cents(random)) / 100.0;
        std::uint32_t rk = 0;
        if (biff::EncodeRk(value, rk)) {
            ASSERT_TRUE(SameBits(biff::DecodeRk(rk), value)) << value;
        }
    }
}

TEST(SpoolFile, OverflowsToAFileAndPatchesAcrossTheBoundary)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    VSpoolFile spool(dir.path(), 2 << 20);
    std::string expected;
    std::mt19937 random(3);
    while (expected.size() < 7000000) {
        const std::size_t size = random() % 9000;
        std::string piece(size, '\0');
        for (char& c : piece)
            c = char(random());
        if (size % 2)
            spool.Append(piece.data(), size);
        else
            std::memcpy(spool.Grow(size), piece.data(), size);
        expected += piece;
    }
    // In the file, across the file's end and the memory part, and in memory.
    // In the file, across every block end (one of them is where the file ends and memory
    // begins), and in memory.
    std::vector<std::uint64_t> offsets{10, spool.Size() - 20};
    for (std::uint64_t block = 1 << 20; block < spool.Size(); block += 1 << 20)
        offsets.push_back(block - 5);
    for (const std::uint64_t offset : offsets) {
        const std::string patch = "PATCHED-" + std::to_string(offset);
        spool.Overwrite(offset, patch.data(), patch.size());
        expected.replace(std::size_t(offset), patch.size(), patch);
    }
    ASSERT_EQ(spool.Size(), expected.size());
    std::string read;
    spool.ReadAll([&](const std::uint8_t* data, std::size_t size) { read.append(reinterpret_cast<const char*>(data), size); });
    EXPECT_TRUE(read == expected);
}

TEST(XlsxPackageCheck, FindsPartsCutShort)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("GRIDSCOPE_TEMP_DIR", QFile::encodeName(dir.filePath(QStringLiteral("tmp"))));
    const QString good = dir.filePath(QStringLiteral("good.xlsx"));
    {
        const auto writer = VWorkbookWriter::Create(VWorkbookFormat::Xlsx);
        WriteSample(*writer, StyleSample());
        writer->Save(good);
    }
    qunsetenv("GRIDSCOPE_TEMP_DIR");
    EXPECT_EQ(FindIncompleteXlsxPart(good), QString());

    // The same package with its first sheet cut short, as a failed temporary file leaves it.
    const QString cut = dir.filePath(QStringLiteral("cut.xlsx"));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"PY(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as source, zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as target:
    for item in source.infolist():
        data = source.read(item)
        if item.filename == 'xl/worksheets/sheet1.xml':
            data = data[:len(data) - 40]
        target.writestr(item, data)
)PY"),
                                                          good, cut});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_TRUE(FindIncompleteXlsxPart(cut).contains(QLatin1String("xl/worksheets/sheet1.xml")));

    // The package itself cut short.
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    const QString truncated = dir.filePath(QStringLiteral("truncated.xlsx"));
    QFile out(truncated);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.left(bytes.size() - 30));
    out.close();
    EXPECT_FALSE(FindIncompleteXlsxPart(truncated).isEmpty());
}

} // namespace
