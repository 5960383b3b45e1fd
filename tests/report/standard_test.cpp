/*
 * Checks how VStandard loads rules from XML and how VRule does its pass/fail arithmetic. Rule
 * wraps a body in a rule element whose default attributes are meas 1 and name V. kFullBody holds
 * every child element a valid rule needs, and WriteStandard stores the XML in a temporary folder.
 * The tests cover number parsing under a comma-decimal locale, error messages that name the file
 * and the 1-based rule, loading nothing on failure, and the float edges of histogram, indicator
 * and limit computations.
 */
#include "model/errors.h"
#include "report/standard.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString Rule(const QString& body, const QString& attributes = QStringLiteral("meas=\"1\" name=\"V\""))
{
    // Both placeholders are filled in one arg call, so a '%' inside the attributes or body is not
    // taken for a placeholder.
    return QStringLiteral("<rule %1>%2</rule>").arg(attributes, body);
}

const QString kFullBody = QStringLiteral(
    "<description>d</description><histogram>true</histogram><type>relative</type><limitSup>1.05</limitSup>"
    "<limitInf>0.9182</limitInf><samples>0.03</samples><xlabel>x</xlabel><indicator>TL</indicator>");

QString WriteStandard(const QTemporaryDir& dir, const QString& name, const QString& xml)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(xml.toUtf8());
    return path;
}

TEST(Standard, ReadsRulesWithDotsInACommaLocale)
{
    const QLocale saved;
    // Brazilian Portuguese writes decimals with a comma. The rules below must still read "0.9182"
    // with a dot, and the second rule checks that "0,05" is accepted as well.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QTemporaryDir dir;
    QString second = kFullBody;
    // The second rule differs in two places: the capitalised "True" and a comma-decimal samples
    // value.
    second.replace(QStringLiteral("<histogram>true"), QStringLiteral("<histogram>True"))
        .replace(QStringLiteral("0.03"), QStringLiteral("0,05"));
    const QString path = WriteStandard(dir, QStringLiteral("s.xml"),
                                       QStringLiteral("<?xml version=\"1.0\"?><standard><!-- a note -->") + Rule(kFullBody) +
                                           Rule(second, QStringLiteral("meas=\"18\" name=\"F\"")) +
                                           QStringLiteral("</standard>"));
    VStandard standard;
    standard.LoadFromFile(path);
    // The locale is restored before the ASSERTs, so a failing assertion cannot leave the comma
    // locale set for later tests.
    QLocale::setDefault(saved);
    ASSERT_EQ(standard.Count(), 2);
    const VRule& first = standard.GetRule(0);
    EXPECT_EQ(first.meas, 1);
    EXPECT_TRUE(first.histogram);
    EXPECT_TRUE(first.IsRelative());
    EXPECT_EQ(first.limitInf, 0.9182f);
    EXPECT_EQ(first.samples, 0.03f);
    EXPECT_FALSE(standard.GetRule(1).histogram); // "True" is not "true"
    EXPECT_EQ(standard.GetRule(1).samples, 0.05f);
}

