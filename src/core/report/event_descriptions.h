#pragma once

#include <QString>
#include <vector>

class EventDescriptionItem {
public:
    EventDescriptionItem(QString description, QString name, int type)
        : description_(std::move(description)), name_(std::move(name)), type_(type)
    {
    }
    bool IsType(int type) const { return type_ == type; }
    const QString& Description() const { return description_; }
    const QString& Name() const { return name_; }
    int Type() const { return type_; }

private:
    QString description_;
    QString name_;
    int type_;
};

// The titles and texts of the report's event list, one per event type, from
// "event_description.xml".
class EventDescriptionList {
public:
    // Appends the file's descriptions. Throws VFormatError naming the file, and the entry when
    // one is at fault.
    void LoadFromFile(const QString& path);
    int Count() const { return int(items_.size()); }
    const EventDescriptionItem& GetItem(int index) const { return items_.at(std::size_t(index)); }
    // The first item of that type, or nullptr.
    const EventDescriptionItem* FindByType(int type) const;

private:
    std::vector<EventDescriptionItem> items_;
};

// An event's date text read day first (dd/MM/yyyy), else year first (yyyy/MM/dd), else in the
// user's format; 0 (30 December 1899) when none reads it.
double ParseEventDate(const QString& text);
// Brazilian form: dd/MM/yyyy, and HH:mm:ss when the time is not midnight.
QString BrazilianDateText(double days);
