/*
 * Parses a standard XML file into rules and holds the arithmetic each rule uses to pass or fail
 * measured data. LoadFromFile reads the file through VXmlFile and walks the root's children,
 * building each rule from its attributes and child elements, with numbers parsed by
 * ParseDataNumber. The rules gather in a local vector and join the stored ones only after the
 * whole file has parsed. WorkingLimits, HistogramPasses and IndicatorPasses then judge data
 * against the stored single-precision values.
 */
#include "standard.h"

#include "xml_file.h"
#include "model/errors.h"

#include <QFileInfo>
#include <QLocale>

namespace {

QDomElement ChildNamed(const QDomElement& parent, const QString& name)
{
    // Only direct children are searched and the first match wins; a null element comes back when
    // none matches, which callers test with isNull.
    for (QDomNode node = parent.firstChild(); !node.isNull(); node = node.nextSibling())
        if (node.isElement() && node.toElement().tagName() == name)
            return node.toElement();
    return {};
}

} // namespace

bool ParseDataNumber(const QString& input, double& value)
{
    QString text = input.trimmed();
    // The user's separator, e.g. ",", is turned into "." so the C locale can parse the text:
    // "0,95" becomes "0.95", and a text that already uses "." passes through unchanged.
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String("."))
        text.replace(point, QStringLiteral("."));
    bool ok = false;
    value = QLocale::c().toDouble(text, &ok);
    return ok;
}

std::pair<double, double> VRule::WorkingLimits(double nominalVoltage) const
{
    if (!IsRelative())
        return {double(limitInf), double(limitSup)};
    // The product is taken in long double, narrowed to float and widened back, so the working
    // limits carry single-precision rounding rather than double.
    const auto scaled = [&](float limit) { return double(float(static_cast<long double>(limit) * nominalVoltage)); };
    return {scaled(limitInf), scaled(limitSup)};
}

long double VRule::AllowedOuterSamples(int sampleCount) const
{
    return static_cast<long double>(sampleCount) * static_cast<long double>(samples);
}

bool VRule::HistogramPasses(int outerSamples, int sampleCount) const
{
    // Equal to the allowance passes: 50 outer samples against an allowance of exactly 50 pass,
    // while 51 fail.
    return static_cast<long double>(outerSamples) <= AllowedOuterSamples(sampleCount);
}

double VRule::IndicatorLimit() const
{
    return double(limitSup) * 100.0;
}

bool VRule::IndicatorPasses(double p95) const
{
    return IndicatorLimit() > p95;
}

void VStandard::LoadFromFile(const QString& path)
{
    const QString file = QFileInfo(path).fileName();
    const VXmlFile xml = VXmlFile::Read(path, QStringLiteral("standard"));
    const QDomElement& root = xml.root;

    std::vector<VRule> rules;
    int index = 0;
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        // Comments and processing instructions are skipped without counting, so index is the
        // rule's position among the remaining nodes; any other non-element node is rejected.
        if (node.isComment() || node.isProcessingInstruction())
            continue;
        ++index;
        if (!node.isElement())
            throw VFormatError(QStringLiteral("%1: rule %2 is no element").arg(file).arg(index));
        const QDomElement element = node.toElement();
        VRule rule;
        rule.name = element.attribute(QStringLiteral("name"));
        const QString where = QStringLiteral("%1: rule %2 \"%3\"").arg(file).arg(index).arg(rule.name);
        bool ok = false;
        // The attribute is read before its presence is checked; a missing attribute gives an empty
        // string whose toInt fails, so both cases raise the same error.
        rule.meas = element.attribute(QStringLiteral("meas")).trimmed().toInt(&ok);
        if (!element.hasAttribute(QStringLiteral("meas")) || !ok)
            throw VFormatError(QStringLiteral("%1: the \"meas\" attribute is no integer").arg(where));
        // This check comes after the one for meas, so a rule lacking both is reported for meas.
        if (!element.hasAttribute(QStringLiteral("name")))
            throw VFormatError(QStringLiteral("%1: no \"name\" attribute").arg(where));
        // A missing child element throws with the rule named; an empty element yields empty text,
        // which the text fields accept but number rejects.
        const auto text = [&](const char* child) {
            const QDomElement found = ChildNamed(element, QString::fromLatin1(child));
            if (found.isNull())
                throw VFormatError(QStringLiteral("%1: no \"%2\" element").arg(where, QString::fromLatin1(child)));
            return found.text();
        };
        const auto number = [&](const char* child) {
            double value = 0.0;
            if (!ParseDataNumber(text(child), value))
                throw VFormatError(
                    QStringLiteral("%1: \"%2\" is no number: %3").arg(where, QString::fromLatin1(child), text(child)));
            return float(value);
        };
        rule.description = text("description");
        // Only the exact text "true" sets the flag; "True" or " true" read as false.
        rule.histogram = text("histogram") == QLatin1String("true");
        rule.type = text("type");
        rule.limitSup = number("limitSup");
        rule.limitInf = number("limitInf");
        // samples is the fraction of the sample count allowed outside, as AllowedOuterSamples
        // multiplies the two.
        rule.samples = number("samples");
        rule.xlabel = text("xlabel");
        rule.indicator = text("indicator");
        rules.push_back(std::move(rule));
    }
    // Appending only after the loop leaves earlier rules untouched and adds none from a file that
    // throws part way.
    rules_.insert(rules_.end(), rules.begin(), rules.end());
}
