/*
 * Turns an event of the recording into the target of a jump on the Trends page. The caption is
 * built from the event's name and its phase, the sample comes from the event's date placed on the
 * time axis, and the width shown around it grows with the recording's length. The measurement to
 * chart is the one suited to the event's type. An event index out of range returns the default
 * jump, with sampleIndex -1 and measurement 0.
 */
#include "event_jump.h"

#include "chart_cursors.h"
#include "model/ids.h"
#include "model/names.h"
#include "model/power_quality.h"
#include "sample_times.h"

#include <algorithm>

namespace {

// The measurement that shows an event type best.
int MeasurementForEvent(int type)
{
    using namespace EventType;
    switch (type) {
    case kVoltageDeviation:
    case kDips:
    case kSwells:
    case kInterruptions:
    case kRapidVoltageChanges:
        return MeasureId::kVoltageRms;
    case kFlicker:
        return MeasureId::kFlicker;
    case kUnbalance:
        return MeasureId::kUnbalance;
    case kFrequencyDeviation:
        return MeasureId::kFrequency;
    case kInrush:
        return MeasureId::kCurrentRms;
    default:
        // Types from kHarmonicThd up to, but not including, kVoltageDeviation go to Voltage THD;
        // any other type has no preferred measurement.
        return type >= kHarmonicThd && type < kVoltageDeviation ? MeasureId::kVoltageThd : 0;
    }
}

} // namespace

VEventJump PlanEventJump(const VPowerQuality& recording, int eventIndex, const VSampleTimes& times)
{
    VEventJump jump;
    if (eventIndex < 0 || eventIndex >= recording.EventCount())
        return jump;
    const VEvent& event = recording.Event(eventIndex);
    const VPqaNames& names = VPqaNames::Instance();
    jump.caption = names.EventName(event.Type()) + QLatin1Char(' ') +
                   names.PhaseName(event.Phase(), recording.SystemInfo().namingKind);
    jump.sampleIndex = EventSampleIndex(event.DateText(), times);
    // With 10 000 samples the half width is 100; below 3 000 samples it stays at 30.
    jump.halfWidth = std::max(30.0, times.Count() * 0.01);
    const int preferred = MeasurementForEvent(event.Type());
    if (preferred != 0 && recording.HasMeasurement(preferred))
        jump.measurementId = preferred;
    else if (recording.MeasurementCount() > 0)
        jump.measurementId = recording.Measurement(0).Id();
    return jump;
}
