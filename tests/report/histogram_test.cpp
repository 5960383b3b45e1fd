/*
 * Tests VHistogram, which takes a pointer to a VValues series, a bin count and lower and upper
 * limits. It lays out VBins that cover the band between the limits, plus outer bins for data
 * beyond them. Build reports problems through VHistogramProblem and leaves no bins when it
 * refuses. The built bins are written as a CSV data file with a header, one row per bin and a
 * closing row at the top edge.
 */
#include "model/values.h"
#include "report/histogram.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Fills the series with Append so that the double samples keep their exact values.
VValues Series(std::initializer_list<double> samples)
{
    VValues values;
    for (double sample : samples)
        values.Append(sample);
    return values;
}

std::vector<bool> OuterFlags(const VBins& bins)
{
    std::vector<bool> flags;
    for (int i = 0; i < bins.Count(); ++i)
        flags.push_back(bins.GetBin(i).Outer());
    return flags;
}

TEST(Histogram, FourteenBinsShareTheBandAndTheRegionsBeyond)
{
    const VValues values = Series({200.0, 215.0, 240.0});
    VHistogram histogram(1);
    histogram.SetValues(&values);
    ASSERT_EQ(histogram.Build(14, 201.3, 231.0), VHistogramProblem::None);
    const VBins& bins = histogram.GetBins();
    ASSERT_EQ(bins.Count(), 14);
    // lowWidth 1.3, highWidth 9, total 40: 3 lower and 5 upper outer bins of width 4.95.
    EXPECT_EQ(OuterFlags(bins), (std::vector<bool>{true, true, true, false, false, false, false, false, false, true,
                                                   true, true, true, true}));
    // The six inner bins share the band 231 - 201.3 = 29.7, so each is 4.95 wide. The first edge
    // is 201.3 - 3 * 4.95 = 186.45 and the last is 231 + 5 * 4.95 = 255.75.
    EXPECT_NEAR(bins.First().Low(), 186.45, 1e-9);
    EXPECT_NEAR(bins.Last().High(), 255.75, 1e-9);
    for (int i = 0; i < 14; ++i)
        EXPECT_NEAR(bins.GetBin(i).High() - bins.GetBin(i).Low(), 4.95, 1e-9) << i;
    // 200 and 240 lie beyond the limits and count as outer; only 215 is inner.
    EXPECT_EQ(bins.OuterCount(), 2);
    EXPECT_EQ(bins.InnerCount(), 1);
    EXPECT_DOUBLE_EQ(histogram.GetAverage(), 655.0 / 3);
}

