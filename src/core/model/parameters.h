#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// A span of time in days (the model's date-time encoding).
class VDuration {
public:
    VDuration() = default;
    explicit VDuration(double days) : days_(days) {}
    double Days() const { return days_; }
    qint64 Seconds() const;
    QString Text() const;
    // Stores the text's value only when it reads as a date-time; returns whether it did.
    bool Parse(const QString& text);

private:
    double days_ = 0.0;
};

// One value of one recording parameter for one phase.
class VParameterValue {
public:
    explicit VParameterValue(int phase) : phase_(phase) {}
    virtual ~VParameterValue() = default;
    int Phase() const { return phase_; }
    virtual double AsDouble() const = 0;
    virtual qint64 AsInteger() const = 0;
    virtual double AsDateTime() const = 0;
    virtual QString ToString(int precision) const = 0;

private:
    int phase_;
};

class VDoubleParameter final : public VParameterValue {
public:
    VDoubleParameter(int phase, double value) : VParameterValue(phase), value_(value) {}
    double AsDouble() const override { return value_; }
    qint64 AsInteger() const override;
    double AsDateTime() const override { return value_; }
    QString ToString(int precision) const override;

private:
    double value_;
};

class VIntParameter final : public VParameterValue {
public:
    VIntParameter(int phase, int value) : VParameterValue(phase), value_(value) {}
    double AsDouble() const override { return value_; }
    qint64 AsInteger() const override { return value_; }
    double AsDateTime() const override { return value_; }
    QString ToString(int precision) const override;

private:
    int value_;
};

class VTimeParameter final : public VParameterValue {
public:
    VTimeParameter(int phase, VDuration duration) : VParameterValue(phase), duration_(duration) {}
    double AsDouble() const override { return duration_.Days(); }
    qint64 AsInteger() const override { return duration_.Seconds(); }
    double AsDateTime() const override { return duration_.Days(); }
    QString ToString(int precision) const override;

private:
    VDuration duration_;
};

namespace VParameterValueCreator {
std::unique_ptr<VParameterValue> CreateDouble(int phase, double value);
std::unique_ptr<VParameterValue> CreateInt(int phase, int value);
std::unique_ptr<VParameterValue> CreateTime(int phase, double days);
} // namespace VParameterValueCreator

// The values of one parameter, in the order added.
class VParameterPhases {
public:
    void Add(std::unique_ptr<VParameterValue> value) { values_.push_back(std::move(value)); }
    int Count() const { return int(values_.size()); }
    const VParameterValue& Item(int index) const;
    // The first value for `phase`, or nullptr.
    const VParameterValue* FindByPhase(int phase) const;

private:
    std::vector<std::unique_ptr<VParameterValue>> values_;
};

class VParameter {
public:
    explicit VParameter(int id) : id_(id) {}
    int Id() const { return id_; }
    const VParameterPhases& Values() const { return values_; }
    VParameterPhases& Values() { return values_; }

private:
    int id_;
    VParameterPhases values_;
};

// The recording's parameters in the order of first appearance.
class VParameters {
public:
    void Add(std::unique_ptr<VParameter> parameter) { items_.push_back(std::move(parameter)); }
    VParameter& GetOrCreate(int id);
    int Count() const { return int(items_.size()); }
    const VParameter& Item(int index) const;
    const VParameter* Find(int id) const;
    VParameter* Find(int id);
    bool HasPhase(int phase) const;

    // The grid's first column: "Parameter", then each parameter's name with its unit.
    QStringList NamesColumn() const;
    // One phase column: the phase name, then each parameter's value for that phase or "".
    QStringList ValuesColumn(int phase, int namingKind, bool withUnits) const;

private:
    std::vector<std::unique_ptr<VParameter>> items_;
};
