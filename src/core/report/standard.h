#pragma once

#include <QString>
#include <utility>
#include <vector>

// One judged quantity of a standard.
class VRule {
public:
    int meas = 0;
    QString name;
    QString description;
    bool histogram = false;
    QString type;
    QString xlabel;
    float limitSup = 0.0f;
    float limitInf = 0.0f;
    float samples = 0.0f;
    QString indicator;

    bool IsRelative() const { return type == QLatin1String("relative"); }
    // The histogram's working limits: relative limits times the nominal voltage, rounded to
    // single precision; absolute ones as stored.
    std::pair<double, double> WorkingLimits(double nominalVoltage) const;
    // N x samples, unrounded: a `samples` whose 32-bit value lies below its decimal allows less.
    long double AllowedOuterSamples(int sampleCount) const;
    bool HistogramPasses(int outerSamples, int sampleCount) const;
    // limitSup x 100: indicator series hold percent values.
    double IndicatorLimit() const;
    // Passes only when the limit is strictly above P95; NaN fails.
    bool IndicatorPasses(double p95) const;
};

// The rules of a standard file, in file order.
class VStandard {
public:
    // Appends the rules of the file. Throws VFormatError naming the file, and the rule when one is
    // at fault, for an unreadable or invalid file; no partial rule is kept.
    void LoadFromFile(const QString& path);
    int Count() const { return int(rules_.size()); }
    const VRule& GetRule(int index) const { return rules_.at(std::size_t(index)); }

private:
    std::vector<VRule> rules_;
};

// A number of a data file: the user's decimal separator, or "." (the shipped files use it).
bool ParseDataNumber(const QString& text, double& value);
