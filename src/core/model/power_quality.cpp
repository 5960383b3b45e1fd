/*
 * Routes imported data into the recording's containers: each adder finds or creates the
 * measurement, phase or parameter it names and appends to it, so the order of first use fixes the
 * order of the lists. The queries scan every measurement and phase on each call instead of keeping
 * counts.
 */
#include "power_quality.h"

int VPowerQuality::AddSamples(int measurementId, int phase, const float* samples, int count)
{
    measurements_.GetOrCreate(measurementId).Phase(phase).AddSamples(samples, count);
    // The result is always 0.
    return 0;
}

void VPowerQuality::AddStatisticSamples(int measurementId, int phase, const float* samples, int count,
                                        VStatistic statistic)
{
    // Samples are dropped when no series comes back for that statistic.
    if (VValues* series = Series(measurementId, phase, statistic))
        series->AddSamples(samples, count);
}

VValues* VPowerQuality::Series(int measurementId, int phase, VStatistic statistic)
{
    return measurements_.GetOrCreate(measurementId).Phase(phase).Series(statistic);
}

bool VPowerQuality::AddDoubleParameter(int parameterId, int phase, float value)
{
    // Widening float to double is exact, so the stored value equals the one given.
    return AddDoubleParameter(parameterId, phase, double(value));
}

bool VPowerQuality::AddDoubleParameter(int parameterId, int phase, double value)
{
    ParameterFor(parameterId).Values().Add(VParameterValueCreator::CreateDouble(phase, value));
    return true;
}

bool VPowerQuality::AddIntParameter(int parameterId, int phase, int value)
{
    ParameterFor(parameterId).Values().Add(VParameterValueCreator::CreateInt(phase, value));
    return true;
}

bool VPowerQuality::AddTimeParameter(int parameterId, int phase, double days)
{
    ParameterFor(parameterId).Values().Add(VParameterValueCreator::CreateTime(phase, days));
    return true;
}

bool VPowerQuality::AddEvent(int type, int phase, const QString& dateText, const QString& durationText, float maximum)
{
    // The arguments reach VEvent in the order type, phase, maximum, duration text, date text,
    // unlike this adder's own order.
    events_.Add(VEvent(type, phase, maximum, durationText, dateText));
    return true;
}

bool VPowerQuality::HasStatistic(VStatistic statistic) const
{
    for (int m = 0; m < measurements_.Count(); ++m) {
        const VPhases& phases = measurements_.Item(m).Phases();
        for (int p = 0; p < phases.Count(); ++p) {
            const VValues* series = phases.Item(p).Series(statistic);
            // A series that exists but holds no samples does not count.
            if (series && !series->IsEmpty())
                return true;
        }
    }
    return false;
}

int VPowerQuality::StatisticCount() const
{
    // Counts which of Average, Minimum and Maximum have data, so the result is 0 to 3.
    return int(HasAverage()) + int(HasMinimum()) + int(HasMaximum());
}

bool VPowerQuality::HasPhase(int phase) const
{
    for (int m = 0; m < measurements_.Count(); ++m)
        if (measurements_.Item(m).Phases().Find(phase))
            return true;
    return false;
}

int VPowerQuality::TransientCount() const
{
    int count = 0;
    // Transient ids are 5000 to 10000, both ends included.
    for (int m = 0; m < measurements_.Count(); ++m)
        if (VPqaTypes::IsTransient(measurements_.Item(m).Id()))
            ++count;
    return count;
}