TEST(Histogram, SamplesOnEdges)
{
    // Limits 0 and 10 (9 with the maximum on it): bins of width 1, so the edges carry no rounding.
    struct Case {
        const char* what;
        std::initializer_list<double> samples;
        double upper;
        int outer;
        int upperOuterBins;
    };
    const Case cases[] = {
        {"all inside", {1.0, 5.0, 9.5}, 10.0, 0, 2},
        {"a sample on the upper limit is outer, in a third upper outer bin", {1.0, 5.0, 9.0}, 9.0, 1, 3},
        {"a sample on the lower limit is inner", {0.0, 5.0, 9.5}, 10.0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const VValues values = Series(c.samples);
        VHistogram histogram(1);
        histogram.SetValues(&values);
        ASSERT_EQ(histogram.Build(14, 0.0, c.upper), VHistogramProblem::None);
        const VBins& bins = histogram.GetBins();
        EXPECT_EQ(bins.OuterCount(), c.outer);
        EXPECT_EQ(bins.Total(), 3);
        // Bin 2 starting exactly at the lower limit shows two lower outer bins in every case.
        EXPECT_EQ(bins.GetBin(2).Low(), 0.0);
        int upper = 0;
        // Counts the run of outer bins from the top down to the first inner bin.
        for (int i = 13; i >= 0 && bins.GetBin(i).Outer(); --i)
            ++upper;
        EXPECT_EQ(upper, c.upperOuterBins);
    }

    VBins bins;
    // These bins are half-open: a sample equal to a bin's upper edge goes to the next bin, and the
    // top edge of the last bin falls in none.
    bins.Build(4, 1, 1, 4.0, 0.0);
    bins.Add(1.0); // the upper edge of bin 0 belongs to bin 1
    bins.Add(4.0); // the very top edge belongs to no bin
    EXPECT_EQ(bins.GetBin(0).Count(), 0);
    EXPECT_EQ(bins.GetBin(1).Count(), 1);
    // Total counts only samples that found a bin, so the sample at 4.0 is left out.
    EXPECT_EQ(bins.Total(), 1);
    EXPECT_EQ(bins.Find(4.0), nullptr);
}

TEST(Histogram, NegativeLowerLimitTakesTheMinimum)
{
    const VValues values = Series({3.0, 5.0, 9.0, 12.0});
    VHistogram histogram(18);
    histogram.SetValues(&values);
    // The negative lower limit is replaced by the series minimum, 3, which becomes the low edge of
    // bin 2 after two lower outer bins.
    ASSERT_EQ(histogram.Build(14, -1.0, 10.0), VHistogramProblem::None);
    const VBins& bins = histogram.GetBins();
    EXPECT_TRUE(bins.GetBin(0).Outer() && bins.GetBin(1).Outer());
    EXPECT_FALSE(bins.GetBin(2).Outer());
    EXPECT_NEAR(bins.GetBin(2).Low(), 3.0, 1e-9);
    // The empty lower outer bins are written with the count -1.
    const QList<QByteArray> lines = histogram.CsvText().split('\n');
    EXPECT_TRUE(lines.at(1).contains(",-1,")) << lines.at(1).constData();
}

TEST(Histogram, UndefinedHistogramsAreRefused)
{
    struct Case {
        std::initializer_list<double> samples;
        double lower, upper;
        VHistogramProblem problem;
    };
    // After each refusal the bin list is empty. The cases cover no samples, equal limits, inverted
    // limits, and a band too narrow for any bin inside it.
    const Case cases[] = {
        {{}, 1.0, 2.0, VHistogramProblem::NoSamples},
        {{5.0, 5.0}, -1.0, -1.0, VHistogramProblem::EqualLimits},
        {{5.0}, 7.0, 6.0, VHistogramProblem::InvertedLimits},
        // a band far narrower than the data leaves every bin outside it
        {{0.0, 1000000.0}, 500.0, 500.001, VHistogramProblem::NoInnerBins},
    };
    for (const Case& c : cases) {
        const VValues values = Series(c.samples);
        VHistogram histogram(1);
        histogram.SetValues(&values);
        EXPECT_EQ(histogram.Build(14, c.lower, c.upper), c.problem);
        EXPECT_EQ(histogram.GetBins().Count(), 0);
    }
    // Without SetValues there is no series at all. This is reported like an empty series, and the
    // minimum reads -1.
    VHistogram none(1);
    EXPECT_EQ(none.Build(14, 1.0, 2.0), VHistogramProblem::NoSamples);
    EXPECT_EQ(none.GetMinimum(), -1.0);
}

TEST(Histogram, DataFileUsesDotsAndCrLfInAnyLocale)
{
    const QLocale saved;
    // This locale uses a comma decimal separator, so dots in the file show that the writer ignores
    // the locale.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const VValues values = Series({207.5, 207.6, 210.0, 215.25, 230.0, 232.0});
    VHistogram histogram(1);
    histogram.SetValues(&values);
    ASSERT_EQ(histogram.Build(14, 202.0, 231.0), VHistogramProblem::None);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.csv"));
    histogram.WriteCsv(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The default locale is restored once the file is read, before the checks.
    QLocale::setDefault(saved);

    EXPECT_TRUE(text.endsWith("\r\n"));
    // 16 line endings: the header, 14 bin rows and the closing row. Equal CR-LF and LF counts mean
    // every line ends in CR-LF.
    EXPECT_EQ(text.count("\r\n"), 16);
    EXPECT_EQ(text.count('\n'), 16);
    EXPECT_FALSE(text.contains(';'));
    const QList<QByteArray> lines = text.split('\n');
    EXPECT_EQ(lines.at(0), QByteArray("band,count,limit\r"));
    const int most = histogram.GetBins().MaxCount();
    const VBins& bins = histogram.GetBins();
    for (int i = 0; i < bins.Count(); ++i) {
        const QList<QByteArray> fields = lines.at(i + 1).trimmed().split(',');
        ASSERT_EQ(fields.size(), 3) << i;
        EXPECT_EQ(fields.at(0), QByteArray::number(bins.GetBin(i).Low(), 'f', 3)) << i;
        const bool previousOuter = i > 0 && bins.GetBin(i - 1).Outer();
        // The limit column holds the largest bin count where a run of outer bins starts, 0 on the
        // first inner bin after an outer one, and nothing elsewhere.
        const QByteArray limit = bins.GetBin(i).Outer() && !previousOuter ? QByteArray::number(most)
                                 : !bins.GetBin(i).Outer() && previousOuter ? QByteArray("0")
                                                                            : QByteArray();
        EXPECT_EQ(fields.at(2), limit) << i;
    }
    // The closing row gives the top edge of the last bin, with count -1 and limit 0.
    EXPECT_EQ(lines.at(15).trimmed(), QByteArray::number(bins.Last().High(), 'f', 3) + ",-1,0");
}

} // namespace
