/*
 * Tests that a chart's picture can be drawn and saved as EMF, bitmap and SVG. The fixture builds a
 * recording with Voltage RMS (phases 0 to 2, MAX and AVG) and Current RMS (phase 0, AVG). It opens
 * the "Voltage RMS, Trend, MAX" chart through the tree view. Emf paints that chart into a
 * VEmfPaintDevice. ReadEmf splits the bytes into records, and Pens and TextsOf pull pen and text
 * fields out of them. Other tests save files through the manager or straight from the recording
 * and open them again, optionally rendering the EMF with LibreOffice.
 */
#include "chart_fixtures.h"
#include "charts/chart_images.h"
#include "charts/emf_paint_device.h"
#include "charts/emf_records.h"
#include "model/errors.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace charts_test;

namespace {

struct EmfRecord {
    std::uint32_t type;
    // Holds the whole record, including its 8-byte type and size head, so U32 offsets count from
    // the record's start.
    QByteArray data; // the whole record
    std::uint32_t U32(int offset) const { return qFromLittleEndian<std::uint32_t>(data.constData() + offset); }
};

// Splits a metafile into records, checking the framing on the way.
std::vector<EmfRecord> ReadEmf(const QByteArray& file)
{
    std::vector<EmfRecord> records;
    qsizetype offset = 0;
    // Each record begins with a little-endian type and byte size. The loop walks record by record
    // and needs at least 8 bytes left to read that head.
    while (offset + 8 <= file.size()) {
        const auto type = qFromLittleEndian<std::uint32_t>(file.constData() + offset);
        const auto size = qFromLittleEndian<std::uint32_t>(file.constData() + offset + 4);
        EXPECT_EQ(size % 4, 0u) << "record type " << type;
        // A size under 8 would never advance the offset, and a size that runs past the end would
        // read outside the file. Either one stops the walk.
        if (size < 8 || offset + qsizetype(size) > file.size()) {
            ADD_FAILURE() << "bad record size " << size << " at " << offset;
            break;
        }
        records.push_back({type, file.mid(offset, size)});
        offset += size;
    }
    // Fails if the walk broke off early or left trailing bytes too short to be a record.
    EXPECT_EQ(offset, file.size());
    return records;
}

// CREATEPEN records: (style, width, COLORREF).
std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> Pens(const std::vector<EmfRecord>& records)
{
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> pens;
    for (const EmfRecord& record : records)
        if (record.type == 38)
            pens.emplace_back(record.U32(12), record.U32(16), record.U32(24));
    return pens;
}

QString TextsOf(const std::vector<EmfRecord>& records)
{
    QString texts;
    for (const EmfRecord& record : records)
        if (record.type == 84) {
            // Offset 44 holds the character count, and offset 48 holds the start of the UTF-16
            // string, measured from the record's start.
            const std::uint32_t chars = record.U32(44), offset = record.U32(48);
            texts += QString::fromUtf16(reinterpret_cast<const char16_t*>(record.data.constData() + offset), chars);
            // Each text is followed by a newline, so tests can search the combined string for any
            // one text.
            texts += QLatin1Char('\n');
        }
    return texts;
}

class ChartImagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        recording = RecordingBuilder()
                        .Ramps(kVoltageRms, {0, 1, 2}, {VStatistic::Maximum, VStatistic::Average}, 200)
                        .Ramps(kCurrentRms, {0}, {VStatistic::Average}, 200)
                        .Build();
        page.view.Rebuild(recording.get(), kEverything);
        // Toggling this node creates the chart with one series per Voltage RMS phase, so it has
        // three series.
        page.view.Toggle(page.Node({"Voltage RMS", "Trend", "MAX"}));
        chart = page.manager.FindByTitle(QStringLiteral("Voltage RMS, Trend, MAX"));
        ASSERT_NE(chart, nullptr);
    }
    QByteArray Emf(bool inColour) const
    {
        VEmfPaintDevice device(kChartImageSize, chart->GetTitle());
        // Paints at kChartImageSize. inColour chooses between series colours and grey levels.
        PaintChartCopy(*chart, &device, kChartImageSize, inColour, true);
        return device.Data();
    }
    QString Base() const { return dir.filePath(QStringLiteral("REC001")); }

    QTemporaryDir dir;
    std::unique_ptr<VPowerQuality> recording;
    TrendsPage page;
    VPqaChart* chart = nullptr;
};

