#include "event.h"

#include "errors.h"

bool VEvent::DurationShown(int type)
{
    // Flicker (26), rapid voltage changes (30) and unbalance (31) are judged over a period, not
    // timed; inrush (33) and unknown types have no duration either.
    if (type < 0 || type > 32)
        return false;
    return type != 26 && type != 30 && type != 31;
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
