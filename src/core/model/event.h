#pragma once

#include <QString>
#include <vector>

// One power-quality event as the analyzer recorded it.
class VEvent {
public:
    VEvent(int type, int phase, float maximumValue, QString durationText, QString dateText)
        : type_(type), phase_(phase), maximumValue_(maximumValue), durationText_(std::move(durationText)),
          dateText_(std::move(dateText))
    {
    }

    int Type() const { return type_; }
    int Phase() const { return phase_; }
    float MaximumValue() const { return maximumValue_; }
    const QString& DateText() const { return dateText_; }
    // The stored duration, or "" for the event types that carry none.
    QString DurationText() const;
    const QString& StoredDurationText() const { return durationText_; }

    // Whether events of `type` show their duration.
    static bool DurationShown(int type);

private:
    int type_;
    int phase_;
    float maximumValue_;
    QString durationText_;
    QString dateText_;
};

class VEvents {
public:
    void Add(VEvent event) { events_.push_back(std::move(event)); }
    int Count() const { return int(events_.size()); }
    const VEvent& Item(int index) const;

private:
    std::vector<VEvent> events_;
};