TEST_F(ChartImagesTest, GreyOutputUsesGreyLevelsAndPenStylesInSeriesOrder)
{
    // Width 0 is expected for every grey pen. Each expected pen only has to appear somewhere among
    // the pens, so extra pens do not fail the test.
    const auto pens = Pens(ReadEmf(Emf(false)));
    // 255 / (3 + 1) = 63: greys 0, 63, 126 with solid, dash, dot, one pixel wide (width 0).
    for (const auto& pen : {std::make_tuple(0u, 0u, 0x000000u), std::make_tuple(1u, 0u, 0x3F3F3Fu),
                            std::make_tuple(2u, 0u, 0x7E7E7Eu)})
        EXPECT_NE(std::find(pens.begin(), pens.end(), pen), pens.end())
            << "style " << std::get<0>(pen) << " colour " << std::hex << std::get<2>(pen);
}

TEST_F(ChartImagesTest, ColourOutputUsesSeriesColoursTwoPixelsWide)
{
    const auto pens = Pens(ReadEmf(Emf(true)));
    for (int k = 0; k < 3; ++k) {
        const QColor colour = chart->Series(k)->pen().color();
        // Packs the colour into the metafile's layout: red in the low byte, then green, then blue.
        // For example, (255, 0, 0) gives 0x0000FF.
        const auto ref = std::uint32_t(colour.red() | colour.green() << 8 | colour.blue() << 16);
        // Two pixels, converted into the writer's logical units.
        const auto width = std::uint32_t(2 * VEmfWriter::kUnitsPerPixel);
        EXPECT_NE(std::find(pens.begin(), pens.end(), std::make_tuple(0u, width, ref)), pens.end()) << "series " << k;
    }
}

TEST_F(ChartImagesTest, EmfIsAnEnhancedMetafileWithVectorLinesAndText)
{
    const QByteArray file = Emf(true);
    const std::vector<EmfRecord> records = ReadEmf(file);
    ASSERT_GE(records.size(), 3u);
    const EmfRecord& header = records.front();
    EXPECT_EQ(header.type, 1u);
    EXPECT_EQ(header.U32(40), 0x464D4520u);
    // The header records the total file size in bytes and the number of records, and both must
    // match what ReadEmf found.
    EXPECT_EQ(header.U32(48), std::uint32_t(file.size()));
    EXPECT_EQ(header.U32(52), std::uint32_t(records.size()));
    EXPECT_EQ(records.back().type, 14u);

    std::map<std::uint32_t, int> counts;
    for (const EmfRecord& record : records)
        ++counts[record.type];
    // At least three line records are expected, one for each of the chart's three series. Zero
    // bitmap records confirms that the output is all vectors.
    EXPECT_GE(counts[87] + counts[4], 3) << "polylines";
    EXPECT_GE(counts[38], 1) << "pens";
    EXPECT_GE(counts[82], 1) << "fonts";
    EXPECT_GE(counts[37], 3) << "selections";
    EXPECT_EQ(counts[81], 0) << "no bitmaps";
    // Every object that a record selects was created first.
    std::set<std::uint32_t> created;
    for (const EmfRecord& record : records) {
        if (record.type == 38 || record.type == 39 || record.type == 82)
            created.insert(record.U32(8));
        // Handles with the top bit set are skipped. The check covers only the handles that one of
        // the three creation record types must have made earlier in the file.
        if (record.type == 37 && !(record.U32(8) & 0x80000000u)) {
            EXPECT_TRUE(created.count(record.U32(8))) << "handle " << record.U32(8);
        }
    }
    const QString texts = TextsOf(records);
    EXPECT_TRUE(texts.contains(QStringLiteral("Voltage RMS, Trend, MAX"))) << texts.toStdString();
    // L2 is a series name, so finding it shows the legend was written as text.
    EXPECT_TRUE(texts.contains(QStringLiteral("L2"))) << "legend";
}

