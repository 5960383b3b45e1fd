#pragma once

#include <QHash>
#include <QString>
#include <vector>

struct VMeasuresList_st {
    int id;
    QString name;
    QString unit;
};
struct VParameterList_st {
    int id;
    QString name;
    QString unit;
};
struct VEventList_st {
    int id;
    QString name;
    QString unit;
};
struct VPhaseNumberList_st {
    int id;
    QString name1; // naming kind 1: L1, L2, L3
    QString name2; // naming kind 2: L12, L23, L31
};
struct VPowerWiringList_st {
    int id;
    QString name;
};
struct VStatisticalList_st {
    int id;
    QString name;
};

namespace VPqaTypes {
constexpr bool InRange(int low, int high, int value) { return low <= value && value <= high; }

constexpr int kTransientFirst = 5000, kTransientLast = 10000;
constexpr bool IsTransient(int id) { return InRange(kTransientFirst, kTransientLast, id); }
constexpr bool IsHarmonic(int id)
{
    return InRange(15000, 20000, id) || InRange(25000, 30000, id) || InRange(35000, 40000, id) ||
           InRange(45000, 50000, id);
}
// id minus the base of the first harmonic range that holds it; 0 outside them.
constexpr int HarmonicOrder(int id)
{
    for (int base : {15000, 25000, 35000, 45000})
        if (InRange(base, base + 5000, id))
            return id - base;
    return 0;
}
} // namespace VPqaTypes

// The fixed tables that turn ids into English names and units. Lookups follow the first-row
// rule (the first row of that id with a non-empty text in the asked column wins), resolved once
// into hash indexes when the tables are built.
class VPqaNames {
public:
    static const VPqaNames& Instance();

    QString MeasureName(int id) const;
    QString MeasureUnit(int id) const;
    QString ParameterName(int id) const;
    QString ParameterUnit(int id) const;
    QString EventName(int type) const;
    QString EventUnit(int type) const;
    QString PhaseName(int phase, int namingKind) const;
    QString WiringName(int id) const;
    QString StatisticName(int id) const;

    // name + " (" + unit + ")", or the bare name when the unit is empty.
    QString MeasureDisplayName(int id) const;
    QString ParameterDisplayName(int id) const;
    QString EventDisplayName(int type) const;
    static QString WithUnit(const QString& name, const QString& unit);

    const std::vector<VMeasuresList_st>& Measures() const { return measures_; }
    const std::vector<VParameterList_st>& Parameters() const { return parameters_; }
    const std::vector<VEventList_st>& Events() const { return events_; }
    const std::vector<VPhaseNumberList_st>& PhaseNumbers() const { return phases_; }
    const std::vector<VPowerWiringList_st>& Wirings() const { return wirings_; }
    const std::vector<VStatisticalList_st>& Statistics() const { return statistics_; }

private:
    VPqaNames();

    struct Texts {
        QString first;
        QString second;
    };
    template <typename Row, typename First, typename Second>
    static QHash<int, Texts> Index(const std::vector<Row>& rows, First first, Second second);
    static QString Lookup(const QHash<int, Texts>& index, int id, bool second);

    std::vector<VMeasuresList_st> measures_;
    std::vector<VParameterList_st> parameters_;
    std::vector<VEventList_st> events_;
    std::vector<VPhaseNumberList_st> phases_;
    std::vector<VPowerWiringList_st> wirings_;
    std::vector<VStatisticalList_st> statistics_;

    QHash<int, Texts> measureIndex_, parameterIndex_, eventIndex_, phaseIndex_, wiringIndex_, statisticIndex_;
};

// Which chart kinds a measurement allows.
class VChartCapability {
public:
    enum Bits { Trend = 1, Bars = 2, Histogram = 4 };
    struct Row {
        int id;
        int bits;
    };

    static bool Has(int measurementId, int bits);
    static const std::vector<Row>& Rows();
};
