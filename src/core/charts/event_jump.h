#pragma once

#include <QString>

class VPowerQuality;
class VSampleTimes;

// Where the Trends page goes for an event of the Events page.
struct VEventJump {
    int sampleIndex = -1;    // -1: the event's time is not on the recording's time axis
    QString caption;         // "<event name> <phase>", the marker's caption
    int measurementId = 0;   // the measurement to chart when no chart is shown; 0 for none
    double halfWidth = 0.0;  // samples shown either side of the event
};

// The event's date text placed on `times`; the measurement is the one that shows the event's
// type (Voltage RMS for dips, swells, interruptions and voltage changes, Frequency for frequency
// deviations, ...) when the recording has it, else its first measurement. At least 30 samples, or 1 % of the
// recording, show either side.
VEventJump PlanEventJump(const VPowerQuality& recording, int eventIndex, const VSampleTimes& times);