TEST_F(ChartImagesTest, SavedFilesAreNamedAfterTheChartsAndOpen)
{
    // Adds a second chart, so each save writes two files in chart order.
    page.view.Toggle(page.Node({"Current RMS"}));
    for (VChartImageFormat format : {VChartImageFormat::Bitmap, VChartImageFormat::Emf, VChartImageFormat::Svg}) {
        const QStringList files = page.manager.SaveChartImages(Base(), false, format);
        ASSERT_EQ(files.size(), 2);
        const QString extension = format == VChartImageFormat::Bitmap ? ".bmp" : format == VChartImageFormat::Emf ? ".emf" : ".svg";
        // The names are the base, " - ", the chart title and the format's extension.
        EXPECT_EQ(files[0], Base() + " - Voltage RMS, Trend, MAX" + extension);
        EXPECT_EQ(files[1], Base() + " - Current RMS, Trend, AVG" + extension);
        for (const QString& file : files)
            EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    }
    QImageReader reader(Base() + " - Voltage RMS, Trend, MAX.bmp");
    EXPECT_EQ(reader.format(), "bmp");
    const QImage bitmap = reader.read();
    ASSERT_FALSE(bitmap.isNull());
    EXPECT_EQ(bitmap.size(), kChartImageSize);
    // The corner pixel is the white background. More than 500 pixels darker than grey 100 shows
    // that lines and text were actually drawn into the bitmap.
    EXPECT_EQ(bitmap.pixelColor(2, 2), QColor(Qt::white));
    int dark = 0;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            dark += qGray(bitmap.pixel(x, y)) < 100;
    EXPECT_GT(dark, 500);

    QFile svg(Base() + " - Voltage RMS, Trend, MAX.svg");
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QByteArray svgText = svg.readAll();
    EXPECT_TRUE(svgText.contains("<svg"));
    EXPECT_TRUE(svgText.contains("Voltage RMS, Trend, MAX"));
}

TEST(ChartImageNames, OnlySlashAndNulAreReplaced)
{
    // Only the title is rewritten: '/' becomes '_', so the directory separator in the base stays.
    // ':', '*' and '?' are kept, and the NUL character becomes '_'.
    EXPECT_EQ(ChartImageFileName("out/REC", "Flicker Pst/Plt, Trend, MAX", VChartImageFormat::Emf),
              "out/REC - Flicker Pst_Plt, Trend, MAX.emf");
    EXPECT_EQ(ChartImageFileName("REC", QStringLiteral("a:b*c?") + QChar(0), VChartImageFormat::Bitmap),
              "REC - a:b*c?_.bmp");
}

TEST_F(ChartImagesTest, ChartsSharingATitleDoNotOverwriteEachOther)
{
    // The twin has no series. It only copies the title, so two charts share one file name.
    auto twin = std::make_unique<VPqaChart>(&page.chartArea);
    twin->SetTitle(chart->GetTitle());
    page.manager.AddChart(std::move(twin));
    const QStringList files = page.manager.SaveChartImages(Base(), true, VChartImageFormat::Bitmap);
    // The second file with the same name gets a " (2)" suffix instead of overwriting the first.
    EXPECT_EQ(files, QStringList({Base() + " - Voltage RMS, Trend, MAX.bmp", Base() + " - Voltage RMS, Trend, MAX (2).bmp"}));
}

TEST_F(ChartImagesTest, WriteFailureNamesTheFile)
{
    // The "missing" subdirectory does not exist, so the write fails. The error must carry the full
    // path of the file it could not write.
    const QString base = dir.filePath(QStringLiteral("missing/REC001"));
    try {
        page.manager.SaveChartImages(base, true, VChartImageFormat::Bitmap);
        FAIL() << "no error";
    } catch (const VError& error) {
        EXPECT_TRUE(error.Message().contains(base + " - Voltage RMS, Trend, MAX.bmp")) << error.what();
    }
}

