#include "event.h"

#include "errors.h"
#include "ids.h"

bool VEvent::DurationShown(int type)
{
    // Flicker, rapid voltage changes and unbalance are judged over a period, not timed; inrush
    // and unknown types have no duration either.
    if (type < EventType::kHarmonicThd || type >= EventType::kInrush)
        return false;
    return type != EventType::kFlicker && type != EventType::kRapidVoltageChanges && type != EventType::kUnbalance;
}

QString VEvent::DurationText() const
{
    return DurationShown(type_) ? durationText_ : QString();
}

const VEvent& VEvents::Item(int index) const
{
    if (index < 0 || index >= Count())
        throw VRangeError(QStringLiteral("Event - Index out of bounds... :("));
    return events_[std::size_t(index)];
}
