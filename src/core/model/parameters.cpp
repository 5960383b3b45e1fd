/*
 * Implements the typed per-phase parameter values, their lists and the text columns of the
 * parameter grid. Lookups are linear scans; parameters keep their order of first creation, and
 * every column starts with one header cell followed by one cell per parameter in that order, so
 * NamesColumn and any ValuesColumn line up row for row.
 */
#include "parameters.h"

#include "datetime.h"
#include "errors.h"
#include "names.h"
#include "number_format.h"

#include <cmath>

qint64 VDuration::Seconds() const
{
    // Truncates toward zero: 1.5 days gives 129600 s, and 0.00001 days (0.864 s) gives 0.
    return qint64(std::trunc(days_ * 86400.0));
}

QString VDuration::Text() const
{
    return VDateTime::TimeToString(days_);
}

bool VDuration::Parse(const QString& text)
{
    double days = 0.0;
    // On a text that does not read, days_ keeps its old value.
    if (!VDateTime::TryParse(text, days))
        return false;
    days_ = days;
    return true;
}

qint64 VDoubleParameter::AsInteger() const
{
    // NaN and infinities read as 0; other values drop their fraction toward zero, so -2.7 gives
    // -2.
    if (!std::isfinite(value_))
        return 0;
    return qint64(std::trunc(value_));
}

QString VDoubleParameter::ToString(int precision) const
{
    return FormatFixed(value_, precision);
}

// The precision only matters for doubles; integers print all their digits and times print as
// VDateTime text.
QString VIntParameter::ToString(int) const
{
    return QString::number(value_);
}

QString VTimeParameter::ToString(int) const
{
    return duration_.Text();
}

namespace VParameterValueCreator {
std::unique_ptr<VParameterValue> CreateDouble(int phase, double value)
{
    return std::make_unique<VDoubleParameter>(phase, value);
}
std::unique_ptr<VParameterValue> CreateInt(int phase, int value)
{
    return std::make_unique<VIntParameter>(phase, value);
}
std::unique_ptr<VParameterValue> CreateTime(int phase, double days)
{
    return std::make_unique<VTimeParameter>(phase, VDuration(days));
}
} // namespace VParameterValueCreator

const VParameterValue& VParameterPhases::Item(int index) const
{
    if (index < 0 || index >= Count())
        throw VRangeError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return *values_[std::size_t(index)];
}

const VParameterValue* VParameterPhases::FindByPhase(int phase) const
{
    for (const auto& value : values_)
        if (value->Phase() == phase)
            return value.get();
    return nullptr;
}

VParameter& VParameters::GetOrCreate(int id)
{
    // An existing parameter of that id is reused; a new one goes to the end, so the list keeps the
    // order of first appearance.
    if (VParameter* found = Find(id))
        return *found;
    items_.push_back(std::make_unique<VParameter>(id));
    return *items_.back();
}

const VParameter& VParameters::Item(int index) const
{
    if (index < 0 || index >= Count())
        throw VRangeError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return *items_[std::size_t(index)];
}

const VParameter* VParameters::Find(int id) const
{
    // The non-const Find only reads, so casting away const here changes nothing.
    return const_cast<VParameters*>(this)->Find(id);
}

VParameter* VParameters::Find(int id)
{
    for (const auto& parameter : items_)
        if (parameter->Id() == id)
            return parameter.get();
    return nullptr;
}

bool VParameters::HasPhase(int phase) const
{
    for (const auto& parameter : items_)
        if (parameter->Values().FindByPhase(phase))
            return true;
    return false;
}

QStringList VParameters::NamesColumn() const
{
    const VPqaNames& names = VPqaNames::Instance();
    QStringList column{QStringLiteral("Parameter")};
    for (const auto& parameter : items_)
        column.append(names.ParameterDisplayName(parameter->Id()));
    return column;
}

QStringList VParameters::ValuesColumn(int phase, int namingKind, bool withUnits) const
{
    const VPqaNames& names = VPqaNames::Instance();
    QStringList column{names.PhaseName(phase, namingKind)};
    for (const auto& parameter : items_) {
        const VParameterValue* value = parameter->Values().FindByPhase(phase);
        if (!value) {
            // A missing phase value still takes an empty cell so the rows stay aligned with
            // NamesColumn.
            column.append(QString());
            continue;
        }
        // Doubles get three decimals with the user's decimal point: 230.5 with a unit of V gives
        // "230.500 V" when withUnits is set and the point is '.'.
        QString text = value->ToString(3);
        if (withUnits) {
            const QString unit = names.ParameterUnit(parameter->Id());
            if (!unit.isEmpty())
                text += QLatin1Char(' ') + unit;
        }
        column.append(text);
    }
    return column;
}