TEST_F(ChartImagesTest, HeadlessExportWritesOneImagePerMeasurementAndStatistic)
{
    // Saves without any page or manager, straight from the recording. It writes one file for each
    // measurement and statistic pair in the recording, in the order listed here.
    const QStringList files = SaveRecordingChartImages(*recording, Base(), true, VChartImageFormat::Bitmap);
    EXPECT_EQ(files, QStringList({Base() + " - Voltage RMS, Trend, MAX.bmp", Base() + " - Voltage RMS, Trend, AVG.bmp",
                                  Base() + " - Current RMS, Trend, AVG.bmp"}));
    for (const QString& file : files)
        EXPECT_EQ(QImage(file).size(), kChartImageSize) << file.toStdString();
}

// LibreOffice reads the metafile back: the title and the series lines must show.
TEST_F(ChartImagesTest, LibreOfficeRendersTheEmf)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // The test is skipped rather than failed when soffice is not on the PATH.
    if (soffice.isEmpty())
        GTEST_SKIP() << "soffice not installed (scripts/install-deps.sh --test)";
    const QStringList files = page.manager.SaveChartImages(Base(), true, VChartImageFormat::Emf);
    ASSERT_EQ(files.size(), 1);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Points the user profile into the temporary directory, so the conversion uses a fresh profile
    // that is deleted with the directory.
    process.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                            QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("png"),
                            QStringLiteral("--outdir"), dir.path(), files.front()});
    // Waits up to 180 seconds. The converter writes a PNG named after the EMF into the temporary
    // directory.
    ASSERT_TRUE(process.waitForFinished(180'000)) << process.readAll().toStdString();
    const QImage png(dir.filePath(QStringLiteral("REC001 - Voltage RMS, Trend, MAX.png")));
    ASSERT_FALSE(png.isNull()) << process.readAll().toStdString();

    // LibreOffice centres the picture on a page: find it first.
    const auto isInk = [](QRgb c) { return qGray(c) < 250; };
    QRect drawing;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
            if (isInk(png.pixel(x, y)))
                drawing |= QRect(x, y, 1, 1);
    ASSERT_TRUE(drawing.isValid());
    // The chart picture must come out wider than it is tall.
    EXPECT_GT(drawing.width(), drawing.height());

    // The title: dark text centred in the top band; the series: pixels of the first series' colour.
    const QColor seriesColour = chart->Series(0)->pen().color();
    int titlePixels = 0, seriesPixels = 0;
    long titleX = 0;
    for (int y = drawing.top(); y <= drawing.bottom(); ++y)
        for (int x = drawing.left(); x <= drawing.right(); ++x) {
            const QColor c = png.pixelColor(x, y);
            // Title pixels are dark pixels in the top twelfth of the drawing. Their mean x must
            // lie within a tenth of the width from the centre: with a 1000-pixel-wide drawing,
            // that means within 100 pixels.
            if (y < drawing.top() + drawing.height() / 12 && qGray(c.rgb()) < 100) {
                ++titlePixels;
                titleX += x;
            }
            // A pixel counts as series ink when each of its channels lies within 40 of the first
            // series' colour. This allows for antialiasing and colour shifts during rendering.
            if (std::abs(c.red() - seriesColour.red()) < 40 && std::abs(c.green() - seriesColour.green()) < 40 &&
                std::abs(c.blue() - seriesColour.blue()) < 40)
                ++seriesPixels;
        }
    ASSERT_GT(titlePixels, 0);
    EXPECT_NEAR(double(titleX) / titlePixels, drawing.center().x(), drawing.width() / 10.0);
    EXPECT_GT(titlePixels, 50);
    EXPECT_GT(seriesPixels, 100);
}

} // namespace