TEST(Standard, InvalidFilesNameTheFileAndTheRule)
{
    QTemporaryDir dir;
    QString noSamples = kFullBody;
    noSamples.remove(QStringLiteral("<samples>0.03</samples>"));
    QString badNumber = kFullBody;
    badNumber.replace(QStringLiteral("1.05"), QStringLiteral("one"));
    struct Case {
        QString xml;
        QString message;
    };
    // Each message is matched as a prefix. For the unclosed element only "line " is fixed, because
    // the parser's position text follows it.
    const Case cases[] = {
        {QStringLiteral("<rules/>"), QStringLiteral("bad.xml: no \"standard\" element")},
        {QStringLiteral("<standard>"), QStringLiteral("bad.xml: line ")},
        {QStringLiteral("<standard>") + Rule(kFullBody) + Rule(noSamples, QStringLiteral("meas=\"17\" name=\"FD\"")) +
             QStringLiteral("</standard>"),
         QStringLiteral("bad.xml: rule 2 \"FD\": no \"samples\" element")},
        {QStringLiteral("<standard>") + Rule(kFullBody, QStringLiteral("meas=\"x1\" name=\"V\"")) + QStringLiteral("</standard>"),
         QStringLiteral("bad.xml: rule 1 \"V\": the \"meas\" attribute is no integer")},
        {QStringLiteral("<standard>") + Rule(kFullBody, QStringLiteral("name=\"V\"")) + QStringLiteral("</standard>"),
         QStringLiteral("bad.xml: rule 1 \"V\": the \"meas\" attribute is no integer")},
        {QStringLiteral("<standard>") + Rule(badNumber) + QStringLiteral("</standard>"),
         QStringLiteral("bad.xml: rule 1 \"V\": \"limitSup\" is no number: one")},
    };
    for (const Case& c : cases) {
        const QString path = WriteStandard(dir, QStringLiteral("bad.xml"), c.xml);
        VStandard standard;
        try {
            standard.LoadFromFile(path);
            // Reached only when LoadFromFile returned without throwing.
            ADD_FAILURE() << "accepted " << c.xml.toStdString();
        } catch (const VFormatError& error) {
            EXPECT_TRUE(error.Message().startsWith(c.message)) << error.what();
        }
        // This holds even in the third case, where rule 1 was valid: a failed load keeps no rules
        // at all.
        EXPECT_EQ(standard.Count(), 0); // no partial rule
    }
    VStandard standard;
    // A file that does not exist raises the same exception type as malformed content.
    EXPECT_THROW(standard.LoadFromFile(dir.filePath(QStringLiteral("missing.xml"))), VFormatError);
}

TEST(Standard, ComplianceArithmetic)
{
    struct HistogramCase {
        float samples;
        int count;
        int outer;
        bool passes;
    };
    // 0.03f is 0.0299999993...: 1000 samples allow 29.99999993 outer samples, so 30 fail.
    const HistogramCase histogramCases[] = {
        {0.5f, 10, 5, true}, {0.5f, 10, 6, false}, {0.03f, 1000, 29, true}, {0.03f, 1000, 30, false},
        {0.05f, 1008, 50, true}, {0.05f, 1008, 51, false}, {0.0f, 10, 0, true}, {0.0f, 10, 1, false},
    };
    // A count passes while outer samples do not exceed samples x count: 0.5 x 10 allows 5, and
    // 0.05f x 1008 is about 50.4, so 50 pass and 51 fail. A fraction of 0 allows no outer sample.
    for (const HistogramCase& c : histogramCases) {
        VRule rule;
        rule.samples = c.samples;
        EXPECT_EQ(rule.HistogramPasses(c.outer, c.count), c.passes) << c.samples << " " << c.count << " " << c.outer;
    }

    struct IndicatorCase {
        float limitSup;
        double p95;
        bool passes;
    };
    // The limit is a fraction compared with P95 as a percentage, and the comparison is strict: 0.5
    // allows values below 50, so exactly 50 fails. A NaN P95 never passes.
    const IndicatorCase indicatorCases[] = {
        {0.5f, 50.0, false}, {0.5f, 49.999, true}, {0.5f, 50.001, false}, {0.25f, std::nan(""), false},
        // 0.1f x 100 lies just above 10: a P95 of exactly 10 passes.
        {0.1f, 10.0, true},
    };
    for (const IndicatorCase& c : indicatorCases) {
        VRule rule;
        rule.limitSup = c.limitSup;
        EXPECT_EQ(rule.IndicatorPasses(c.p95), c.passes) << c.limitSup << " " << c.p95;
    }

    VRule relative;
    relative.type = QStringLiteral("relative");
    relative.limitSup = 1.05f;
    relative.limitInf = 0.9182f;
    // A relative rule scales both limits by the nominal value, returning them as a lower and upper
    // pair.
    const auto [lower, upper] = relative.WorkingLimits(220.0);
    // 1.05f x 220 is 230.99998951..., whose nearest single is just below 231: shown as 231 V.
    EXPECT_EQ(upper, double(float(static_cast<long double>(1.05f) * 220.0L)));
    EXPECT_LT(upper, 231.0);
    EXPECT_NEAR(upper, 231.0, 2e-5);
    // The lower limit is computed in double and then rounded to float, so the test expects the
    // same rounding.
    EXPECT_EQ(lower, double(float(0.9182f * 220.0)));
    VRule absolute = relative;
    absolute.type = QStringLiteral("absolute");
    // An absolute rule ignores the nominal value and returns its stored limit unchanged.
    EXPECT_EQ(absolute.WorkingLimits(220.0).second, double(1.05f));
}

} // namespace
